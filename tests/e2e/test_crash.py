"""Writers killed with SIGKILL at every call they make on the list (strace
fault injection) and at random moments, on a whole list and on one that an
old writer left ending inside a record, with a stale DGLIST.DAT.tmp of an
older version's beside it: afterwards the list holds only whole records
(nothing was torn), the next add succeeds, and check finds every record
reported stored. For the command line's add, add --force, import and
import --force, remove, edit, ban and unban, a large import at each of its
writes, and the full-screen Add in tmux.

bench/crash_kills.py runs the same for a thousand kills or more.

Run: python3 tests/e2e/test_crash.py path/to/dialguard
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kill_harness  # noqa: E402

BINARY = None


@unittest.skipUnless(kill_harness.strace_available(), "strace is not installed (./test installs it)")
class KilledAtEveryCall(unittest.TestCase):
    def check_writer(self, writer):
        for torn in (False, True):
            with self.subTest(torn=torn):
                kills, jams = kill_harness.every_call_kills(BINARY, writer, torn)
                self.assertGreater(kills, 10, "the dry run found too few calls to kill at")
                self.assertEqual(jams, [])

    def test_add(self):
        self.check_writer(kill_harness.WRITERS[0])

    def test_add_force(self):
        self.check_writer(kill_harness.WRITERS[1])

    def test_import(self):
        self.check_writer(kill_harness.WRITERS[2])

    def test_import_force(self):
        self.check_writer(kill_harness.WRITERS[3])

    def test_rewriters(self):
        for writer in kill_harness.REWRITERS:
            with self.subTest(writer=writer.name):
                self.check_writer(writer)

    def test_a_large_import_at_each_call(self):
        kills, jams = kill_harness.every_call_kills_large_import(BINARY)
        self.assertGreater(kills, 20, "the dry run found too few calls to kill at")
        self.assertEqual(jams, [])

    def test_full_screen_add(self):
        for torn in (False, True):
            with self.subTest(torn=torn):
                kills, jams = kill_harness.full_screen_every_call_kills(BINARY, torn)
                self.assertGreater(kills, 5)
                self.assertEqual(jams, [])


class KilledAtRandom(unittest.TestCase):
    def test_every_command_line_writer(self):
        for seed, writer in enumerate(kill_harness.WRITERS + kill_harness.REWRITERS):
            with self.subTest(writer=writer.name):
                _, jams = kill_harness.random_kills(BINARY, writer, 40, seed)
                self.assertEqual(jams, [])

    def test_full_screen_add(self):
        _, jams = kill_harness.full_screen_random_kills(BINARY, 6, seed=7)
        self.assertEqual(jams, [])


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
