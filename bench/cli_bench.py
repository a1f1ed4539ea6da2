#!/usr/bin/env python3
"""The command line beside the plain tools, on lists of 10 000, 100 000 and
1 000 000 records.

For each size, on the same file in the page cache, the best of several runs
of (output to /dev/null):
  - check of a number nobody has             beside grep -c -F -x of it
  - check --digits of that number            beside grep -c -F -x of it
  - export (CSV)                             beside cat of the file
  - dupes                                    beside grep -c -F -x of the absent number
with the ratio and this program's peak memory (ru_maxrss) at each size.
The time of a run includes starting the program, which is a fixed cost
that weighs most on the small lists.

    python3 bench/cli_bench.py build/dialguard [--sizes 10000,100000] [--runs 9]

It prints what it measured and the targets it is read against; it passes
or fails nothing.
"""
import argparse
import os
import shutil
import sys
import tempfile

from bench_lists import ABSENT_NUMBER, SIZES, best_run, load_note, make_list

TARGETS = {"check": 0.5, "check --digits": 1.0, "export": 4.0, "dupes": 2.0}


def rows(binary, path):
    # The stored line is the number followed by CR (grep splits at LF only).
    grep_absent = ["grep", "-c", "-F", "-x", "-e", ABSENT_NUMBER + "\r", path]
    return [
        ("check", [binary, "--list", path, "check", ABSENT_NUMBER], (1,), "grep -c -F -x", grep_absent, (1,)),
        ("check --digits", [binary, "--list", path, "check", "--digits", ABSENT_NUMBER], (1,), "grep -c -F -x",
         grep_absent, (1,)),
        ("export", [binary, "--list", path, "export"], (0,), "cat", ["cat", path], (0,)),
        # Random numbers repeat now and then: status 0 (none) or 1 (some).
        ("dupes", [binary, "--list", path, "dupes"], (0, 1), "grep -c -F -x", grep_absent, (1,)),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--sizes", default=",".join(str(s) for s in SIZES))
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    sizes = [int(s) for s in args.sizes.split(",")]
    print(f"command line beside the plain tools: best of {args.runs} runs, file in the page cache; {load_note()}")
    print(f"{'what':<16}{'records':>9}{'MiB':>7}{'ours ms':>9}  {'beside':<14}{'ms':>7}{'ratio':>7}"
          f"{'target':>8}{'peak KiB':>10}")
    peaks = {}
    folder = tempfile.mkdtemp(prefix="dialguard-bench-")
    try:
        for size in sizes:
            path = os.path.join(folder, "DGLIST.DAT")
            make_list(path, size)
            mib = os.path.getsize(path) / (1 << 20)
            for name, ours, ours_status, other_name, other, other_status in rows(binary, path):
                ours_s, peak = best_run(ours, ours_status, args.runs)
                other_s, _ = best_run(other, other_status, args.runs)
                peaks.setdefault(name, {})[size] = peak
                print(f"{name:<16}{size:>9}{mib:>7.1f}{ours_s * 1000:>9.1f}  {other_name:<14}{other_s * 1000:>7.1f}"
                      f"{ours_s / other_s:>7.2f}{'<= ' + str(TARGETS[name]):>8}{peak:>10}", flush=True)
            os.remove(path)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if SIZES[0] in sizes and SIZES[-1] in sizes:
        for name, by_size in peaks.items():
            growth = by_size[SIZES[-1]] - by_size[SIZES[0]]
            print(f"memory: {name} peak {growth} KiB more at {SIZES[-1]} than at {SIZES[0]} "
                  f"({'under' if growth < 1024 else 'not under'} 1 MiB)")
    print(f"after the runs: {load_note()}")


if __name__ == "__main__":
    sys.exit(main())
