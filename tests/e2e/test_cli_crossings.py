"""End-to-end tests, with the real binary as a process, of where the
command line's features meet: import's duplicate check against numbers
as the list reads them back, and the like.

Run: python3 tests/e2e/test_cli_crossings.py path/to/dialguard
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cli_harness import Scratch, read_records, record_bytes  # noqa: E402

BINARY = None
UTF8 = {"LC_ALL": "C.UTF-8"}


class CrossingsTestCase(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.folder = self.scratch.path

    def dialguard(self, *args, stdin=None, env=None):
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        environment.update(UTF8)
        environment.update(env or {})
        done = subprocess.run([BINARY] + list(args), cwd=self.folder, input=stdin, capture_output=True,
                              timeout=60, env=environment)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


class ImportDuplicates(CrossingsTestCase):
    def test_a_number_typed_with_a_leading_quote_is_a_duplicate_of_itself(self):
        # add stores "555010123 as '555010123 and then finds it; import must too.
        self.scratch.file("DGLIST.DAT", b"")
        self.assertEqual(self.dialguard("add", '"555010123', "Ann Lee", "Quill")[0], 0)
        csv = b'number,real_name,handle\r\n"""555010123",Di Shaw,Wren\r\n"""555010999",Bo,Kite\r\n' \
              b'"""555010999",Bo Again,Kite\r\n'
        self.scratch.file("in.csv", csv)
        status, _, err = self.dialguard("import", "in.csv")
        self.assertEqual(status, 1, err)
        self.assertIn('line 2: "555010123 is already on the list; skipped', err)
        self.assertIn('line 4: "555010999 is earlier in this import; skipped', err)
        self.assertEqual(read_records(self.scratch.bytes_of("DGLIST.DAT")),
                         [(b"'555010123", b"Ann Lee", b"Quill"), (b"'555010999", b"Bo", b"Kite")])


class BansOutsideAscii(CrossingsTestCase):
    def test_a_refused_number_is_quoted_once_in_utf8(self):
        self.scratch.file("DGLIST.DAT", b"")
        self.assertEqual(self.dialguard("ban", "Zoë^", "no")[0], 0)
        self.assertEqual(self.scratch.bytes_of("DGBANS.DAT"), b"Zo\x89^\tno\r\n")
        message = "Zoë1234567 is banned by DGBANS.DAT line 1 (Zoë^): no"
        self.assertEqual(self.dialguard("check", "Zoë1234567"), (3, b"", f"dialguard: {message}\n"))
        status, _, err = self.dialguard("add", "Zoë1234567", "A", "B")
        self.assertEqual((status, err), (3, f"dialguard: {message}; add --force adds it anyway\n"))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), b"")


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
