"""How many bytes `dialguard door` sends a BBS caller, for a slow line.

Runs the real binary as a door on a pseudo-terminal of 80 x 25 (a fresh
working directory with a list of 40 records) and counts the bytes it writes
for: the main screen at start, Help, one View page (the screen listing's
first page), one typed key, and a redraw that changes nothing (Enter alone
at the empty prompt, which redraws the main screen in the model). Once for
each character set, beside the console (ncurses, xterm-256color) for the
same steps. Prints one table with the targets; there is no pass or fail.

Targets: the main screen within 960 bytes (one second at 9,600 bit/s), a
key within 16, an unchanged redraw 0.

Run: python3 bench/door_output_bytes.py path/to/dialguard
"""

import os
import sys
import tempfile

from pty_spawn import measure, read_until_quiet, spawn_on_pty

QUIET_SECONDS = 0.4  # output has ended when nothing comes for this long
TARGETS = {"main screen at start": 960, "one typed key": 16, "unchanged redraw (Enter alone)": 0}


def list_of(count):
    return b"".join(f"555010{i:04d}\r\nCaller Number {i}\r\nHandle{i}\r\n".encode("ascii") for i in range(count))


def run(binary, arguments):
    """The bytes for each step, in order."""
    with tempfile.TemporaryDirectory(prefix="dialguard-door-bench-") as workdir:
        with open(os.path.join(workdir, "DGLIST.DAT"), "wb") as f:
            f.write(list_of(40))
        pid, fd = spawn_on_pty(binary, workdir, unset=("TERMINFO",), arguments=arguments)
        steps = [("main screen at start", len(read_until_quiet(fd, QUIET_SECONDS)))]
        steps.append(("unchanged redraw (Enter alone)", measure(fd, b"\r", QUIET_SECONDS)))
        steps.append(("one typed key", measure(fd, b"a", QUIET_SECONDS)))
        measure(fd, b"\x7f", QUIET_SECONDS)
        os.write(fd, b"?")
        read_until_quiet(fd, QUIET_SECONDS)
        steps.append(("Help", measure(fd, b"\r", QUIET_SECONDS)))
        steps.append(("back to the main screen", measure(fd, b"x", QUIET_SECONDS)))
        os.write(fd, b".v")
        read_until_quiet(fd, QUIET_SECONDS)
        measure(fd, b"\r", QUIET_SECONDS)  # the choice of screen or printer
        steps.append(("one View page", measure(fd, b"s", QUIET_SECONDS)))
        os.close(fd)
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    return steps


def table_rows(binary, lists, pairs):
    """The door's byte counts as rows of bench/table.py's table (a count,
    not a time: no yardstick, and the same at every list size)."""
    from paired_runs import Row
    steps = dict(run(os.path.abspath(binary), ["door"]))
    wanted = ("main screen at start", "Help", "one View page", "one typed key", "unchanged redraw (Enter alone)")
    return [Row(f"door: bytes for {step}", "", f"{steps[step]} B",
                target=f"≤ {TARGETS[step]} B" if step in TARGETS else "") for step in wanted]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: door_output_bytes.py path/to/dialguard")
    binary = os.path.abspath(sys.argv[1])
    columns = [("door cp437", ["door"]), ("door utf8", ["door", "--charset", "utf8"]), ("console", [])]
    results = {name: dict(run(binary, arguments)) for name, arguments in columns}
    steps = list(results["door cp437"])
    width = max(len(step) for step in steps)
    print(f"bytes sent, 80 x 25   {'':<{width - 20}}" + "".join(f"{name:>12}" for name, _ in columns) +
          "      target")
    for step in steps:
        target = TARGETS.get(step)
        cells = "".join(f"{results[name][step]:>12}" for name, _ in columns)
        print(f"  {step:<{width}}{cells}  {'<= ' + str(target) if target is not None else ''}")


if __name__ == "__main__":
    main()
