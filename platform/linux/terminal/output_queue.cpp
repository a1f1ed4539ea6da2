/*
 * Picks the ioctl that counts waiting bytes by the descriptor's kind, as fstat reports it.
 */
#include "platform/linux/terminal/output_queue.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

namespace dg {

bool output_queue_empty(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return true;
  int queued = 0;
  if (S_ISFIFO(status.st_mode)) {
    if (ioctl(fd, FIONREAD, &queued) != 0) return true;
  } else if (S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode)) {
    if (ioctl(fd, TIOCOUTQ, &queued) != 0) return true;
  }
  // A regular file gets here with queued still 0, so it counts as empty.
  return queued <= 0;
}

}  // namespace dg
