#!/usr/bin/env python3
"""The full-screen Check and Find beside grep, on lists of 10 000, 100 000
and 1 000 000 records.

For each size this runs the real binary in a pseudo-terminal and times,
from the Enter that starts the search to "End of Search." appearing in the
program's output:
  - a Check of a number that no record carries, beside grep -c -F -x of it;
  - a Find of text that no name or handle holds, beside grep -c -i -F of it;
each the best of a few runs in one run of the program, with the file in the
page cache, and the program's peak memory (VmHWM) at each size. The pty and
the painting of the screen are part of what is timed; starting the program
is not.

    python3 bench/check_scan.py build/dialguard [--sizes 10000,100000] [--runs 7]

It prints what it measured and the targets it is read against; it passes
or fails nothing.
"""
import argparse
import os
import re
import select
import shutil
import sys
import tempfile
import time

from bench_lists import ABSENT_NUMBER, ABSENT_TEXT, SIZES, best_run, load_note, make_list
from pty_spawn import spawn_on_pty

ANSI_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()*+][0-9A-Za-z]|\x1b[=>78cDEHM]")


class PtyProgram:
    """The program on the slave side of a pty; output is read continuously."""

    def __init__(self, binary, directory):
        self.pid, self.fd = spawn_on_pty(binary, directory, unset=("DIALGUARD_PRINTER",))
        self.seen = b""  # output since the last mark, escape sequences removed
        self.raw = b""

    def read_available(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            raise RuntimeError("the program ended early; output so far:\n" + self.raw[-2000:].decode("latin-1"))
        self.raw += chunk
        self.seen += chunk
        return True

    def mark(self):
        self.seen = b""

    def wait_for(self, text, timeout=120.0):
        """Reads until text shows in the output since the last mark."""
        deadline = time.perf_counter() + timeout
        while text not in ANSI_SEQUENCE.sub(b"", self.seen):
            remaining = deadline - time.perf_counter()
            if remaining <= 0:
                raise RuntimeError(f"no {text!r} within {timeout} s; output: {self.seen[-1000:]!r}")
            self.read_available(min(remaining, 0.5))
        return time.perf_counter()

    def drain(self, quiet=0.15):
        while self.read_available(quiet):
            pass

    def send(self, keys):
        os.write(self.fd, keys)

    def memory_kib(self):
        """The child's peak resident memory since it started the program
        (VmHWM) and its anonymous resident memory now (RssAnon), in KiB.
        ru_maxrss from wait4 would also count the Python process that the
        pty fork copied before the exec, so /proc is read instead."""
        fields = {}
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                name, _, value = line.partition(":")
                fields[name] = value.split()[0] if value.split() else ""
        return int(fields["VmHWM"]), int(fields["RssAnon"])

    def finish(self):
        """Quits at the prompt and waits for the program to end."""
        self.send(b".q\r")
        self.wait_for(b"Press any key")
        self.send(b" ")
        while True:
            try:
                if not self.read_available(1.0):
                    continue
            except RuntimeError:
                break
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        if status != 0:
            raise RuntimeError(f"the program ended with status {status}")


def time_searches(binary, directory, runs):
    """Best times of runs Checks and runs Finds in one run of the program,
    and its peak memory after them."""
    program = PtyProgram(binary, directory)
    program.wait_for(b"[DIALGUARD]>")
    searches = (("check", b".c\r", b"##########", ABSENT_NUMBER.encode()),
                ("find", b".f\r", b"Find:", ABSENT_TEXT.encode()))
    best = {}
    for name, command, prompt, typed in searches:
        best[name] = float("inf")
        for run in range(runs + 1):  # the first search warms up and is dropped
            program.drain()
            program.mark()
            program.send(command)
            program.wait_for(prompt)
            program.send(typed)
            program.drain()
            program.mark()
            started = time.perf_counter()
            program.send(b"\r")
            ended = program.wait_for(b"Search.")
            if run:
                best[name] = min(best[name], ended - started)
            program.wait_for(b"Press any key")
            program.send(b" ")
            program.mark()
            program.wait_for(b"[DIALGUARD]>")
    peak_kib, _ = program.memory_kib()
    program.finish()
    return best, peak_kib


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--sizes", default=",".join(str(s) for s in SIZES))
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if shutil.which("grep") is None:
        raise SystemExit("grep is needed")
    sizes = [int(s) for s in args.sizes.split(",")]
    print(f"full-screen searches beside grep: best of {args.runs} runs, file in the page cache; {load_note()}")
    print(f"{'what':<7}{'records':>9}{'MiB':>7}{'ours ms':>9}  {'beside':<15}{'ms':>7}{'ratio':>7}{'target':>9}"
          f"{'peak KiB':>10}")
    peaks = {}
    with tempfile.TemporaryDirectory(prefix="dialguard-bench-") as scratch:
        for size in sizes:
            directory = os.path.join(scratch, str(size))
            os.mkdir(directory)
            path = os.path.join(directory, "DGLIST.DAT")
            make_list(path, size)
            mib = os.path.getsize(path) / (1 << 20)
            # The stored line is the number followed by CR (grep splits at LF only).
            greps = {"check": ("grep -c -F -x", ["grep", "-c", "-F", "-x", "-e", ABSENT_NUMBER + "\r", path], 0.5),
                     "find": ("grep -c -i -F", ["grep", "-c", "-i", "-F", "-e", ABSENT_TEXT, path], 1.0)}
            ours, peak = time_searches(binary, directory, args.runs)
            peaks[size] = peak
            for name, (grep_name, grep, target) in greps.items():
                grep_s, _ = best_run(grep, (1,), args.runs)
                print(f"{name:<7}{size:>9}{mib:>7.1f}{ours[name] * 1000:>9.1f}  {grep_name:<15}{grep_s * 1000:>7.1f}"
                      f"{ours[name] / grep_s:>7.2f}{'<= ' + str(target):>9}{peak:>10}", flush=True)
            os.remove(path)
    if SIZES[0] in peaks and SIZES[-1] in peaks:
        growth = peaks[SIZES[-1]] - peaks[SIZES[0]]
        print(f"memory: peak {growth} KiB more at {SIZES[-1]} than at {SIZES[0]} "
              f"({'under' if growth < 1024 else 'not under'} 1 MiB)")
    print(f"after the runs: {load_note()}")


if __name__ == "__main__":
    sys.exit(main())
