#!/usr/bin/env python3
"""Every speed the program is held to, side by side in one table.

Each row times a command of this program beside its yardstick on the same
list in the page cache, in turn (A B A B ...), and quotes the median of the
pairs' ratios (at least 11 pairs), at 10 000, 1 000 000 and 10 000 000
records:
  - --version                                beside grep --version
  - check of a number nobody has             beside grep -c -F -x of it, cat LIST >/dev/null, rg -c -F -x
  - check --digits of that number            beside grep -c -F -x
  - export (CSV) >/dev/null                  beside cat LIST >/dev/null
  - dupes                                    beside grep -c -F -x
  - the full-screen Check of that number     beside grep -c -F -x
    (from its Enter to "End of Search." on a pseudo-terminal)
  - how check's and dupes' peak memory grows from the smallest list to the largest
and the rows of any other benchmark in bench/ that defines table_rows()
(see bench/paired_runs.py). The ratio is of the wall clock; the CPU
ratio, of the processes' own user and system time, which a busy machine
disturbs less. The peak column is this program's peak resident memory in
that row. The machine's load (uptime) is printed
before and after: the figures are only as steady as the machine was.

    bench/run_all.sh [build/dialguard]          # installs ripgrep first
    python3 bench/table.py build/dialguard [--sizes 10000,1000000] [--pairs 15] [--lists DIR]

--lists keeps the lists in DIR (DIR/<records>/DGLIST.DAT) and uses them
again in later runs; --page docs/benchmarks.md puts the table in that page too.
It measures and prints; it passes or fails nothing.
"""
import argparse
import importlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

from bench_lists import ABSENT_NUMBER, make_list
from check_scan import PtyProgram
from paired_runs import Row, format_table, milliseconds, paired, paired_timings, peak_kib, records_label, run_once

SIZES = (10_000, 1_000_000, 10_000_000)
PAGE_START = "<!-- bench/table.py: the last table -->"
PAGE_END = "<!-- bench/table.py: end -->"
# The sizes at which each row is held to its target; elsewhere it is shown
# without one (at 10 000 records starting the program is all of the cost).
LARGE = (1_000_000, 10_000_000)


def target(limit, at_sizes, size):
    return f"≤ {limit}×" if size in at_sizes else ""


def machine_load():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def list_folder(lists, size):
    """The folder holding a list of size records, made when missing."""
    folder = os.path.join(lists, str(size))
    path = os.path.join(folder, "DGLIST.DAT")
    if not os.path.exists(path):
        os.makedirs(folder, exist_ok=True)
        print(f"making a list of {size} records ...", file=sys.stderr, flush=True)
        make_list(path + ".part", size)
        os.rename(path + ".part", path)
    return folder


class Measures:
    """The rows, measured one by one and printed as they come."""

    def __init__(self, binary, pairs):
        self.binary = binary
        self.pairs = pairs
        self.rows = []
        self.peaks = {}

    def add(self, row):
        self.rows.append(row)
        p = row.paired
        figure = f"{p.ratio:.2f}× ({p.least:.2f}–{p.most:.2f})" if p else row.ours
        print(f"  {row.what} [{row.records}] beside {row.beside or '-'}: {figure}", file=sys.stderr, flush=True)

    def peak_of(self, command, status):
        key = tuple(command)
        if key not in self.peaks:
            self.peaks[key] = peak_kib(command, status)
        return self.peaks[key]

    def command_row(self, what, size, ours, ours_status, beside, theirs, theirs_status, limit_text):
        p = paired(ours, ours_status, theirs, theirs_status, self.pairs)
        self.add(Row(what, records_label(size) if size else "", milliseconds(p.ours), beside, milliseconds(p.theirs),
                     p, limit_text, self.peak_of(ours, ours_status)))


def command_line_rows(measures, size, path):
    binary = measures.binary
    # The stored line is the number followed by CR (grep and rg split at LF only).
    grep_absent = (["grep", "-c", "-F", "-x", "-e", ABSENT_NUMBER + "\r", path], (1,))
    rg_absent = (["rg", "-c", "-F", "-x", "-e", ABSENT_NUMBER + "\r", path], (1,))
    cat = (["cat", path], (0,))
    check = ([binary, "--list", path, "check", ABSENT_NUMBER], (1,))
    digits = ([binary, "--list", path, "check", "--digits", ABSENT_NUMBER], (1,))
    export = ([binary, "--list", path, "export"], (0,))
    # Random numbers repeat now and then: status 0 (none) or 1 (some).
    dupes = ([binary, "--list", path, "dupes"], (0, 1))
    rows = (
        ("check, absent number", check, "grep -c -F -x", grep_absent, target(1.0, (10_000,), size)),
        ("check, absent number", check, "cat LIST >/dev/null", cat,
         {1_000_000: "≤ 1.0×", 10_000_000: "≤ 0.6×"}.get(size, "")),
        ("check, absent number", check, "rg -c -F -x", rg_absent, target(0.5, (10_000_000,), size)),
        ("check --digits, absent number", digits, "grep -c -F -x", grep_absent, target(0.5, LARGE, size)),
        ("export >/dev/null", export, "cat LIST >/dev/null", cat, target(1.2, LARGE, size)),
        ("dupes", dupes, "grep -c -F -x", grep_absent, target(1.0, LARGE, size)),
    )
    for what, (ours, ours_status), beside, (theirs, theirs_status), limit_text in rows:
        measures.command_row(what, size, ours, ours_status, beside, theirs, theirs_status, limit_text)


