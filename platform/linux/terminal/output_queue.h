#pragma once
// Whether the other end has taken what was written to a descriptor.
namespace dg {

// True when the bytes written to fd are no longer queued on this side: a
// terminal's or a socket's output queue (TIOCOUTQ) or a pipe's contents
// (FIONREAD) is empty. True as well where the system cannot tell (a
// regular file, a failed call), so that nobody waits for nothing. A
// pseudo-terminal's queue reads empty at once on Linux: see
// DoorTerminal::wait_until_read.
bool output_queue_empty(int fd);

}  // namespace dg
