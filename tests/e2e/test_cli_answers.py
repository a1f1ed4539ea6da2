"""End-to-end tests, with the real binary, of the answers a newcomer meets
on the command line: a number that can never match, said so; options on
either side of the command; a command's own --help; letters beyond ASCII
found in either case; UTF-8 arguments with no locale; a workbook under a
name that is not .xlsx.

Run: python3 tests/e2e/test_cli_answers.py path/to/dialguard
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import record_bytes, Scratch  # noqa: E402

BINARY = None
UTF8 = {"LC_ALL": "C.UTF-8"}

# 'É' is 0x90 and 'é' 0x82 in the list's code page 437.
LIST = (record_bytes("5550101234", "Ann Lee", "Quill") + b"5550109876\r\nJOS\x90 Ruiz\r\njr\r\n"
        + b"5550100001\r\nRen\x82e Roy\r\nrr\r\n")


class Answers(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.scratch.file("DGLIST.DAT", LIST)

    def dialguard(self, *args, locale=UTF8):
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        environment.update(locale)
        done = subprocess.run([BINARY] + list(args), cwd=self.scratch.path, capture_output=True, timeout=60,
                              env=environment)
        return done.returncode, done.stdout, done.stderr.decode("utf-8")

    def test_a_number_that_cannot_match_is_said_so_and_keeps_its_status(self):
        self.assertEqual(self.dialguard("check", "555-000-0000"),
                         (1, b"", "dialguard: check: '555-000-0000' is 12 characters, but every number on the list "
                                  "is 10, so no record can hold it (check --digits 555-000-0000 compares the digits "
                                  "alone)\n"))
        self.assertEqual(self.dialguard("check", "555-010-1234"),
                         (1, b"", "dialguard: check: no record holds '555-010-1234' as written, but 1 holds its "
                                  "digits (check --digits 555-010-1234 compares the digits alone)\n"))
        self.assertEqual(self.dialguard("check", "-q", "555-000-0000"), (1, b"", ""))
        self.assertEqual(self.dialguard("check", "5559999999"), (1, b"", ""))  # simply nobody's
        status, _, err = self.dialguard("edit", "555-010-9876", "--handle", "x")
        self.assertEqual((status, err), (1, "dialguard: edit: no record holds '555-010-9876' as written, but 1 "
                                            "holds its digits (edit --digits 555-010-9876 compares the digits "
                                            "alone)\n"))
        status, _, err = self.dialguard("remove", "5550000000")
        self.assertEqual((status, err), (1, "dialguard: remove: no record holds '5550000000'\n"))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), LIST)

    def test_the_list_and_bans_options_stand_on_either_side_of_the_command(self):
        os.rename(self.scratch.file("DGLIST.DAT"), self.scratch.file("calls.dat"))
        self.scratch.file("bans.dat", b"555010^\tpremium\r\n")
        for args in (["--list", "calls.dat", "--bans", "bans.dat", "check", "5550101234"],
                     ["check", "--list", "calls.dat", "--bans=bans.dat", "5550101234"],
                     ["check", "5550101234", "--list=calls.dat", "--bans", "bans.dat"]):
            status, out, err = self.dialguard(*args)
            self.assertEqual((status, out), (3, b"5550101234\tAnn Lee\tQuill\n"), args)
            self.assertIn("premium", err)

    def test_a_commands_help_is_its_own_part(self):
        status, out, err = self.dialguard("import", "--help")
        self.assertEqual((status, err), (0, ""))
        text = out.decode()
        self.assertTrue(text.startswith("Usage: dialguard [--list PATH] import "), text)
        self.assertIn("\n    --separator", text)
        self.assertIn("\n  --list PATH", text)
        self.assertNotIn("\n  check ", text)
        self.assertLess(len(text.splitlines()), len(self.dialguard("--help")[1].decode().splitlines()) / 3)

    def test_find_folds_the_case_of_letters_beyond_ascii(self):
        for typed in ("jos\u00e9", "JOS\u00c9", "Jos\u00e9"):
            self.assertEqual(self.dialguard("find", typed), (0, "5550109876\tJOS\u00c9 Ruiz\tjr\n".encode(), ""))
        self.assertEqual(self.dialguard("find", "REN\u00c9E"), (0, "5550100001\tRen\u00e9e Roy\trr\n".encode(), ""))

    def test_utf8_arguments_are_utf8_with_no_locale(self):
        status, _, err = self.dialguard("add", "5550102222", "Jos\u00e9 X", "jx", locale={})
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(self.scratch.bytes_of("DGLIST.DAT").endswith(b"5550102222\r\nJos\x82 X\r\njx\r\n"))
        # And found again with no locale, as typed.
        self.assertEqual(self.dialguard("find", "jos\u00e9 x", "--encoding", "utf8", locale={})[1],
                         "5550102222\tJos\u00e9 X\tjx\n".encode())

    def test_a_workbook_under_another_name_is_warned_of(self):
        status, _, err = self.dialguard("export", "--format", "xlsx", "-o", "calls.csv")
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "dialguard: warning: export --format xlsx writes a workbook, but calls.csv ends in "
                              "'.csv', not '.xlsx', so a spreadsheet program may not open it as one\n")
        self.assertEqual(self.scratch.bytes_of("calls.csv")[:2], b"PK")  # a workbook all the same
        self.assertEqual(self.dialguard("export", "--format", "xlsx", "-o", "calls.xlsx")[::2], (0, ""))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
