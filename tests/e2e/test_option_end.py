"""End-to-end tests of "--", which ends the options of every subcommand, so
that a real name, a handle, a number, a pattern or a file name beginning
with a hyphen can be given: one real run of each subcommand --help lists.

Run: python3 tests/e2e/test_option_end.py path/to/dialguard
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = None
ANN = b"5550101234\r\nAnn Lee\r\nQuill\r\n"


class OptionEnd(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dialguard-dashes-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "DGLIST.DAT"), "wb") as f:
            f.write(ANN)
        with open(os.path.join(self.folder, "-rows.csv"), "w") as f:
            f.write("number,real_name,handle\n5550107777,-Dee-,Moth\n")

    def dialguard(self, *args, folder=None):
        done = subprocess.run([BINARY] + list(args), cwd=folder or self.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=30, env=dict(os.environ, LC_ALL="C.UTF-8"))
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def list_bytes(self):
        with open(os.path.join(self.folder, "DGLIST.DAT"), "rb") as f:
            return f.read()

    def test_every_subcommand_takes_operands_beginning_with_a_hyphen_after_it(self):
        # In order: each run leaves the list as the next one needs it.
        runs = [
            ("add", ["add", "--", "-555010999", "-Ann-", "-Q-"], 0, "", ""),
            ("check", ["check", "--", "-555010999"], 0, "-555010999\t-Ann-\t-Q-\n", ""),
            ("find", ["find", "--", "-Ann-"], 0, "-555010999\t-Ann-\t-Q-\n", ""),
            ("edit", ["edit", "--handle", "-Kite-", "--", "-555010999"], 0, "-555010999\t-Ann-\t-Kite-\n", ""),
            ("import", ["import", "-q", "--", "-rows.csv"], 0, "", ""),
            ("export", ["export", "--"], 0, None, ""),
            ("dupes", ["dupes", "--"], 0, "", ""),
            ("ban", ["ban", "--", "-555*", "-hyphened-"], 0, "", "dialguard: -555* bans every number whose digits begin with 555\n"),
            ("bans", ["bans", "--"], 0, None, ""),
            ("unban", ["unban", "--", "-555*"], 0, None, ""),
            ("remove", ["remove", "--", "-555010999"], 0, "-555010999\t-Ann-\t-Kite-\n", ""),
            # The door tells its caller, on standard output, never on standard error.
            ("door", ["door", "--", "-DOOR.SYS"], 2, None, ""),
        ]
        for name, args, status, out, err in runs:
            with self.subTest(subcommand=name):
                done = self.dialguard(*args)
                self.assertEqual(done[0], status, done)
                if out is not None:
                    self.assertEqual(done[1], out)
                self.assertEqual(done[2], err)
        self.assertEqual(self.list_bytes(), ANN + b"5550107777\r\n-Dee-\r\nMoth\r\n")
        with tempfile.TemporaryDirectory() as fresh:
            self.assertEqual(self.dialguard("init", "--real-name", "-Sy-", "--handle", "-Op-", "--", "-555000000",
                                            folder=fresh), (0, "", ""))
            with open(os.path.join(fresh, "DGLIST.DAT"), "rb") as f:
                self.assertEqual(f.read(), b"-555000000\r\n-Sy-\r\n-Op-\r\n")
        runs.append(("init", None, None, None, None))
        # doctor takes no operand; its answer depends on the machine (a print queue or none).
        self.assertIn(self.dialguard("doctor", "--")[0], (0, 1))
        runs.append(("doctor", None, None, None, None))
        # Every subcommand --help lists has had its run.
        listed = re.findall(r"dialguard \[--list PATH\] (\w+)", self.dialguard("--help")[1])
        self.assertEqual(sorted(listed), sorted(name for name, *_ in runs))

    def test_without_it_such_an_operand_is_an_unknown_option(self):
        self.assertEqual(self.dialguard("add", "5550101299", "-Ann-", "Quill"),
                         (2, "", "dialguard: unknown option '-Ann-' for add\nTry 'dialguard --help'.\n"))
        self.assertEqual(self.list_bytes(), ANN)

    def test_help_says_so(self):
        self.assertIn("  --           ends the options: an operand after it may begin with '-'\n"
                      "               (dialguard add -- 5550101234 -Ann- Quill)\n", self.dialguard("--help")[1])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_option_end.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
