"""Starting dialguard on a pseudo-terminal for the benchmarks, and counting
what it writes there."""

import fcntl
import os
import pty
import select
import struct
import termios
import time

SCREEN_ROWS, SCREEN_COLUMNS = 25, 80


def spawn_on_pty(binary, directory, unset=(), arguments=()):
    """Starts binary (with arguments) in directory on the slave side of a
    new 80 x 25 pty, with TERM=xterm-256color and a UTF-8 locale; the
    variables named in unset are left out of its environment. Returns
    (pid, master fd)."""
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", SCREEN_ROWS, SCREEN_COLUMNS, 0, 0))
        os.chdir(directory)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for name in unset:
            env.pop(name, None)
        os.execve(binary, [binary, *arguments], env)
    return pid, fd


def read_until_quiet(fd, quiet_seconds, limit_seconds=5.0):
    """Everything the program writes until nothing comes for quiet_seconds
    (or limit_seconds have passed)."""
    received = b""
    deadline = time.monotonic() + limit_seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], quiet_seconds)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the program has ended and the pty is closed
            break
        if not chunk:
            break
        received += chunk
    return received


def measure(fd, keys, quiet_seconds):
    """How many bytes the program writes in answer to keys."""
    os.write(fd, keys)
    return len(read_until_quiet(fd, quiet_seconds))
