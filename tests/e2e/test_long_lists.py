"""End-to-end tests of the scans on a list longer than the reader's 1 MiB
block: records of every shape (quoted, with commas, lone line ends, leading
blanks) placed before, across and after block boundaries, found by the real
binary on the command line and in the full-screen Check and Find, and an
export that gives every record. The same again on a list large enough to
be scanned on every core in chunks (from 16 MiB), its odd records among
the chunks.

Run: python3 tests/e2e/test_long_lists.py path/to/dialguard
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, main_screen_shown, record_bytes, run, Scratch  # noqa: E402

BINARY = None
BLOCK = 1 << 20


def plain(i):
    return (f"{6000000000 + i}", f"Caller {i}", f"Handle{i % 97}")


# Records that are not plain text, as stored bytes, with the fields they read back as.
ODD_RECORDS = [
    (b"5550101234\r\n\"Lee, Ann\"\r\nQuill\r\n", ("5550101234", "Lee, Ann", "Quill")),
    (b" 555-010-1234\r\nBo Tran\r\n\"Kite, the\"\r\n", ("555-010-1234", "Bo Tran", "Kite, the")),
    (b"5550101234\nCy Dahl\rOwl\r\n\n", ("5550101234", "Cy Dahl", "Owl")),
    (b"5550101234\r\nDee Marsh\r\nSparrow\r\n", ("5550101234", "Dee Marsh", "Sparrow")),
]


def long_list(blocks=2.5):
    """About blocks MiB: the odd records at the start, across the first
    block boundary, near the end and (in a longer list) half-way, plain ones
    between. Returns the bytes and every record as it reads back, in order."""
    data, records = bytearray(), []
    counter = iter(range(10 ** 6))

    def add(stored, fields):
        data.extend(stored)
        records.append(fields)

    def plain_until(size):
        while len(data) < size:
            fields = plain(next(counter))
            add(record_bytes(*fields), fields)

    add(*ODD_RECORDS[0])
    plain_until(BLOCK - 20)  # the next record lies across the boundary
    add(*ODD_RECORDS[1])
    add(*ODD_RECORDS[2])
    if blocks > 4:
        plain_until(blocks / 2 * BLOCK)
        add(*ODD_RECORDS[0])
    plain_until((blocks - 0.1) * BLOCK)
    add(*ODD_RECORDS[3])
    plain_until(blocks * BLOCK)
    return bytes(data), records


def tsv(record):
    return ("\t".join(record) + "\n").encode()


class LongListTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data, cls.records = long_list()


class CommandLine(LongListTestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.list_path = self.scratch.file("DGLIST.DAT", self.data)

    def dialguard(self, *args):
        return run(BINARY, ["--list", self.list_path] + list(args), self.scratch.path)

    def test_check_finds_every_record_of_the_number_in_file_order(self):
        status, out, err = self.dialguard("check", "5550101234")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, b"".join(tsv(r) for r in self.records if r[0] == "5550101234"))

    def test_check_digits_also_finds_the_number_written_with_punctuation(self):
        status, out, _ = self.dialguard("check", "--digits", "(555) 010-1234")
        self.assertEqual(status, 0)
        self.assertEqual(out, b"".join(tsv(r) for r in self.records if r[0].replace("-", "") == "5550101234"))

    def test_check_of_a_plain_record_past_the_first_block_and_of_an_absent_number(self):
        last_plain = [r for r in self.records if r[1].startswith("Caller")][-1]
        self.assertEqual(self.dialguard("check", last_plain[0])[:2], (0, tsv(last_plain)))
        self.assertEqual(self.dialguard("check", "1000000000")[:2], (1, b""))

    def test_export_gives_every_record_once_in_order(self):
        status, out, _ = self.dialguard("export", "--format", "tsv")
        self.assertEqual(status, 0)
        self.assertEqual(out, b"number\treal_name\thandle\n" + b"".join(tsv(r) for r in self.records))

    def test_dupes_finds_the_number_held_three_times(self):
        status, out, _ = self.dialguard("dupes")
        self.assertEqual(status, 1)
        self.assertEqual(out, b"".join(tsv(r) for r in self.records if r[0] == "5550101234"))


class LargeListTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data, cls.records = long_list(20)


class LargeCommandLine(LargeListTestCase, CommandLine):
    pass


class FullScreen(LongListTestCase, DialogueTestCase):
    def started(self):
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(self.data)
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def shown_in_turn(self, session, field_row):
        """The real names shown by continuing at every match, to the end
        (the names here differ from one match to the next)."""
        shown = []
        while True:
            previous = shown[-1] if shown else None
            screen = session.wait_for(lambda s: "End of Search." in s.flat_text() or (
                s.row_text(24).strip() == "[C]ontinue search   [Q]uit search" and
                s.row_trimmed(field_row)[len("Real Name: "):] not in ("", previous)))
            if "End of Search." in screen.flat_text():
                return shown
            shown.append(screen.row_trimmed(field_row)[len("Real Name: "):])
            session.type("c")

    def test_check_shows_each_record_of_the_number_across_the_blocks(self):
        session = self.started()
        self.command(session, ".c", lambda s: s.row_trimmed(7) == "Number: ##########")
        session.type("5550101234")
        session.enter()
        self.assertEqual(self.shown_in_turn(session, 11), [r[1] for r in self.records if r[0] == "5550101234"])

    def test_find_by_text_shows_the_records_whose_name_holds_it(self):
        session = self.started()
        self.command(session, ".f", lambda s: s.row_trimmed(7).startswith("Find:"))
        session.type("DAHL")
        session.enter()
        self.assertEqual(self.shown_in_turn(session, 12), ["Cy Dahl"])


class LargeFullScreen(LargeListTestCase, FullScreen):
    pass


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_long_lists.py path/to/dialguard")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
