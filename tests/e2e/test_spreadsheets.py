"""End-to-end tests of the spreadsheet round trips with the real binary and
the real spreadsheet program (LibreOffice, headless): an xlsx export saved
as CSV by LibreOffice imports back to the same list bytes; a
--spreadsheet-safe CSV opened in LibreOffice holds no formula and comes back
whole; a Synchronet user base imports; bad rows go to the rejects file.

Run: python3 tests/e2e/test_spreadsheets.py path/to/dialguard
"""

import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import record_bytes, Scratch  # noqa: E402

BINARY = None
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
UTF8 = {"LC_ALL": "C.UTF-8"}
# LibreOffice's CSV filter: comma, double quote, UTF-8 (76), from line 1.
CSV_FILTER = "44,34,76,1"


def raw_record(number, real_name, handle):
    return number + b"\r\n" + real_name + b"\r\n" + handle + b"\r\n"


def stored(text):
    """A text as the list stores it: quoted where the reading rules need it."""
    return b'"' + text + b'"' if text[:1] in (b" ", b'"') or b"," in text else text


def tricky_list():
    """Records a spreadsheet would change if it could: leading zeros, formula
    starts, accents, quotes, commas, blanks, and every byte a field holds."""
    records = [
        raw_record(b"0070101234", b"=HYPERLINK(\"http://x\")", b"007Bond"),
        raw_record(b"5550109876", stored(b" Zo\x89 Lee, Jr "), b"+1 @me"),
        raw_record(b"5550109877", b'say "Ace" now', b'x"'),
        raw_record(b"5550100000", b"", b"-x"),
        raw_record(b"+555010000", b"@SUM(A1:A2)", b"'=x"),
        raw_record(b"1.5E+10   ", b"TRUE", b"00:01"),
        raw_record(b"5550100001", b"Se\xa4or P\x82rez", b"\xc9Box\xbb"),
    ]
    for byte in range(256):
        if byte in (0x0A, 0x0D, 0x1A):
            continue  # a field of the list cannot hold these
        b = bytes([byte])
        records.append(raw_record(b"555%07d" % byte, stored(b"x" + b + b"y" + b),
                                  stored(b + b"h" + b) if b != b'"' else b"h" + b))
    return b"".join(records)


class SpreadsheetTestCase(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.folder = self.scratch.path
        self.assertIsNotNone(shutil.which("soffice"), "LibreOffice (soffice) is needed: scripts/setup.sh --test")

    def dialguard(self, *args, stdin=None):
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        environment.update(UTF8)
        done = subprocess.run([BINARY] + list(args), cwd=self.folder, input=stdin, capture_output=True,
                              timeout=60, env=environment)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")

    def soffice(self, *args):
        """LibreOffice with a profile of its own in the scratch folder."""
        profile = "file://" + os.path.join(self.folder, "office-profile")
        done = subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless"] + list(args),
                              cwd=self.folder, capture_output=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)

    def sheet_xml(self, name):
        with zipfile.ZipFile(os.path.join(self.folder, name)) as book:
            return book.read("xl/worksheets/sheet1.xml").decode("utf-8")


class XlsxRoundTrip(SpreadsheetTestCase):
    def test_a_csv_that_libreoffice_saves_from_the_xlsx_export_imports_to_the_same_bytes(self):
        original = tricky_list()
        self.scratch.file("DGLIST.DAT", original)
        status, out, err = self.dialguard("export", "--format", "xlsx", "-o", "list.xlsx")
        self.assertEqual((status, out, err), (0, b"", ""))
        sheet = self.sheet_xml("list.xlsx")
        self.assertNotIn("<f>", sheet)  # no cell is a formula
        self.assertNotIn('t="n"', sheet)  # nor a number
        self.soffice("--convert-to", "csv:Text - txt - csv (StarCalc):" + CSV_FILTER, "--outdir", "saved",
                     "list.xlsx")
        saved = self.scratch.bytes_of("saved/list.csv")
        self.assertIn(b"0070101234", saved)
        self.scratch.file("copy.dat", b"")
        status, _, err = self.dialguard("--list", "copy.dat", "import", "saved/list.csv")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.scratch.bytes_of("copy.dat"), original)
        # A sheet already there is replaced whole; no scratch file stays behind.
        status, _, err = self.dialguard("export", "--format", "xlsx", "-o", "list.xlsx")
        self.assertEqual(status, 0, err)
        # (copy.lck: the lock file of the list imported into.)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["DGLIST.DAT", "copy.dat", "copy.lck", "list.xlsx", "office-profile", "saved"])

    def test_an_export_to_a_folder_that_is_not_there_fails_with_the_path(self):
        self.scratch.file("DGLIST.DAT", record_bytes("5550101234", "Ann Lee", "Quill"))
        status, _, err = self.dialguard("export", "--format", "xlsx", "-o", "gone/list.xlsx")
        self.assertEqual(status, 2)
        self.assertIn("gone/list.xlsx", err)


