"""Phone lists and timings shared by the benchmarks.

make_list writes a list of realistic records (numbers that never begin with
1, names and handles of uneven lengths, CR LF lines); make_numbered_list one
of numbers in even steps. best_run runs a
command several times and gives its best time and its peak memory
(ru_maxrss, from wait4, of that process alone; see peak_kib).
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


def make_numbered_list(path, count):
    """Writes count records whose numbers run 5550000000, 5550000003, ...
    (every third, so that numbers in between are known to be absent)."""
    with open(path, "wb") as out:
        for start in range(0, count, 10000):
            out.write(b"".join(f"{5550000000 + 3 * i}\r\nCaller Number {i}\r\nHandle{i % 9973}\r\n".encode()
                               for i in range(start, min(count, start + 10000))))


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


def peak_kib(command, expect_status):
    """Peak resident KiB of one run of command. A forked child starts with
    its parent's peak and exec keeps it, so ru_maxrss of a child of this
    Python process never reads below Python's own size. GNU time forks the
    command from its own small process and reports that child's peak."""
    if not os.path.exists("/usr/bin/time"):
        raise SystemExit("the benchmarks need GNU time (/usr/bin/time; apt-get install time)")
    with open(os.devnull, "wb") as devnull:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=devnull, stderr=subprocess.PIPE)
    if done.returncode not in expect_status:
        raise SystemExit(f"{' '.join(command[:4])}... ended with status {done.returncode}")
    return int(done.stderr.decode().strip().splitlines()[-1])


def best_run(command, expect_status, runs):
    """Best time of runs (after one run that warms the cache) and the
    command's peak memory."""
    run_once(command, expect_status)
    best = float("inf")
    for _ in range(runs):
        elapsed, _ = run_once(command, expect_status)
        best = min(best, elapsed)
    return best, peak_kib(command, expect_status)


def load_note():
    """How busy the machine was: the 1-minute load average and the cores."""
    return f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores"