def full_screen_row(measures, size, folder):
    """The full-screen Check of an absent number, Enter to "End of Search.",
    paired with one grep run after each search."""
    path = os.path.join(folder, "DGLIST.DAT")
    grep = ["grep", "-c", "-F", "-x", "-e", ABSENT_NUMBER + "\r", path]
    program = PtyProgram(measures.binary, folder)
    program.wait_for(b"[DIALGUARD]>")

    def search():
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
        program.wait_for(b"Press any key")
        program.send(b" ")
        program.mark()
        program.wait_for(b"[DIALGUARD]>")
        return ended - started, None

    p = paired_timings(search, lambda: run_once(grep, (1,)), measures.pairs)
    peak, _ = program.memory_kib()
    program.finish()
    measures.add(Row("full-screen Check, absent number", records_label(size), milliseconds(p.ours), "grep -c -F -x",
                     milliseconds(p.theirs), p, target(0.2, LARGE, size), peak))


# What a chunked pass over a large list holds on each of its threads (two
# read buffers of a 256 KiB chunk and its tail), on up to eight threads:
# fixed, whatever the list's size (store/list/chunked_pass.h).
CHUNK_BUFFERS_KIB = 2 * (256 + 2) * min(os.cpu_count() or 1, 8)


def memory_rows(measures, sizes):
    """How the peak memory grows from the smallest list to the largest:
    check's beyond its per-thread buffers, dupes' per record."""
    small, large = min(sizes), max(sizes)
    if small == large:
        return
    peaks = {}
    for row in measures.rows:
        if row.peak_kib is not None and row.what in ("check, absent number", "dupes"):
            peaks.setdefault((row.what, row.records), row.peak_kib)
    span = f"{records_label(small)} → {records_label(large)}"
    check = [peaks.get(("check, absent number", records_label(size))) for size in (small, large)]
    if None not in check:
        growth = check[1] - check[0] - (CHUNK_BUFFERS_KIB if large * 37 >= 16 << 20 else 0)
        measures.add(Row(f"check, peak memory's growth beyond {CHUNK_BUFFERS_KIB} KiB of chunk buffers", span,
                         f"{growth} KiB", target="≤ 1024 KiB"))
    dupes = [peaks.get(("dupes", records_label(size))) for size in (small, large)]
    if None not in dupes:
        per_record = (dupes[1] - dupes[0]) * 1024 / (large - small)
        measures.add(Row("dupes, peak memory's growth a record", span, f"{per_record:.1f} bytes", target="≤ 8 bytes"))


def other_benchmarks():
    """The modules in bench/ that give rows of their own."""
    here = os.path.dirname(os.path.abspath(__file__))
    found = []
    for name in sorted(os.listdir(here)):
        if not name.endswith(".py") or name in ("table.py", "paired_runs.py"):
            continue
        with open(os.path.join(here, name), encoding="utf-8") as source:
            if "\ndef table_rows(" not in source.read():
                continue
        found.append(importlib.import_module(name[:-3]))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--sizes", default=",".join(str(s) for s in SIZES))
    parser.add_argument("--pairs", type=int, default=11)
    parser.add_argument("--lists", help="keep the lists in this folder and use them again")
    parser.add_argument("--page", help="also put the table in this page (docs/benchmarks.md), between its two marks")
    args = parser.parse_args()
    if args.pairs < 11:
        parser.error("--pairs: at least 11")
    binary = os.path.abspath(args.binary)
    for tool in ("grep", "cat", "rg", "/usr/bin/time", "uptime"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is needed: bench/setup.sh installs what the benchmarks use")
    sizes = [int(s) for s in args.sizes.split(",")]
    lists = args.lists or tempfile.mkdtemp(prefix="dialguard-bench-")
    try:
        folders = {size: list_folder(lists, size) for size in sizes}
        before = machine_load()
        measures = Measures(binary, args.pairs)
        measures.command_row("--version", None, [binary, "--version"], (0,), "grep --version",
                             ["grep", "--version"], (0,), "≤ 1.0×")
        for size in sizes:
            command_line_rows(measures, size, os.path.join(folders[size], "DGLIST.DAT"))
        for size in sizes:
            full_screen_row(measures, size, folders[size])
        memory_rows(measures, sizes)
        for module in other_benchmarks():
            try:
                rows = module.table_rows(binary, folders, args.pairs)
            except Exception as error:  # one benchmark's failure leaves the table whole
                rows = [Row(f"{module.__name__}: failed ({error})", "", "")]
            for row in rows:
                measures.add(row)
        after = machine_load()
    finally:
        if not args.lists:
            shutil.rmtree(lists, ignore_errors=True)
    # Each kind of row together, its sizes in turn.
    kinds = list(dict.fromkeys((row.what, row.beside) for row in measures.rows))
    rows = sorted(measures.rows, key=lambda row: kinds.index((row.what, row.beside)))
    report = "\n".join([
        f"- measured {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())} on {os.cpu_count()} cores; each ratio is "
        f"the median of {args.pairs} pairs, this program's time over its yardstick's",
        f"- load before (`uptime`): `{before}`",
        f"- load after: `{after}`",
        "",
        format_table(rows),
    ])
    print(report)
    if args.page:
        put_in_page(args.page, report)


def put_in_page(path, report):
    """Replaces what stands between the two marks in the page."""
    with open(path, encoding="utf-8") as page:
        text = page.read()
    start, end = text.find(PAGE_START), text.find(PAGE_END)
    if start < 0 or end < start:
        raise SystemExit(f"{path} has no {PAGE_START} ... {PAGE_END} to replace")
    text = text[:start + len(PAGE_START)] + "\n" + report + "\n" + text[end:]
    with open(path, "w", encoding="utf-8") as page:
        page.write(text)


if __name__ == "__main__":
    sys.exit(main())
