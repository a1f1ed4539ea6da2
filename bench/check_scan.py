#!/usr/bin/env python3
"""How long a Check of an absent number takes on long lists, beside grep.

For lists of 10 000, 100 000 and 1 000 000 records (realistic names and
handles, CR LF lines) this runs the real binary in a pseudo-terminal, types
".c" and a number that no record carries, and times from the Enter after
the number to "End of Search." appearing in the program's output. In the
same run it times `grep -c -F -x` of the same number on the same file.
Each is the best of a few runs, with the file in the page cache. It also
reports the peak memory (VmHWM) of the program at each size.

    python3 bench/check_scan.py build/dialguard [--sizes 10000,100000] [--runs 5]

It prints what it measured and the targets it is read against; it passes
or fails nothing.
"""
import argparse
import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

from pty_spawn import spawn_on_pty

ABSENT_NUMBER = "1000000000"  # generated numbers never start with 1

FIRST_NAMES = ("Ann Bo Cy Dee Ed Fay Gus Hal Ida Jo Kim Lou Max Ned Ola Pam Quin Ray Sue Tom Uma Val "
               "Walt Xena Yves Zoe Alice Bernard Carmen Dmitri Eleanor Farid Greta Hiroshi Ingrid "
               "Jamal Katarina Leopold Marguerite Nikolai Ottilie Priya Rosalind Sebastian Theodora").split()
LAST_NAMES = ("Lee Tran Dahl Marsh Moss Quist Ruiz Okafor Lindqvist Nakamura Fitzgerald Abernathy "
              "Castellanos Dubois Eriksen Fontaine Gallagher Haddad Iversen Jablonski Kowalczyk "
              "Larkspur Montgomery Novak Oyelaran Petrov Quintero Rasmussen Szabo Thorne").split()
HANDLE_WORDS = ("Quill Kite Owl Sparrow Zero Cool Phreak Byte Modem Carrier Baud Ansi Sysop Lurker "
                "Night Hawk Ghost Wire Acid Burn Dial Tone Static Echo Vector Pixel Rogue Nomad").split()


def make_list(path, count, seed=1):
    """Writes count records; numbers start with 2 to 9, never the absent one."""
    rng = random.Random(seed)
    with open(path, "wb", buffering=1 << 20) as out:
        for _ in range(count):
            number = str(rng.randint(2, 9)) + "".join(rng.choice("0123456789") for _ in range(9))
            name = f"{rng.choice(FIRST_NAMES)} {rng.choice(LAST_NAMES)}"
            handle = rng.choice(HANDLE_WORDS)
            if rng.random() < 0.5:
                handle += rng.choice(HANDLE_WORDS)
            if rng.random() < 0.3:
                handle += str(rng.randint(1, 2000))
            out.write(f"{number}\r\n{name}\r\n{handle}\r\n".encode("ascii"))


def time_grep(path, runs):
    # The stored line is the number followed by CR (grep splits at LF only).
    command = ["grep", "-c", "-F", "-x", "-e", ABSENT_NUMBER + "\r", path]
    best = float("inf")
    for run in range(runs + 1):  # the first run warms the cache and is dropped
        started = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.PIPE, check=False)
        elapsed = time.perf_counter() - started
        if result.stdout.strip() != b"0":
            raise SystemExit(f"grep found the absent number: {result.stdout!r}")
        if run:
            best = min(best, elapsed)
    return best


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


def time_checks(binary, directory, runs):
    """Best time of runs Checks in one run of the program, and its memory."""
    program = PtyProgram(binary, directory)
    program.wait_for(b"[DIALGUARD]>")
    best = float("inf")
    for run in range(runs + 1):  # the first Check warms up and is dropped
        program.drain()
        program.mark()
        program.send(b".c\r")
        program.wait_for(b"##########")
        program.send(ABSENT_NUMBER.encode())
        program.drain()
        program.mark()
        started = time.perf_counter()
        program.send(b"\r")
        ended = program.wait_for(b"Search.")
        if run:
            best = min(best, ended - started)
        program.wait_for(b"Press any key")
        program.send(b" ")
        program.mark()
        program.wait_for(b"[DIALGUARD]>")
    peak_kib, anonymous_kib = program.memory_kib()
    program.finish()
    return best, peak_kib, anonymous_kib


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if shutil.which("grep") is None:
        raise SystemExit("grep is needed")
    sizes = [int(s) for s in args.sizes.split(",")]
    print(f"Check of an absent number: best of {args.runs} runs each, file in the page cache")
    print(f"{'records':>9} {'MiB':>7} {'check ms':>9} {'grep ms':>8} {'ratio':>6} {'peak RSS KiB':>13} {'anon KiB':>9}")
    results = {}
    with tempfile.TemporaryDirectory(prefix="dialguard-bench-") as scratch:
        for size in sizes:
            directory = os.path.join(scratch, str(size))
            os.mkdir(directory)
            path = os.path.join(directory, "DGLIST.DAT")
            make_list(path, size)
            grep_s = time_grep(path, args.runs)
            check_s, peak_kib, anonymous_kib = time_checks(binary, directory, args.runs)
            results[size] = (check_s, grep_s, peak_kib, anonymous_kib)
            mib = os.path.getsize(path) / (1 << 20)
            print(f"{size:>9} {mib:>7.1f} {check_s * 1000:>9.1f} {grep_s * 1000:>8.1f} "
                  f"{check_s / grep_s:>6.2f} {peak_kib:>13} {anonymous_kib:>9}", flush=True)
            os.remove(path)
    print("targets: at 1 000 000 records the Check within 1.5 x grep's time;")
    print("         peak RSS at 1 000 000 less than 1 MiB above that at 10 000")
    print("(peak RSS is VmHWM, library pages included; anon KiB is the heap and stack after the")
    print(" Checks, where a scan that held records would show)")
    if 1000000 in results:
        check_s, grep_s = results[1000000][:2]
        print(f"time:   {check_s / grep_s:.2f} x grep -> {'met' if check_s <= 1.5 * grep_s else 'missed'}")
    if 10000 in results and 1000000 in results:
        growth = results[1000000][2] - results[10000][2]
        anonymous_growth = results[1000000][3] - results[10000][3]
        print(f"memory: peak RSS {growth} KiB more at 1 000 000 -> {'met' if growth < 1024 else 'missed'}; "
              f"anonymous {anonymous_growth} KiB more")


if __name__ == "__main__":
    sys.exit(main())
