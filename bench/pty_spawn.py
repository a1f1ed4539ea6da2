"""Starting dialguard on a pseudo-terminal for the benchmarks."""

import fcntl
import os
import pty
import struct
import termios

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
