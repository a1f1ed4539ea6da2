"""How the command line compares with the plain tools on a big list.

Builds a phone list of a million records in a scratch folder, then times
(best of several runs, output to /dev/null):
  - check of the last record's number (a full scan) beside
    grep -c -F -x of the same line;
  - check --digits of the same number;
  - export (CSV) and export --format tsv beside cat of the file;
  - dupes (two passes and a hash per distinct number).
Prints the times and the ratios to the plain tool; there is no pass or fail.

Run: python3 bench/cli_bench.py path/to/dialguard [records]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

RUNS = 3


def build_list(path, count):
    with open(path, "wb") as out:
        chunk = []
        for i in range(count):
            chunk.append(f"{5550000000 + i}\r\nCaller Number {i}\r\nHandle{i % 9973}\r\n".encode())
            if len(chunk) == 10000:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))


def best_time(command, expect_status):
    best = None
    for _ in range(RUNS):
        started = time.perf_counter()
        with open(os.devnull, "wb") as devnull:
            status = subprocess.run(command, stdout=devnull, stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - started
        if status not in expect_status:
            sys.exit(f"{command[:3]}... ended with status {status}")
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: cli_bench.py path/to/dialguard [records]")
    binary = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    folder = tempfile.mkdtemp(prefix="dialguard-bench-")
    try:
        list_path = os.path.join(folder, "DGLIST.DAT")
        build_list(list_path, count)
        last = str(5550000000 + count - 1)
        size_mb = os.path.getsize(list_path) / 1e6
        print(f"list: {count} records, {size_mb:.1f} MB\n")
        rows = [
            ("check (full scan)", [binary, "--list", list_path, "check", last], (0,),
             "grep -c -F -x", ["grep", "-c", "-F", "-x", last + "\r", list_path], (0, 1)),
            ("check --digits", [binary, "--list", list_path, "check", "--digits", last], (0,),
             "grep -c -F -x", ["grep", "-c", "-F", "-x", last + "\r", list_path], (0, 1)),
            ("export (csv)", [binary, "--list", list_path, "export"], (0,),
             "cat", ["cat", list_path], (0,)),
            ("export --format tsv", [binary, "--list", list_path, "export", "--format", "tsv"], (0,),
             "cat", ["cat", list_path], (0,)),
            ("dupes", [binary, "--list", list_path, "dupes"], (0,),
             "cat", ["cat", list_path], (0,)),
        ]
        print(f"{'dialguard':<22}{'time':>9}   {'beside':<16}{'time':>9}   ratio")
        for name, command, statuses, other_name, other, other_statuses in rows:
            ours = best_time(command, statuses)
            theirs = best_time(other, other_statuses)
            print(f"{name:<22}{ours:>8.3f}s   {other_name:<16}{theirs:>8.3f}s   {ours / theirs:6.1f}x")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
