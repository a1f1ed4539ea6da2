"""How many bytes dialguard sends to the terminal for common screen changes.

Runs the real binary in a pseudo-terminal of 80 x 25 (TERM=xterm-256color,
UTF-8 locale, a fresh working directory) and counts the bytes it writes:
at start-up, for one redraw of the main screen (Enter alone at the prompt),
for one echoed key, for one erased key, and at the end (Quit, the goodbye
screen, and the last screen written back to the normal screen). Prints the
numbers for comparison between changes; there is no pass or fail.

Run: python3 bench/terminal_output_bytes.py path/to/dialguard
"""

import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80
QUIET_SECONDS = 0.3  # output has ended when nothing comes for this long
LIMIT_SECONDS = 5.0


def start(binary, workdir):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.chdir(workdir)
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8", LANG="C.UTF-8")
        env.pop("TERMINFO", None)
        os.execve(binary, [binary], env)
    return pid, fd


def read_until_quiet(fd):
    """Everything the program writes until it falls quiet."""
    received = b""
    deadline = time.monotonic() + LIMIT_SECONDS
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], QUIET_SECONDS)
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


def measure(fd, keys):
    os.write(fd, keys)
    return len(read_until_quiet(fd))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: terminal_output_bytes.py path/to/dialguard")
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="dialguard-bench-") as workdir:
        pid, fd = start(binary, workdir)
        results = [("start-up, first main screen", len(read_until_quiet(fd)))]
        results.append(("main screen redraw (Enter alone)", measure(fd, b"\r")))
        results.append(("one echoed key", measure(fd, b"a")))
        results.append(("one erased key (Backspace)", measure(fd, b"\x7f")))
        typed = b"x" * 20
        results.append(("20 echoed keys, one at a time, per key",
                        sum(measure(fd, bytes([k])) for k in typed) / len(typed)))
        results.append(("unknown command redraw (20 characters, Enter)", measure(fd, b"\r")))
        results.append(("goodbye screen (.q Enter)", measure(fd, b".q\r")))
        results.append(("end: last screen written back (any key)", measure(fd, b"x")))
        os.close(fd)
        _, status = os.waitpid(pid, 0)
    width = max(len(name) for name, _ in results)
    print(f"dialguard terminal output, {COLUMNS} x {ROWS}, xterm-256color, UTF-8")
    for name, count in results:
        print(f"  {name:<{width}}  {count:>8.0f} bytes")
    print(f"  exit status {os.waitstatus_to_exitcode(status)}")


if __name__ == "__main__":
    main()
