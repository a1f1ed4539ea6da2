#!/usr/bin/env python3
"""What a large ban file costs: an import's rows against a million bans,
how long the import keeps the other nodes waiting for the list's lock, and
the memory of check and bans whatever the ban file holds.

In a scratch folder: a phone list of 100 000 records, and a ban file of
1 000 000 lines as a BBS keeps one (whole numbers, '^' prefixes with BBS
fields after them, exceptions, and a thousand '~' and '*' lines, which are
tried in order), beside a CSV of 2 000 new rows of which some are banned.
Measures:
  - import of the 2 000 rows: the time (target: under 2 s) and how many
    rows were refused as banned;
  - beside it, a reader taking the list's shared lock again and again: the
    longest it waited, which is the longest the import held the lock
    (target: under 0.1 s);
  - the peak memory (GNU time) of check and of bans over the million lines,
    and of check, bans and an import over a ban file that is one line of
    200 MB (target: under 64 MiB for check and bans).
Prints what it measured and the targets beside; it passes or fails nothing.

Run: python3 bench/ban_bench.py path/to/dialguard [ban_lines] [rows]
"""

import fcntl
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from bench_lists import make_numbered_list


def build_bans(path, count, rng):
    """Whole numbers 7xxxxxxxxx, prefixes 8xxxxx^ (some with BBS fields),
    exceptions, and 1 000 '~' and '*' lines, in a shuffled order."""
    lines = []
    scanned = min(1000, count // 100)
    for i in range(count - scanned):
        kind = rng.random()
        if kind < 0.7:
            lines.append(f"{7000000000 + rng.randrange(10**9)}")
        elif kind < 0.95:
            lines.append(f"8{rng.randrange(10**5):05d}^\tt=20261201T101500-0500\tr=prefix {i}\tu=Sysop")
        else:
            lines.append(f"!{7000000000 + rng.randrange(10**9)}")
    for i in range(scanned):
        lines.append(f"{rng.randrange(10**6):06d}66~" if i % 2 else f"99{rng.randrange(10**4):04d}*1{i % 10}")
    rng.shuffle(lines)
    with open(path, "wb") as out:
        out.write(b"; phone.can\r\n")
        out.write("\r\n".join(lines).encode() + b"\r\n")
    return lines


def build_rows(path, count, bans, rng):
    """count rows: a tenth banned by a whole-number line, a tenth under a
    prefix, the rest new numbers that no line bans."""
    wholes = [line for line in bans if line[:1] == "7" and len(line) == 10]
    prefixes = [line.split("\t")[0][:-1] for line in bans if line[:1] == "8" and line[6:7] == "^"]
    with open(path, "wb") as out:
        out.write(b"number,real_name,handle\n")
        for i in range(count):
            pick = i % 10
            if pick == 0 and wholes:
                number = rng.choice(wholes)
            elif pick == 1 and prefixes:
                number = rng.choice(prefixes) + "0000"
            else:
                number = f"{2000000000 + i * 7919}"
            out.write(f"{number},New Caller {i},Nh{i}\n".encode())


def peak_mib(command, cwd):
    """Status, seconds and peak resident MiB of command, measured by GNU
    time from its own small process (a child of Python would start from
    Python's size)."""
    started = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], cwd=cwd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    seconds = time.perf_counter() - started
    kib = int(done.stderr.decode().strip().splitlines()[-1])
    return done.returncode, seconds, kib / 1024, done.stderr.decode()


class LockSampler:
    """Takes the list's shared lock again and again while the import runs:
    the longest wait is the longest the lock was held by someone else. The
    lock file beside the list is taken where there is one."""

    def __init__(self, folder):
        lock_file = os.path.join(folder, "DGLIST.LCK")
        self.path = lock_file if os.path.exists(lock_file) else os.path.join(folder, "DGLIST.DAT")
        self.waits = []
        self.running = True
        self.thread = threading.Thread(target=self.sample)

    def sample(self):
        while self.running:
            with open(self.path, "rb") as held:  # the list's name may be renamed over
                started = time.perf_counter()
                fcntl.flock(held, fcntl.LOCK_SH)
                self.waits.append(time.perf_counter() - started)
                fcntl.flock(held, fcntl.LOCK_UN)
            time.sleep(0.001)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.running = False
        self.thread.join()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    ban_lines = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 2_000
    rng = random.Random(16)
    folder = tempfile.mkdtemp(prefix="dialguard-ban-bench-")
    try:
        list_path = os.path.join(folder, "DGLIST.DAT")
        original = os.path.join(folder, "original.dat")
        bans_path = os.path.join(folder, "DGBANS.DAT")
        csv_path = os.path.join(folder, "rows.csv")
        make_numbered_list(original, 100_000)
        bans = build_bans(bans_path, ban_lines, rng)
        build_rows(csv_path, rows, bans, rng)
        print(f"{rows} rows against {ban_lines} ban lines ({os.path.getsize(bans_path) / 2**20:.1f} MiB), "
              f"list of 100 000 records; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")

        shutil.copy(original, list_path)
        with LockSampler(folder) as sampler:
            status, seconds, memory, err = peak_mib([binary, "import", csv_path], folder)
        banned = err.count("is banned by")
        if status == 2:
            print(err.strip().splitlines()[:3])
        print(f"  import                {seconds:6.2f} s (target < 2 s)   peak {memory:6.1f} MiB   status {status}"
              f"   {banned} banned")
        print(f"  beside it: {len(sampler.waits)} shared locks, longest wait "
              f"{max(sampler.waits) * 1000:.0f} ms (target < 100 ms)")

        absent = "2999999999"
        for name, command in (("check", [binary, "check", absent]), ("bans", [binary, "bans"])):
            status, seconds, memory, _ = peak_mib(command, folder)
            print(f"  {name:<22}{seconds:6.2f} s   peak {memory:6.1f} MiB (target < 64)   status {status}")

        with open(bans_path, "wb") as out:
            out.write(b"1^\r\n")
            block = b"9" * (1 << 20)
            for _ in range(200):
                out.write(block)
            out.write(b"\r\n")
        print("  a ban file whose second line is 200 MB (refused by its number):")
        for name, command in (("check", [binary, "check", absent]), ("bans", [binary, "bans"]),
                              ("import", [binary, "import", csv_path])):
            status, seconds, memory, _ = peak_mib(command, folder)
            print(f"    {name:<20}{seconds:6.2f} s   peak {memory:6.1f} MiB   status {status}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
