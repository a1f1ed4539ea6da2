"""End-to-end tests of the command line's formats with the real binary:
a spreadsheet's CSV and a BBS user base imported by their column names,
the export read back by Python's csv module, every byte a field can hold
through export and import, output to a terminal through the screen's
glyphs, the locale's character set, and DIALGUARD_LIST.

Run: python3 tests/e2e/test_cli_formats.py path/to/dialguard
"""

import csv
import io
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import read_records, record_bytes, run_on_terminal, Scratch  # noqa: E402

BINARY = None
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
UTF8 = {"LC_ALL": "C.UTF-8"}
ANN = record_bytes("5550101234", "Ann Lee", "Quill")
# The records both fixtures hold, as the list keeps them (code page 437).
FIXTURE_RECORDS = [
    (b"5550109876", b"Bo Tran", b"Kite"),
    (b"5550100000", b"Zo\x89 Park", b"Z\x94e"),
    (b"5550101234", b"Se\xa4or P\x82rez", b"\xc9Box\xbb"),
]


class FormatsTestCase(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.folder = self.scratch.path

    def dialguard(self, *args, stdin=None, env=UTF8):
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        environment.update(env)
        done = subprocess.run([BINARY] + list(args), cwd=self.folder, input=stdin, capture_output=True,
                              timeout=60, env=environment)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


class Spreadsheets(FormatsTestCase):
    def test_a_spreadsheet_and_a_user_base_import_by_their_column_names(self):
        cases = [
            ("spreadsheet.csv", ["--digits"]),
            ("user_base.csv", ["--digits", "--columns", 'number=Phone,real_name="Real Name",handle=Alias']),
        ]
        for fixture, options in cases:
            with self.subTest(fixture=fixture):
                self.scratch.file("DGLIST.DAT", b"")
                status, out, err = self.dialguard("import", *options, os.path.join(FIXTURES, fixture))
                self.assertEqual((status, out, err), (0, b"", "dialguard: import: 3 added, 0 skipped\n"))
                self.assertEqual(read_records(self.scratch.bytes_of("DGLIST.DAT")), FIXTURE_RECORDS)

    def test_without_digits_or_columns_the_fixtures_are_refused_by_line(self):
        cases = [
            ("spreadsheet.csv", [], "line 2, column 4: the number must be 10 characters, not 12"),
            ("user_base.csv", ["--digits"], "line 1: the header row has no column named 'number'"),
        ]
        for fixture, options, message in cases:
            with self.subTest(fixture=fixture):
                self.scratch.file("DGLIST.DAT", ANN)
                status, _, err = self.dialguard("import", *options, os.path.join(FIXTURES, fixture))
                self.assertEqual(status, 2)
                self.assertIn(message, err)
                self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN)

    def test_the_export_reads_back_in_pythons_csv_module_as_utf8(self):
        self.scratch.file("DGLIST.DAT", ANN + b"".join(record_bytes_raw(*r) for r in FIXTURE_RECORDS))
        for options, encoding in (([], "utf-8"), (["--bom"], "utf-8-sig")):
            with self.subTest(options=options):
                status, out, _ = self.dialguard("export", *options)
                self.assertEqual(status, 0)
                path = self.scratch.file("export.csv", out)
                with open(path, newline="", encoding=encoding) as exported:
                    rows = list(csv.DictReader(exported))
                self.assertEqual([(r["number"], r["real_name"], r["handle"]) for r in rows], [
                    ("5550101234", "Ann Lee", "Quill"),
                    ("5550109876", "Bo Tran", "Kite"),
                    ("5550100000", "Zoë Park", "Zöe"),
                    ("5550101234", "Señor Pérez", "╔Box╗"),
                ])

    def test_json_lines_are_utf8_objects(self):
        self.scratch.file("DGLIST.DAT", ANN + b"".join(record_bytes_raw(*r) for r in FIXTURE_RECORDS))
        status, out, _ = self.dialguard("dupes", "--format", "json", env={})  # in the C locale too
        self.assertEqual(status, 1)
        self.assertEqual([json.loads(line) for line in out.decode("utf-8").splitlines()], [
            {"number": "5550101234", "real_name": "Ann Lee", "handle": "Quill"},
            {"number": "5550101234", "real_name": "Señor Pérez", "handle": "╔Box╗"},
        ])