class SafeCsv(SpreadsheetTestCase):
    def test_a_spreadsheet_safe_csv_opens_without_formulas_and_comes_back_whole(self):
        original = tricky_list()
        self.scratch.file("DGLIST.DAT", original)
        status, safe, err = self.dialguard("export", "--spreadsheet-safe")
        self.assertEqual(status, 0, err)
        self.assertIn(b"0070101234,\"'=HYPERLINK(", safe)
        self.scratch.file("safe.csv", safe)
        # Opened with every column as Text (the CSV advice), saved as a sheet and as CSV again.
        self.soffice("--infilter=CSV:" + CSV_FILTER + ",1/2/2/2/3/2", "--convert-to", "xlsx", "--outdir", "book",
                     "safe.csv")
        self.assertNotIn("<f>", self.sheet_xml("book/safe.xlsx"))
        self.soffice("--convert-to", "csv:Text - txt - csv (StarCalc):" + CSV_FILTER, "--outdir", "saved",
                     "book/safe.xlsx")
        self.scratch.file("copy.dat", b"")
        status, _, err = self.dialguard("--list", "copy.dat", "import", "--spreadsheet-safe", "saved/safe.csv")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.scratch.bytes_of("copy.dat"), original)
        # The plain export stays byte for byte what it was.
        status, plain, _ = self.dialguard("export")
        self.assertNotEqual(plain, safe)
        self.assertIn(b"0070101234,\"=HYPERLINK(\"\"http://x\"\")\",007Bond\r\n", plain)


class UserBase(SpreadsheetTestCase):
    def test_a_synchronet_user_base_imports_its_active_users(self):
        with open(os.path.join(FIXTURES, "user.tab"), "rb") as users:
            self.scratch.file("user.tab", users.read())
        self.scratch.file("DGLIST.DAT", b"")
        status, _, err = self.dialguard("import", "--from", "sbbs-users", "user.tab")
        self.assertEqual(status, 2)
        self.assertIn("user.tab: user 5: the phone has 7 digits, not 10\n", err)
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), b"")
        status, _, err = self.dialguard("import", "--from", "sbbs-users", "--skip-bad", "--rejects", "bad.csv",
                                        "user.tab")
        self.assertEqual(status, 1, err)
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"),
                         raw_record(b"5550101234", b"Dana Sysop", b"Sysop") +
                         raw_record(b"5550109876", b"Quill", b"Quill") +
                         raw_record(b"5550100006", b"Zo\x89 Park", b"Zo\x89"))
        # The rejected user, mended in the rejects file, imports from it.
        rejects = self.scratch.bytes_of("bad.csv").replace(b"555-0100", b"555-010-0100")
        self.scratch.file("bad.csv", rejects)
        status, _, err = self.dialguard("import", "--digits", "bad.csv")
        self.assertEqual(status, 0, err)
        self.assertTrue(self.scratch.bytes_of("DGLIST.DAT").endswith(raw_record(b"5550100100", b"Bo Tran", b"Kite")))


class BadRows(SpreadsheetTestCase):
    def test_skip_bad_imports_the_rest_and_quiet_prints_only_the_errors(self):
        self.scratch.file("DGLIST.DAT", record_bytes("5550101234", "Ann Lee", "Quill"))
        self.scratch.file("in.csv", "number,real_name,handle\r\n5550101234,Ann Lee,Quill\r\n"
                          "5550109876,Bo Tran,Kite\r\n555010,Cy,Moth\r\n".encode())
        status, out, err = self.dialguard("import", "-q", "--skip-bad", "--rejects", "bad.csv", "in.csv")
        self.assertEqual((status, out), (1, b""))
        self.assertEqual(err, "dialguard: in.csv: line 4, column 1: the number must be 10 characters, not 6\n")
        self.assertEqual(self.scratch.bytes_of("bad.csv"),
                         b"problem,number,real_name,handle\r\n"
                         b"\"line 4, column 1: the number must be 10 characters, not 6\",555010,Cy,Moth\r\n")

    def test_a_windows_file_gets_the_cp1252_hint_and_imports_with_it_and_transliterate(self):
        self.scratch.file("DGLIST.DAT", b"")
        # Saved by a Windows program: 'é' 0xE9, the curly apostrophe 0x92.
        self.scratch.file("in.csv", b"number,real_name,handle\r\n5550109876,Jos\xe9 O\x92Neil,Kite\r\n")
        status, _, err = self.dialguard("import", "in.csv")
        self.assertEqual(status, 2)
        self.assertIn("in.csv: not UTF-8 text; it reads as Windows-1252, likely what saved it: --encoding cp1252\n",
                      err)
        status, _, err = self.dialguard("import", "--encoding", "cp1252", "in.csv")
        self.assertEqual(status, 2)
        self.assertIn("line 2, column 2: the real name holds '\u2019' (U+2019), which code page 437 does not have",
                      err)
        status, _, err = self.dialguard("import", "--encoding", "cp1252", "--transliterate", "in.csv")
        self.assertEqual(status, 0, err)
        self.assertIn("line 2: the real name is stored as 'Jos\u00e9 O'Neil' ('\u2019' (U+2019) as \"'\")", err)
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), raw_record(b"5550109876", b"Jos\x82 O'Neil", b"Kite"))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
