/*
 * Loops over raw read, write, flock and pipe2 calls so that callers see whole transfers, a taken
 * lock or a usable pipe, each retried after EINTR.
 */
#include "platform/linux/descriptor_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

namespace kvx::platform::detail {

bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as failure too, so a descriptor that keeps returning 0
    // cannot loop forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool readUpTo(int fd, size_t limit, std::string& bytes) {
  char buf[65536];
  while (bytes.size() < limit) {
    // Asking only for what is still missing keeps bytes from passing limit.
    const size_t wanted = std::min(sizeof buf, limit - bytes.size());
    ssize_t n = read(fd, buf, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return true;
}

bool lockExclusive(int fd, bool wait) {
  int result;
  do {
    result = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool pipeAboveStandardStreams(int ends[2]) {
  int made[2];
  if (pipe2(made, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    // F_DUPFD_CLOEXEC picks the lowest free number at or above 3, keeping close-on-exec.
    ends[i] = made[i] > STDERR_FILENO ? made[i] : fcntl(made[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (ends[i] != made[i]) close(made[i]);
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  // Saved first because the close calls below may change errno.
  int failure = errno;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] >= 0) close(ends[i]);
    ends[i] = -1;
  }
  errno = failure;
  return false;
}

}  // namespace kvx::platform::detail