def record_bytes_raw(number, real_name, handle):
    return number + b"\r\n" + real_name + b"\r\n" + handle + b"\r\n"


class EveryByte(FormatsTestCase):
    def test_every_byte_a_field_can_hold_survives_export_and_import(self):
        def stored(text):  # as the list stores a text: quoted where the reading rules need it
            return b'"' + text + b'"' if text[:1] in (b" ", b'"') or b"," in text else text

        records = []
        for byte in range(256):
            if byte in (0x0A, 0x0D, 0x1A):
                continue  # a field of the list cannot hold these
            b = bytes([byte])
            records.append(record_bytes_raw(b"555%07d" % byte, stored(b"x" + b + b"y" + b), stored(b + b"h" + b)
                                            if b != b'"' else b"h" + b))
        original = b"".join(records)
        self.scratch.file("DGLIST.DAT", original)
        status, exported, err = self.dialguard("export")
        self.assertEqual(status, 0, err)
        exported.decode("utf-8")  # strictly UTF-8
        self.scratch.file("copy.dat", b"")
        status, _, err = self.dialguard("--list", "copy.dat", "import", "-", stdin=exported)
        self.assertEqual(status, 0, err)
        self.assertEqual(self.scratch.bytes_of("copy.dat"), original)


class Terminals(FormatsTestCase):
    def on_terminal(self, *args, env=UTF8):
        """Runs dialguard with standard output and error on a pseudo-terminal."""
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        environment.update(env)
        return run_on_terminal(BINARY, args, self.folder, environment)

    def test_text_from_the_list_never_reaches_a_terminal_raw(self):
        hostile = record_bytes_raw(b"5550109876", b"Bo\x1b]0;owned\x07\x1b[2J", b"\x1b]52;c;aGk=\x07")
        self.scratch.file("DGLIST.DAT", hostile)
        for args, env in ((["check", "5550109876"], UTF8), (["--encoding", "cp437", "export"], UTF8),
                          (["add", "5550109876", "Bo", "Kite"], UTF8), (["check", "5550109876"], {})):
            with self.subTest(args=args, env=env):
                status, shown = self.on_terminal(*args, env=env)
                self.assertIn(status, (0, 1))
                self.assertNotIn(b"\x1b", shown)
                self.assertNotIn(b"\x07", shown)
                self.assertIn("Bo\u2190]0;owned\u2022".encode() if env else b"Bo?]0;owned?", shown)
        # A pipe gets the bytes as the encoding says.
        status, out, _ = self.dialguard("--encoding", "cp437", "check", "5550109876")
        self.assertEqual(out, b"5550109876\tBo\x1b]0;owned\x07\x1b[2J\t\x1b]52;c;aGk=\x07\n")


class Locales(FormatsTestCase):
    def test_outside_a_utf8_locale_text_outside_is_the_lists_bytes(self):
        self.scratch.file("DGLIST.DAT", record_bytes_raw(b"5550100000", b"Zo\x89 Park", b"Z\x94e"))
        self.assertEqual(self.dialguard("check", "5550100000", env={})[1], b"5550100000\tZo\x89 Park\tZ\x94e\n")
        self.assertEqual(self.dialguard("check", "5550100000", env={"LC_ALL": "C.UTF-8"})[1],
                         "5550100000\tZoë Park\tZöe\n".encode())
        self.assertEqual(self.dialguard("--encoding", "utf8", "check", "5550100000", env={})[1],
                         "5550100000\tZoë Park\tZöe\n".encode())

    def test_dialguard_list_names_the_list_for_every_subcommand(self):
        self.scratch.file("node/calls.dat", ANN)
        env = dict(UTF8, DIALGUARD_LIST=os.path.join(self.folder, "node/calls.dat"))
        self.assertEqual(self.dialguard("check", "-q", "5550101234", env=env)[0], 0)
        self.assertEqual(self.dialguard("add", "5550109876", "Bo Tran", "Kite", env=env)[0], 0)
        self.assertEqual(self.scratch.bytes_of("node/calls.dat"), ANN + record_bytes("5550109876", "Bo Tran", "Kite"))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "DGLIST.DAT")))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
