"""A command timed beside its yardstick, and the rows of the benchmarks' table.

Each run is a whole process, started with posix_spawn (no copy of this
Python process), standard input empty and both outputs thrown away, timed
on the wall clock from the spawn to the reaping: starting the program is
part of what is measured. paired() runs the two in turn, A B A B ..., after
one warm-up run of each, and takes the ratio pair by pair, so a machine
whose speed drifts during the measurement moves both sides of a pair alike;
the median of the ratios is the figure quoted, with their least and
greatest beside it to show how noisy the machine was. The ratio of the
processes' own CPU time (user and system, from wait4) is given too: on a
busy machine the wall clock also counts the waits for a processor.

A benchmark script adds rows to bench/table.py's table by defining

    table_rows(binary, lists, pairs) -> list of Row

(lists: records -> the folder holding that list as DGLIST.DAT).
"""
import os
import statistics
import subprocess
import time
from dataclasses import dataclass


@dataclass
class Paired:
    """Medians of a paired measurement, in seconds, and the ratios A/B:
    of the wall clock, and of CPU time where both sides are processes."""
    ours: float
    theirs: float
    ratio: float
    least: float
    most: float
    pairs: int
    cpu_ratio: float = None


@dataclass
class Row:
    """One line of the table. A row without a yardstick (a count of bytes)
    leaves beside, theirs and the ratio empty."""
    what: str
    records: str
    ours: str
    beside: str = ""
    theirs: str = ""
    paired: Paired = None
    target: str = ""
    peak_kib: int = None


def records_label(count):
    """10000 -> 10k, 1000000 -> 1M."""
    for size, suffix in ((1_000_000, "M"), (1_000, "k")):
        if count >= size and count % size == 0:
            return f"{count // size}{suffix}"
    return str(count)


def milliseconds(seconds):
    return f"{seconds * 1000:.1f} ms" if seconds < 10 else f"{seconds:.1f} s"


def run_once(command, expect_status):
    """Wall seconds and CPU seconds of one run of command, its output
    thrown away."""
    devnull = os.open(os.devnull, os.O_RDWR)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
                   (os.POSIX_SPAWN_DUP2, devnull, 2)]
        started = time.perf_counter()
        pid = os.posix_spawnp(command[0], command, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - started
    finally:
        os.close(devnull)
    code = os.waitstatus_to_exitcode(status)
    if code not in expect_status:
        raise SystemExit(f"{' '.join(command[:5])} ... ended with status {code}")
    return elapsed, usage.ru_utime + usage.ru_stime


def paired_timings(run_ours, run_theirs, pairs):
    """Calls the two timers in turn after one warm-up call of each; the
    medians and the ratios of the pairs. A timer answers (wall seconds, CPU
    seconds or None)."""
    run_ours()
    run_theirs()
    ours, theirs = [], []
    for _ in range(pairs):
        ours.append(run_ours())
        theirs.append(run_theirs())
    ratios = [a[0] / b[0] for a, b in zip(ours, theirs)]
    cpu_ratios = [a[1] / b[1] for a, b in zip(ours, theirs) if a[1] is not None and b[1]]
    return Paired(statistics.median(a[0] for a in ours), statistics.median(b[0] for b in theirs),
                  statistics.median(ratios), min(ratios), max(ratios), pairs,
                  statistics.median(cpu_ratios) if len(cpu_ratios) == pairs else None)


def paired(ours, ours_status, theirs, theirs_status, pairs):
    """Two commands, each a whole process, timed in turn."""
    return paired_timings(lambda: run_once(ours, ours_status), lambda: run_once(theirs, theirs_status), pairs)


def peak_kib(command, expect_status):
    """Peak resident KiB of one run, as GNU time reports it for its own
    child (a child of this Python process would start at Python's size)."""
    with open(os.devnull, "wb") as devnull:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdin=subprocess.DEVNULL, stdout=devnull,
                              stderr=subprocess.PIPE)
    if done.returncode not in expect_status:
        raise SystemExit(f"{' '.join(command[:5])} ... ended with status {done.returncode}")
    return int(done.stderr.decode().strip().splitlines()[-1])


def format_table(rows):
    """The rows as a Markdown table."""
    header = ("what", "records", "ours", "beside", "theirs", "ratio", "ratio's range", "CPU ratio", "target",
              "peak KiB")
    lines = [header]
    for row in rows:
        p = row.paired
        lines.append((row.what, row.records, row.ours, row.beside, row.theirs,
                      f"{p.ratio:.2f}×" if p else "", f"{p.least:.2f}–{p.most:.2f}" if p else "",
                      f"{p.cpu_ratio:.2f}×" if p and p.cpu_ratio is not None else "", row.target,
                      "" if row.peak_kib is None else str(row.peak_kib)))
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    right = {1, 2, 4, 5, 6, 7, 9}

    def render(cells):
        return "| " + " | ".join(c.rjust(w) if i in right else c.ljust(w)
                                 for i, (c, w) in enumerate(zip(cells, widths))) + " |"

    rule = "|" + "|".join("-" * (w + 1) + ":" if i in right else "-" * (w + 2) for i, w in enumerate(widths)) + "|"
    return "\n".join([render(lines[0]), rule] + [render(line) for line in lines[1:]])
