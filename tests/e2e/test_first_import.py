"""End-to-end tests of a new sysop's first import with the real binary, as
they meet it from the README: no list yet, a user base with punctuated
numbers and bad rows, European spreadsheets' ';' files (Windows-1252, and
UTF-8 with a byte order mark), a dry run then the real run, the rejects
file mended and imported, and a CSV file named as the list by mistake.
Run with no locale set, as a BBS event runs.

Run: python3 tests/e2e/test_first_import.py path/to/dialguard
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import record_bytes, Scratch  # noqa: E402

BINARY = None

SYSOP = record_bytes("5550101234", "Dana Sysop", "Sysop")

# A BBS's own export: UTF-8, a quoted line end, extra columns, numbers in
# several punctuation styles, one number too short and one too long.
BBS_EXPORT = (
    "number,real_name,handle,level,notes\r\n"
    "(555) 010-9876,Bo Tran,Kite,10,\"called twice,\r\nlate\"\r\n"
    "555.010.0001,Jos\u00e9 Ruiz,jr,20,\r\n"
    "555-010-0002,Zo\u00eb Park,Z,20,\r\n"
    "555-0100,Cy Short,cy,5,\r\n"
    "+1 555 010 0003,Di Long,dl,5,\r\n"
    "5550100004,,Owl,5,no real name\r\n"
).encode("utf-8")


class FirstImport(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.folder = self.scratch.path

    def dialguard(self, *args):
        """The real binary with no locale and no DIALGUARD_ setting."""
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        done = subprocess.run([BINARY] + list(args), cwd=self.folder, capture_output=True, timeout=60,
                              env=environment)
        return done.returncode, done.stdout, done.stderr.decode("utf-8")

    def listed(self):
        return sorted(os.listdir(self.folder))

    def test_the_first_tries_end_in_one_import_after_init(self):
        self.scratch.file("users.csv", BBS_EXPORT)
        # No list yet: said before a row is read, with the command that starts one.
        status, _, err = self.dialguard("import", "--skip-bad", "--rejects", "bad.csv", "users.csv")
        self.assertEqual(status, 2)
        self.assertEqual(err, "dialguard: DGLIST.DAT: there is no phone list here yet; nothing was imported "
                              "(start one with 'dialguard init NUMBER --real-name NAME --handle HANDLE', "
                              "the sysop's own record, or import --create)\n")
        self.assertEqual(self.listed(), ["users.csv"])  # no rejects file, no list
        self.assertEqual(self.dialguard("init", "5550101234", "--real-name", "Dana Sysop", "--handle", "Sysop"),
                         (0, b"", ""))
        # Every bad row named, and what stores the punctuated numbers.
        status, _, err = self.dialguard("import", "--dry-run", "users.csv")
        self.assertEqual(status, 2)
        self.assertIn("users.csv: line 2, column 1: the number must be 10 characters, not 14\n", err)
        self.assertIn("users.csv: 3 bad rows' numbers have 10 digits once the punctuation is dropped: "
                      "--digits stores the digits alone\n", err)
        # The dry run says what the real run will do; the real run then does it.
        status, _, err = self.dialguard("import", "--digits", "--skip-bad", "--rejects", "bad.csv", "--dry-run",
                                        "users.csv")
        self.assertEqual(status, 1, err)
        self.assertIn("import --dry-run: 4 would be added, 0 skipped, 2 bad (would be in bad.csv)\n", err)
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), SYSOP)
        status, _, err = self.dialguard("import", "--digits", "--skip-bad", "--rejects", "bad.csv", "users.csv")
        self.assertEqual(status, 1, err)
        self.assertTrue(err.endswith("dialguard: import: 4 added, 0 skipped, 2 bad (in bad.csv)\n"), err)
        # 'é' and 'ë' in the list's code page 437 (0x82, 0x89), from UTF-8 read with no locale.
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"),
                         SYSOP + record_bytes("5550109876", "Bo Tran", "Kite")
                         + b"5550100001\r\nJos\x82 Ruiz\r\njr\r\n" + b"5550100002\r\nZo\x89 Park\r\nZ\r\n"
                         + record_bytes("5550100004", "", "Owl"))
        # The rejects file mended (a digit added, one taken off) imports whole.
        rejects = self.scratch.bytes_of("bad.csv").decode("utf-8")
        self.assertEqual(rejects.splitlines()[0], "problem,number,real_name,handle,level,notes")
        mended = rejects.replace("555-0100,", "555-010-0100,").replace("+1 555 010 0003", "555 010 0003")
        self.scratch.file("bad.csv", mended.encode("utf-8"))
        status, _, err = self.dialguard("import", "--digits", "bad.csv")
        self.assertEqual((status, err), (0, "dialguard: import: 2 added, 0 skipped\n"))
        self.assertEqual(self.dialguard("check", "5550100100")[:2], (0, b"5550100100\tCy Short\tcy\n"))

    def test_a_european_spreadsheets_semicolon_files_import(self):
        self.scratch.file("DGLIST.DAT", SYSOP)
        # Excel in a European locale: Windows-1252, ';' between fields.
        self.scratch.file("excel.csv", "Telefon;Name;Alias\r\n555 010 9876;J\u00e9r\u00f4me Dupont;jd\r\n"
                                       "(555) 010-9877;\u00c5sa \u00d6berg;\u00e5sa\r\n".encode("cp1252"))
        # The same names, UTF-8 with a byte order mark.
        self.scratch.file("utf8.csv", "\ufeffTelefon;Name;Alias\r\n555-010-0001;Zo\u00eb Park;Z\r\n"
                                      .encode("utf-8"))
        # The header's own separator is used: the message names the column, not 'Telefon;Name;Alias'.
        status, _, err = self.dialguard("import", "excel.csv")
        self.assertEqual(status, 2)
        self.assertEqual(err, "dialguard: excel.csv: line 1: the header row has no column named 'number' "
                              "(--columns number=NAME names another; --no-header reads a file without one); "
                              "nothing was imported\n")
        columns = "number=Telefon,real_name=Name,handle=Alias"
        status, _, err = self.dialguard("import", "--encoding", "cp1252", "--columns", columns, "--digits",
                                        "excel.csv")
        self.assertEqual((status, err), (0, "dialguard: import: 2 added, 0 skipped\n"))
        status, _, err = self.dialguard("import", "--columns", columns, "--digits", "utf8.csv")
        self.assertEqual((status, err), (0, "dialguard: import: 1 added, 0 skipped\n"))
        # In the list's code page 437: e-acute 0x82, o-circumflex 0x93, A-ring 0x8F, O-umlaut 0x99.
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"),
                         SYSOP + b"5550109876\r\nJ\x82r\x93me Dupont\r\njd\r\n"
                         + b"5550109877\r\n\x8fsa \x99berg\r\n\x86sa\r\n"
                         + b"5550100001\r\nZo\x89 Park\r\nZ\r\n")
        # Once found, the separator is also what an explicit --separator gives.
        self.scratch.file("DGLIST.DAT", SYSOP)
        status, _, err = self.dialguard("import", "--separator", ";", "--columns", columns, "--digits", "utf8.csv")
        self.assertEqual((status, err), (0, "dialguard: import: 1 added, 0 skipped\n"))

    def test_a_windows_files_rejects_are_utf8_and_keep_its_separator(self):
        self.scratch.file("DGLIST.DAT", SYSOP)
        self.scratch.file("excel.csv", "Telefon;Name;Alias\r\n555 010 9876;J\u00e9r\u00f4me;jd\r\n"
                                       "555 0100;\u00c5sa \u00d6berg;\u00e5sa\r\n".encode("cp1252"))
        status, _, err = self.dialguard("import", "--encoding", "cp1252", "--columns",
                                        "number=Telefon,real_name=Name,handle=Alias", "--digits", "--skip-bad",
                                        "--rejects", "bad.csv", "excel.csv")
        self.assertEqual(status, 1, err)
        self.assertEqual(self.scratch.bytes_of("bad.csv").decode("utf-8"),
                         "problem;Telefon;Name;Alias\r\n"
                         "\"line 3, column 1: the number has 7 digits, not 10\";555 0100;\u00c5sa \u00d6berg;"
                         "\u00e5sa\r\n")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), SYSOP + b"5550109876\r\nJ\x82r\x93me\r\njd\r\n")

    def test_a_csv_file_named_as_the_list_is_read_but_never_written(self):
        export = b"number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n"
        self.scratch.file("users.csv", export)
        for args in (["check", "5550109876"], ["find", "Bo"], ["export"], ["dupes"]):
            self.dialguard("--list", "users.csv", *args)
            self.dialguard(args[0], "--list", "users.csv", *args[1:])  # the option after the command too
        self.assertEqual(self.scratch.bytes_of("users.csv"), export)
        self.assertEqual(self.listed(), ["users.csv"])  # no lock file made beside it by a reader
        # A writer refuses it, naming what it found.
        status, _, err = self.dialguard("add", "--list", "users.csv", "5551117777", "A", "B")
        self.assertEqual(status, 2)
        self.assertIn("users.csv: not a phone list: record 1's number line is 'number,real_name,handle' (10 characters expected)", err)
        self.assertEqual(self.scratch.bytes_of("users.csv"), export)

    def test_a_leading_blank_survives_export_and_import(self):
        self.scratch.file("DGLIST.DAT", SYSOP + record_bytes("5550109876", '" Bo Tran"', '"  Kite"'))
        status, exported, _ = self.dialguard("export")
        self.assertEqual(status, 0)
        self.assertIn(b'5550109876," Bo Tran","  Kite"\r\n', exported)
        # Quoted as export writes it, or bare as a spreadsheet may save it.
        for csv in (exported, exported.replace(b'" Bo Tran","  Kite"', b" Bo Tran,  Kite")):
            self.scratch.file("DGLIST.DAT", SYSOP)
            self.scratch.file("back.csv", csv)
            status, _, err = self.dialguard("import", "back.csv")
            self.assertEqual(status, 1, err)  # the sysop's own record is on the list already
            self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"),
                             SYSOP + record_bytes("5550109876", '" Bo Tran"', '"  Kite"'))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
