/*
 * Opens a chain of folders below a base path one step at a time through descriptors, and checks at
 * each step who owns the folder and whether others may write it. PrivateFolder holds the last
 * descriptor, and its methods act on single names relative to it, so renaming a folder higher up
 * the path cannot redirect them. Every method that touches an entry first checks the name with
 * isOneName. open makes missing folders and refuses links below the base, while openExisting makes
 * nothing and follows links the user owns. Files are read, locked or removed only when they are
 * regular and private to the effective user.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/files.h"
#include "platform/linux/descriptor_io.h"
#include "platform/linux/file_status_of.h"
#include "platform/linux/system_error.h"
#include "platform/paths.h"

namespace kvx::platform {
namespace {

// O_NOFOLLOW makes a final link fail, with ELOOP or ENOTDIR, which openFollowingOwnLink looks for.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// fstat on the open descriptor checks the very object opened, whatever the name now points to.
std::optional<FileStatus> statusOfOpen(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return std::nullopt;
  return detail::statusOf(st);
}

bool isSticky(const FileStatus& status) { return (status.permissions & S_ISVTX) != 0; }

// Rejecting ".", ".." and slashes keeps every name inside its folder.
bool isOneName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The base may be shared (a cache folder for several users with the sticky
// bit); it must not let another user replace what this one makes in it.
bool baseIsSafe(const FileStatus& status, std::string* why, const std::string& path) {
  // Another user's folder is accepted only when sticky, and so is one's own folder that group or
  // others may write. A root-owned 1777 folder passes; one's own 0775 folder does not.
  uint32_t me = effectiveUserId();
  if (!status.isDirectory()) {
    *why = path + ": not a folder";
  } else if (status.ownerId != me && !isSticky(status)) {
    *why = path + ": belongs to another user (" + std::to_string(status.ownerId) + ")";
  } else if (status.ownerId == me && (status.permissions & 022) != 0 && !isSticky(status)) {
    *why = path + ": may be written by other users";
  } else {
    return true;
  }
  return false;
}

// Opens name in the folder dir (AT_FDCWD for an absolute name) with flags,
// which hold O_NOFOLLOW. A link there is followed only when this user owns
// it: a home on another disk, a dotfile manager's link. What it leads to is
// the caller's to check. -1, with errno, when name cannot be opened; with
// *why too when it is a link that is not followed or leads nowhere.
int openFollowingOwnLink(int dir, const std::string& name, const std::string& path, int flags, std::string* why) {
  int fd = openat(dir, name.c_str(), flags);
  // Only ELOOP or ENOTDIR hint at a link; success and every other error are returned as they are.
  if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) return fd;
  const int refused = errno;
  struct stat entry;
  // When the entry is not a link, the first open's errno is restored for the caller.
  if (fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(entry.st_mode)) {
    errno = refused;
    return -1;
  }
  // The owner checked is the link's own, from the AT_SYMLINK_NOFOLLOW status.
  if (entry.st_uid != effectiveUserId()) {
    *why = path + ": a link of another user (" + std::to_string(entry.st_uid) + ")";
    errno = refused;
    return -1;
  }
  // This second open follows the link, keeping every other flag.
  fd = openat(dir, name.c_str(), flags & ~O_NOFOLLOW);
  if (fd < 0) {
    *why = path + " (a link)" + (errno == ENOTDIR ? ": not a folder" : ": cannot be opened: " + systemErrorText(errno));
  }
  return fd;
}

// Makes a missing base whose parent is this user's own (0700, as the
// standard folders for a user's files are), when mayMake is set.
int openBase(const std::string& base, bool mayMake, std::string* why) {
  int fd = openFollowingOwnLink(AT_FDCWD, base, base, kFolderFlags, why);
  // A non-empty why means openFollowingOwnLink already explained the failure.
  if (fd < 0 && !why->empty()) return -1;
  if (fd < 0 && errno == ENOENT && !mayMake) {
    *why = base + ": " + systemErrorText(errno);
    return -1;
  }
  if (fd < 0 && errno == ENOENT) {
    std::optional<FileStatus> parent = linkStatus(deletingLastPathComponent(base));
    if (!parent || !parent->isDirectory() || parent->ownerId != effectiveUserId()) {
      *why = base + ": missing, and its parent is not this user's own";
      return -1;
    }
    // EEXIST is tolerated when the folder appears in between; the open and baseIsSafe then check
    // whatever is there.
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = base + ": cannot be made: " + systemErrorText(errno);
      return -1;
    }
    // Reopened with O_NOFOLLOW, so a link put there in between fails.
    fd = ::open(base.c_str(), kFolderFlags);
  }
  // Covers both the first open's errors other than ENOENT and a failed reopen.
  if (fd < 0) {
    *why = base + (errno == ENOTDIR ? ": not a folder" : ": cannot be opened: " + systemErrorText(errno));
  }
  return fd;
}

// How the folders below the base are reached.
struct Reaching {
  // Missing folders are made (0700); otherwise a missing one fails.
  bool makeMissing;
  // A link this user owns is followed to what it leads to; otherwise a link
  // fails.
  bool followOwnLinks;
};

// Opens the folder name inside the open folder parent; the descriptor, or
// -1 with *why.
int openBelow(int parent, const std::string& name, const std::string& path, Reaching reaching, std::string* why) {
  // The name is checked before mkdirat or openat can act on it.
  if (!isOneName(name)) {
    *why = "\"" + name + "\": not a folder name";
    return -1;
  }
  // EEXIST is tolerated; the open and ownership checks below decide whether an existing entry is
  // accepted.
  if (reaching.makeMissing && mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = path + ": cannot be made: " + systemErrorText(errno);
    return -1;
  }
  int fd = reaching.followOwnLinks ? openFollowingOwnLink(parent, name, path, kFolderFlags, why)
                                   : openat(parent, name.c_str(), kFolderFlags);
  if (fd < 0) {
    // why may already hold a reason from openFollowingOwnLink.
    if (why->empty()) {
      *why = path + (errno == ELOOP || errno == ENOTDIR ? ": not a folder (a link, or a file)"
                                                        : ": cannot be opened: " + systemErrorText(errno));
    }
    return -1;
  }
  std::optional<FileStatus> status = statusOfOpen(fd);
  // For example, one's own 0755 folder passes, while 0775 or another user's folder fails.
  if (!status || !isPrivateTo(*status, effectiveUserId())) {
    *why = path + ": belongs to another user or may be written by others";
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

uint32_t effectiveUserId() { return static_cast<uint32_t>(geteuid()); }

bool isPrivateTo(const FileStatus& status, uint32_t userId) {
  // Only the group and other write bits matter: 0644 passes, 0664 fails.
  return status.ownerId == userId && (status.permissions & 022) == 0;
}

namespace {

// The descriptor of base/below…, every step checked; -1 with *why.
int openChain(const std::string& base, const std::vector<std::string>& below, Reaching reaching, std::string* why) {
  // Cleared first, because the steps below test why->empty() to tell whether a failure was already
  // explained.
  why->clear();
  if (!isAbsolutePath(base)) {
    *why = base + ": not an absolute path";
    return -1;
  }
  int fd = openBase(base, reaching.makeMissing, why);
  if (fd < 0) return -1;
  std::optional<FileStatus> status = statusOfOpen(fd);
  if (!status || !baseIsSafe(*status, why, base)) {
    close(fd);
    return -1;
  }
  std::string path = base;
  for (const std::string& name : below) {
    path = joinPath(path, name);
    int next = openBelow(fd, name, path, reaching, why);
    // Each parent is closed once its child is opened, whether or not that open succeeded, so only
    // the last descriptor survives.
    close(fd);
    if (next < 0) return -1;
    fd = next;
  }
  return fd;
}

// Builds the path for messages and pathOf only; all access goes through the descriptor.
std::string chainPath(const std::string& base, const std::vector<std::string>& below) {
  std::string path = base;
  for (const std::string& name : below) path = joinPath(path, name);
  return path;
}

}  // namespace

std::optional<PrivateFolder> PrivateFolder::open(const std::string& base, const std::vector<std::string>& below,
                                                 std::string* why) {
  // The base itself is still opened through openFollowingOwnLink in openBase, so an own link there
  // is followed even here.
  int fd = openChain(base, below, {.makeMissing = true, .followOwnLinks = false}, why);
  if (fd < 0) return std::nullopt;
  return PrivateFolder(fd, chainPath(base, below));
}

std::optional<PrivateFolder> PrivateFolder::openExisting(const std::string& base,
                                                         const std::vector<std::string>& below, std::string* why) {
  int fd = openChain(base, below, {.makeMissing = false, .followOwnLinks = true}, why);
  if (fd < 0) return std::nullopt;
  return PrivateFolder(fd, chainPath(base, below));
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // Leaves other with -1, so its destructor does not close the descriptor a second time.
  other.fd_ = -1;
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    // The descriptor held now is closed before other's is taken over.
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

PrivateFolder::~PrivateFolder() {
  if (fd_ >= 0) close(fd_);
}

std::string PrivateFolder::pathOf(std::string_view name) const { return joinPath(path_, name); }

std::optional<std::vector<std::string>> PrivateFolder::names() const {
  // "." is relative to fd_, so the listing names the folder actually opened.
  std::optional<std::vector<DirectoryEntry>> entries = listDirectoryAt(fd_, ".", false);
  if (!entries) return std::nullopt;
  std::vector<std::string> names;
  for (DirectoryEntry& entry : *entries) names.push_back(std::move(entry.name));
  return names;
}

std::optional<FileStatus> PrivateFolder::statusOf(std::string_view name) const {
  struct stat st;
  std::string entry(name);
  // AT_SYMLINK_NOFOLLOW gives a link's own status, not its target's.
  if (!isOneName(entry) || fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return detail::statusOf(st);
}

bool PrivateFolder::holdsOwnFile(std::string_view name) const {
  std::optional<FileStatus> status = statusOf(name);
  return status && status->isRegular() && isPrivateTo(*status, effectiveUserId());
}

bool PrivateFolder::removeOwnFile(std::string_view name) const {
  // The check and the unlink are separate calls on the same name in fd_.
  return holdsOwnFile(name) && unlinkat(fd_, std::string(name).c_str(), 0) == 0;
}

bool PrivateFolder::createFile(std::string_view name, std::string* why) const {
  std::string entry(name);
  // O_EXCL with O_NOFOLLOW fails on anything already there, a link included; the 0600 mode is
  // still reduced by the umask.
  int fd = isOneName(entry) ? openat(fd_, entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                            : -1;
  if (fd < 0) {
    *why = pathOf(name) + ": cannot be made: " + systemErrorText(errno);
    return false;
  }
  close(fd);
  return true;
}

bool PrivateFolder::rename(std::string_view from, std::string_view to, std::string* why) const {
  std::string source(from);
  std::string target(to);
  // renameat replaces an existing target within the same folder.
  if (!isOneName(source) || !isOneName(target) ||
      renameat(fd_, source.c_str(), fd_, target.c_str()) != 0) {
    *why = pathOf(from) + ": cannot be renamed to " + target + ": " + systemErrorText(errno);
    return false;
  }
  return true;
}

bool PrivateFolder::markUsed(std::string_view name) const {
  std::string entry(name);
  struct timespec times[2];
  // Only the access time is set to now; UTIME_OMIT leaves the modification time as it is.
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_NOW;
  times[1].tv_sec = 0;
  times[1].tv_nsec = UTIME_OMIT;
  return isOneName(entry) && utimensat(fd_, entry.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<FileLock> PrivateFolder::tryLock(std::string_view name, std::string* why, bool* heldElsewhere) const {
  *heldElsewhere = false;
  std::string entry(name);
  // Without O_EXCL, an existing lock file is reused and a missing one is made; a link there fails.
  int fd = isOneName(entry) ? openat(fd_, entry.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
  if (fd < 0) {
    *why = pathOf(name) + ": cannot be opened: " + systemErrorText(errno);
    return std::nullopt;
  }
  std::optional<FileStatus> status = statusOfOpen(fd);
  // The descriptor is checked after opening, so a file planted by another user is refused before
  // any lock.
  if (!status || !status->isRegular() || !isPrivateTo(*status, effectiveUserId())) {
    close(fd);
    *why = pathOf(name) + ": not a file of this user's own";
    return std::nullopt;
  }
  return FileLock::tryExclusiveOn(fd, pathOf(name), why, heldElsewhere);
}

std::optional<std::string> PrivateFolder::readHead(std::string_view name, size_t limit) const {
  std::string entry(name);
  // O_NONBLOCK keeps a FIFO from stalling the open; the type check below then refuses it.
  int fd = isOneName(entry) ? openat(fd_, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd < 0) return std::nullopt;
  std::optional<FileStatus> status = statusOfOpen(fd);
  std::string bytes(limit, '\0');
  // A single pread from offset 0, so fewer than limit bytes may come back.
  ssize_t n = status && status->isRegular() && isPrivateTo(*status, effectiveUserId())
                  ? pread(fd, bytes.data(), limit, 0)
                  : -1;
  close(fd);
  if (n < 0) return std::nullopt;
  bytes.resize(static_cast<size_t>(n));
  return bytes;
}

std::optional<std::string> PrivateFolder::readOwnFile(std::string_view name, size_t limit, std::string* why) const {
  const std::string entry(name);
  const std::string path = pathOf(name);
  why->clear();
  // Unlike readHead, this follows a link the user owns.
  int fd = isOneName(entry) ? openFollowingOwnLink(fd_, entry, path,
                                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, why)
                            : -1;
  if (fd < 0) {
    if (why->empty()) *why = path + ": " + systemErrorText(errno);
    return std::nullopt;
  }
  std::optional<FileStatus> status = statusOfOpen(fd);
  std::string bytes;
  if (!status || !status->isRegular()) {
    *why = path + ": not a regular file";
  } else if (!isPrivateTo(*status, effectiveUserId())) {
    *why = path + (status->ownerId != effectiveUserId()
                       ? ": belongs to another user (" + std::to_string(status->ownerId) + ")"
                       : ": may be written by other users");
  } else if (!detail::readUpTo(fd, limit + 1, bytes)) {
    *why = path + ": cannot be read: " + systemErrorText(errno);
  } else if (bytes.size() > limit) {
    *why = path + ": is larger than " + std::to_string(limit) + " bytes";
  }
  close(fd);
  if (!why->empty()) return std::nullopt;
  return bytes;
}

}  // namespace kvx::platform
