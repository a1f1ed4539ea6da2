"""How many bytes dialguard sends to the terminal for common screen changes.

Runs the real binary in a pseudo-terminal of 80 x 25 (TERM=xterm-256color,
UTF-8 locale, a fresh working directory) and counts the bytes it writes:
at start-up, for one redraw of the main screen (Enter alone at the prompt),
for one echoed key, for one erased key, and at the end (Quit, the goodbye
screen, and the last screen written back to the normal screen). Prints the
numbers for comparison between changes; there is no pass or fail.

Run: python3 bench/terminal_output_bytes.py path/to/dialguard
"""

import os
import sys
import tempfile

from pty_spawn import SCREEN_COLUMNS as COLUMNS, SCREEN_ROWS as ROWS, measure, read_until_quiet, spawn_on_pty

QUIET_SECONDS = 0.3  # output has ended when nothing comes for this long


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: terminal_output_bytes.py path/to/dialguard")
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="dialguard-bench-") as workdir:
        pid, fd = spawn_on_pty(binary, workdir, unset=("TERMINFO",))
        results = [("start-up, first main screen", len(read_until_quiet(fd, QUIET_SECONDS)))]
        results.append(("main screen redraw (Enter alone)", measure(fd, b"\r", QUIET_SECONDS)))
        results.append(("one echoed key", measure(fd, b"a", QUIET_SECONDS)))
        results.append(("one erased key (Backspace)", measure(fd, b"\x7f", QUIET_SECONDS)))
        typed = b"x" * 20
        results.append(("20 echoed keys, one at a time, per key",
                        sum(measure(fd, bytes([k]), QUIET_SECONDS) for k in typed) / len(typed)))
        results.append(("unknown command redraw (20 characters, Enter)", measure(fd, b"\r", QUIET_SECONDS)))
        results.append(("goodbye screen (.q Enter)", measure(fd, b".q\r", QUIET_SECONDS)))
        results.append(("end: last screen written back (any key)", measure(fd, b"x", QUIET_SECONDS)))
        os.close(fd)
        _, status = os.waitpid(pid, 0)
    width = max(len(name) for name, _ in results)
    print(f"dialguard terminal output, {COLUMNS} x {ROWS}, xterm-256color, UTF-8")
    for name, count in results:
        print(f"  {name:<{width}}  {count:>8.0f} bytes")
    print(f"  exit status {os.waitstatus_to_exitcode(status)}")


if __name__ == "__main__":
    main()
