"""How often a killed writer jams the list: SIGKILL at every call each
writer makes on the list (strace fault injection), then at random moments,
until at least the asked number of kills (default 1,000); after each kill
the next add must succeed, check must find every record reported stored,
and the list must hold only whole records. Prints the kills and jammed
lists per writer; there is no pass or fail.

Run: python3 bench/crash_kills.py path/to/dialguard [kills] [--full-screen N]
     python3 bench/crash_kills.py path/to/dialguard --large-imports N
       (only: an import of 20,000 rows killed at a random moment N times,
       the moment spread over the import's own run time; a torn list is a
       jammed one)
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import kill_harness  # noqa: E402


def large_imports(binary, count):
    # How long one import runs, so that the kills fall inside its writes.
    probe = kill_harness.Scratch()
    try:
        judge = kill_harness.Judge(binary, probe.path)
        args, _ = kill_harness.LARGE_IMPORT.make_args(judge)
        started = time.monotonic()
        judge.cli(*args, timeout=120)
        duration = time.monotonic() - started
    finally:
        probe.close()
    started = time.monotonic()
    kills, jams = 0, []
    # A fresh list every 25 kills, so that judging stays quick.
    for seed in range(16, 16 + (count + 24) // 25):
        more, more_jams = kill_harness.random_kills(binary, kill_harness.LARGE_IMPORT, min(25, count - kills), seed,
                                                    records=2000, max_delay=duration)
        kills += more
        jams += more_jams
    print(f"large import     {kills:6d} kills {len(jams):4d} jammed or torn lists "
          f"(one import {duration * 1000:.0f} ms; {time.monotonic() - started:.0f} s)")
    for jam in jams[:10]:
        print("  " + jam)


def main():
    arguments = sys.argv[1:]
    if "--large-imports" in arguments:
        at = arguments.index("--large-imports")
        large_imports(os.path.abspath(arguments[0]), int(arguments[at + 1]))
        return
    full_screen = 0
    if "--full-screen" in arguments:
        at = arguments.index("--full-screen")
        full_screen = int(arguments[at + 1])
        del arguments[at:at + 2]
    binary = os.path.abspath(arguments[0])
    wanted = int(arguments[1]) if len(arguments) > 1 else 1000
    if not kill_harness.strace_available():
        sys.exit("crash_kills: strace is needed (apt-get install strace)")
    started = time.monotonic()
    total_kills = 0
    all_jams = []
    per_writer = {w.name: [0, 0] for w in kill_harness.WRITERS}
    # Every call first, on a whole list and on a torn one.
    for writer in kill_harness.WRITERS:
        for torn in (False, True):
            kills, jams = kill_harness.every_call_kills(binary, writer, torn)
            per_writer[writer.name][0] += kills
            per_writer[writer.name][1] += len(jams)
            total_kills += kills
            all_jams += jams
    # Then random moments, shared out among the writers.
    remaining = max(0, wanted - total_kills - full_screen)
    seed = 0
    while remaining > 0:
        for writer in kill_harness.WRITERS:
            count = min(remaining, 50)
            if count == 0:
                break
            kills, jams = kill_harness.random_kills(binary, writer, count, seed)
            seed += 1
            per_writer[writer.name][0] += kills
            per_writer[writer.name][1] += len(jams)
            total_kills += kills
            remaining -= kills
            all_jams += jams
    if full_screen:
        kills, jams = kill_harness.full_screen_every_call_kills(binary, torn=True)
        random_count = max(0, full_screen - kills)
        more, more_jams = kill_harness.full_screen_random_kills(binary, random_count, seed=1)
        per_writer["full-screen Add"] = [kills + more, len(jams) + len(more_jams)]
        total_kills += kills + more
        all_jams += jams + more_jams
    for name, (kills, jams) in per_writer.items():
        print(f"{name:16} {kills:6d} kills {jams:4d} jammed lists")
    print(f"{'all':16} {total_kills:6d} kills {len(all_jams):4d} jammed lists "
          f"({time.monotonic() - started:.0f} s)")
    for jam in all_jams[:10]:
        print("  " + jam)


if __name__ == "__main__":
    main()
