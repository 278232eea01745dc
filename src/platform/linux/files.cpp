/*
 * Wraps POSIX file calls: tests of existence and type, directory listing, reading links, bounded
 * reads of files, and making, renaming and removing entries. Failure comes back as false or an
 * empty optional, and some functions also fill an error string from errno. listDirectoryAt is the
 * single listing routine, and the other listings take their names from it. The type tests return
 * false on an empty path before any system call.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/text.h"
#include "platform/linux/descriptor_io.h"
#include "platform/linux/system_error.h"
#include "platform/paths.h"

namespace kvx::platform {

// stat follows links, so a dangling link does not exist here; entryExists uses lstat for that
// case.
bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymbolicLink(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::vector<DirectoryEntry>> listDirectoryAt(int at, const std::string& path, bool followLink) {
  // The directory is opened with openat first, so O_NOFOLLOW and O_CLOEXEC apply before fdopendir
  // takes over the descriptor.
  int fd = openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (!dir) {
    int failure = errno;
    if (fd >= 0) close(fd);
    // errno is restored after close, so the caller reports the open failure and not the close
    // result.
    errno = failure;
    return std::nullopt;
  }
  std::vector<DirectoryEntry> entries;
  while (const struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Most file systems say what an entry is; the others are asked.
    struct stat st;
    // The DT_UNKNOWN case calls fstatat on the directory's own descriptor, so the name is looked
    // up in the listed directory. If that fstatat fails, the entry is taken as not a link.
    bool link = entry->d_type == DT_LNK ||
                (entry->d_type == DT_UNKNOWN && fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(st.st_mode));
    entries.push_back({std::move(name), link});
  }
  // closedir also closes the descriptor that fdopendir took.
  closedir(dir);
  return entries;
}

std::optional<std::vector<DirectoryEntry>> listDirectoryEntries(const std::string& path) {
  return listDirectoryAt(AT_FDCWD, path, true);
}

bool entryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

// access checks with the real user and group ids, so it can differ from what the effective user
// may run.
bool isExecutableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path, std::string* error) {
  std::optional<std::vector<DirectoryEntry>> entries = listDirectoryAt(AT_FDCWD, path, true);
  if (!entries) {
    // error may be null when the caller wants only the names.
    if (error != nullptr) *error = systemErrorText(errno);
    return std::nullopt;
  }
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (DirectoryEntry& entry : *entries) names.push_back(std::move(entry.name));
  return names;
}

std::optional<std::string> readLink(const std::string& path) {
  // readlink cannot say how long a link is: the buffer grows until the
  // target fits with room to spare.
  std::string target(1024, '\0');
  for (;;) {
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    // A result that fills the buffer may be cut short. A 1024-byte target fills 1024 and is read
    // again with 2048, returning 1024.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

namespace {

// Opens a regular file for reading without waiting on whatever else the path
// may name; -1 with *error set otherwise.
int openRegularFile(const std::string& path, struct stat* st, std::string* error) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type check below then
  // refuses it.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = systemErrorText(errno);
    return -1;
  }
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    *error = S_ISDIR(st->st_mode) ? "is a directory" : "is not a regular file";
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> readFile(const std::string& path, size_t limit, std::string* error) {
  std::string reason;
  struct stat st {};
  int fd = openRegularFile(path, &st, &reason);
  std::string content;
  if (fd >= 0) {
    // The reservation is capped at limit, so a huge reported size does not allocate past it.
    if (st.st_size > 0) content.reserve(std::min(static_cast<size_t>(st.st_size), limit));
    // One byte past the limit tells a file at the limit from a longer one,
    // even one that grew since fstat or that reports no size, as /proc does.
    if (!detail::readUpTo(fd, limit + 1, content)) reason = systemErrorText(errno);
    else if (content.size() > limit) reason = "is larger than " + std::to_string(limit) + " bytes";
    close(fd);
  }
  // An empty reason means both the open and the read succeeded. For example, with limit 10, an
  // 11-byte file reads 11 bytes and is refused.
  if (reason.empty()) return content;
  if (error != nullptr) *error = reason;
  return std::nullopt;
}

// Returns at most limit bytes with no over-limit check and no reason on failure.
std::optional<std::string> readFileHead(const std::string& path, size_t limit) {
  std::string reason;
  struct stat st {};
  int fd = openRegularFile(path, &st, &reason);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  bool read = detail::readUpTo(fd, limit, bytes);
  close(fd);
  if (!read) return std::nullopt;
  return bytes;
}

// The 0777 mode is reduced by the process umask.
bool createDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool removeDirectory(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool createNewFile(const std::string& path, std::string* error) {
  // O_EXCL fails on anything already at path, a dangling link included.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": cannot be created: " + systemErrorText(errno);
    return false;
  }
  close(fd);
  return true;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool renameFile(const std::string& from, const std::string& to, std::string* error) {
  // rename replaces an existing entry at to.
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  *error = from + ": cannot be renamed to " + to + ": " + systemErrorText(errno);
  return false;
}

bool changeCurrentDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool changeCurrentDirectory(const std::string& path, std::string* error) {
  if (chdir(path.c_str()) == 0) return true;
  *error = systemErrorText(errno);
  return false;
}

// Absolute paths come back unchanged and are not normalized. For a relative path, the current
// directory is followed by each kept component in turn, so "./a//b/../c" adds a, b, .. and c.
std::optional<std::string> absolutePath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (path.starts_with('/')) return path;
  // The C library sizes the buffer itself, however deep the directory lies.
  char* current = getcwd(nullptr, 0);
  if (current == nullptr) return std::nullopt;
  std::string result(current);
  free(current);
  // "." and empty components name nothing; ".." is kept, as it may climb
  // out of a linked directory rather than undo the component before it.
  for (std::string_view component : splitAt(path, '/')) {
    if (!component.empty() && component != ".") result = joinPath(result, component);
  }
  return result;
}

}  // namespace kvx::platform
