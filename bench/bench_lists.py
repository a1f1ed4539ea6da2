"""Phone lists and timings shared by the benchmarks.

make_list writes a list of realistic records (numbers that never begin with
1, names and handles of uneven lengths, CR LF lines). best_run runs a
command several times and gives its best time and the largest peak memory
(ru_maxrss, from wait4, of that process alone).
"""
import os
import random
import subprocess
import time

ABSENT_NUMBER = "1000000000"  # generated numbers never start with 1
ABSENT_TEXT = "zqxv"          # no name or handle holds it
SIZES = (10_000, 100_000, 1_000_000)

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


def run_once(command, expect_status):
    """Seconds and peak resident KiB of one run, output thrown away."""
    with open(os.devnull, "wb") as devnull:
        started = time.perf_counter()
        process = subprocess.Popen(command, stdout=devnull, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - started
    code = os.waitstatus_to_exitcode(status)
    if code not in expect_status:
        raise SystemExit(f"{' '.join(command[:4])}... ended with status {code}")
    return elapsed, usage.ru_maxrss


def best_run(command, expect_status, runs):
    """Best time of runs (after one run that warms the cache) and the
    largest peak memory seen."""
    run_once(command, expect_status)
    best, peak = float("inf"), 0
    for _ in range(runs):
        elapsed, maxrss = run_once(command, expect_status)
        best, peak = min(best, elapsed), max(peak, maxrss)
    return best, peak


def load_note():
    """How busy the machine was: the 1-minute load average and the cores."""
    return f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores"
