"""End-to-end tests of the everyday verbs and the BBS new-user event with
the real binary: drop files as BBSes write them handed to check, add and
remove; a new-user script of the kind docs/bbs.md gives; init replacing a
list while other processes read it; find; picking among records of one
number; and a change log that a UTF-8 terminal can read.

Run: python3 tests/e2e/test_cli_events.py path/to/dialguard
"""

import os
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import read_records, record_bytes, run, Scratch  # noqa: E402

BINARY = None
ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BO = record_bytes("555-010-9876", "Bo Tran", "Kite")


def door_sys(home_phone, data_phone="", real_name="Di Shaw", alias="Wren", line_end="\r\n"):
    """A 52-line DOOR.SYS as a BBS writes it for a caller."""
    lines = [""] * 52
    lines[0], lines[3], lines[9] = "COM0:", "2", real_name
    lines[11], lines[12], lines[13] = home_phone, data_phone, "S3CR3T-PASS"
    lines[18], lines[20], lines[35] = "60", "25", alias
    return (line_end.join(lines) + line_end).encode("cp437")


# The WWIV-style event script: the BBS ignores its status, so it records
# new callers and writes the others down for the sysop.
NEW_USER_SCRIPT = r"""#!/bin/sh
dg="dialguard --list $LIST"
$dg check -q --drop-file "$1"
case $? in
  1) $dg add --drop-file "$1" ;;
  0|3) echo "known or banned caller: $($dg check --drop-file "$1" 2>&1)" >> "$NOTES" ;;
  *) echo "dialguard failed" >> "$NOTES" ;;
esac
"""


class CliTestCase(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.folder = self.scratch.path

    def dialguard(self, *args, env=None):
        done = subprocess.run([BINARY] + list(args), cwd=self.folder, capture_output=True, timeout=60,
                              env=dict(os.environ, **(env or {})))
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


class NewUserEvent(CliTestCase):
    def event(self, drop_file):
        script = self.scratch.file("bbs/newuser.sh", NEW_USER_SCRIPT.encode())
        os.chmod(script, 0o755)
        env = dict(os.environ, LIST=self.scratch.file("data/DGLIST.DAT"), NOTES=self.scratch.file("data/notes.txt"),
                   PATH=os.path.dirname(BINARY) + os.pathsep + os.environ["PATH"])
        done = subprocess.run([script, drop_file], cwd=self.folder, env=env, capture_output=True, timeout=60)
        return done.returncode

    def test_new_caller_is_recorded_and_a_second_signup_is_noted_never_the_password(self):
        self.scratch.file("data/DGLIST.DAT", ANN)
        # A BBS on Linux writes the file in lower case; the event names it as the docs do.
        self.scratch.file("node1/door.sys", door_sys("555-010-4567"))
        self.event(os.path.join(self.folder, "node1/DOOR.SYS"))
        self.assertEqual(self.scratch.bytes_of("data/DGLIST.DAT"), ANN + record_bytes("5550104567", "Di Shaw", "Wren"))
        # The same caller under another name, LF line ends, the number on line 13.
        self.scratch.file("node2/DOOR.SYS", door_sys("", "(555) 010-4567", "D. Shaw", "Jay", "\n"))
        self.event(os.path.join(self.folder, "node2/DOOR.SYS"))
        self.assertEqual(len(read_records(self.scratch.bytes_of("data/DGLIST.DAT"))), 2)
        notes = self.scratch.bytes_of("data/notes.txt").decode()
        self.assertEqual(notes, "known or banned caller: 5550104567\tDi Shaw\tWren\n")
        self.assertNotIn("S3CR3T", notes)

    def test_drop_file_without_a_phone_is_status_2_naming_file_and_line(self):
        self.scratch.file("DGLIST.DAT", ANN)
        self.scratch.file("DOOR.SYS", door_sys("123-456-7890", "123-456-7890"))
        for command in ("check", "add", "remove"):
            status, out, err = self.dialguard(command, "--drop-file", "DOOR.SYS")
            self.assertEqual((status, out), (2, ""), command)
            self.assertEqual(err, f"dialguard: {command}: DOOR.SYS: no phone number on line 12 or 13\n")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN)

    def test_xtrn_dat_caller_is_checked_and_removed_on_digits(self):
        self.scratch.file("DGLIST.DAT", ANN + BO)
        xtrn = "\n".join(["Bo Tran", "Our Board"] + [""] * 15 + ["555.010.9876", ""]) + "\n"
        self.scratch.file("node3/XTRN.DAT", xtrn.encode())
        self.assertEqual(self.dialguard("check", "--drop-file", "node3/xtrn.dat"),
                         (0, "555-010-9876\tBo Tran\tKite\n", ""))
        self.assertEqual(self.dialguard("remove", "--drop-file", "node3/XTRN.DAT")[0], 0)
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN)


class NotAPhoneList(CliTestCase):
    def test_a_csv_named_as_the_list_is_refused_by_every_appender_and_left_as_it_was(self):
        csv = b"number,real_name,handle\r\n5551117777,A,B\r\n"
        users = self.scratch.file("bbs_export.csv", csv)
        self.scratch.file("rows.csv", b"number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n")
        refusal = ("dialguard: bbs_export.csv: not a phone list: record 1's number line is 'number,real_name,handle' "
                   "(10 characters expected); --any-file writes to it anyway\n")
        runs = [
            (["--list", "bbs_export.csv", "add", "5550109876", "Bo Tran", "Kite"], {}),
            (["add", "--force", "5550109876", "Bo Tran", "Kite"], {"DIALGUARD_LIST": users}),
            (["--list", "bbs_export.csv", "import", "rows.csv"], {}),
        ]
        for arguments, env in runs:
            with self.subTest(arguments=arguments):
                status, _, err = self.dialguard(*arguments, env=env)
                self.assertEqual(status, 2, err)
                self.assertTrue(err.replace(users, "bbs_export.csv").startswith(refusal), err)
                self.assertEqual(self.scratch.bytes_of("bbs_export.csv"), csv)
        status, _, err = self.dialguard("--list", "bbs_export.csv", "add", "--any-file", "5550109876", "Bo Tran",
                                        "Kite")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(self.scratch.bytes_of("bbs_export.csv"), csv + record_bytes("5550109876", "Bo Tran", "Kite"))


class Init(CliTestCase):
    INIT = ("init", "--real-name", "Sam Sysop", "--handle", "Root", "5550100000")

    def test_init_refuses_an_existing_list_and_with_force_keeps_it_in_the_backup(self):
        self.scratch.file("DGLIST.DAT", ANN + BO)
        status, _, err = self.dialguard(*self.INIT)
        self.assertEqual(status, 1)
        self.assertIn("DGLIST.DAT exists; nothing was changed", err)
        self.assertEqual(self.dialguard("init", "--force", *self.INIT[1:]), (0, "", ""))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), record_bytes("5550100000", "Sam Sysop", "Root"))
        self.assertEqual(self.scratch.bytes_of("DGLIST.BAK"), ANN + BO)
        # No temporary file is left behind (the lock file stays, as every writer leaves it).
        self.assertEqual(sorted(os.listdir(self.folder)), ["DGLIST.BAK", "DGLIST.DAT", "DGLIST.LCK"])

    def test_readers_on_other_nodes_never_find_the_list_missing(self):
        self.scratch.file("DGLIST.DAT", ANN * 2000)
        failures = []
        reads = []
        stop = threading.Event()

        def reader():
            while not stop.is_set():
                status, _, err = run(BINARY, ["check", "-q", "5550100000"], self.folder)
                reads.append(status)
                if status not in (0, 1):
                    failures.append(err)

        readers = [threading.Thread(target=reader) for _ in range(3)]
        for thread in readers:
            thread.start()
        try:
            # Until the readers have met the list many times over.
            while len(reads) < 300:
                status, _, err = self.dialguard("init", "--force", *self.INIT[1:])
                self.assertEqual(status, 0, err)
                # Put the long list back as init puts its own: whole, in one rename.
                os.replace(self.scratch.file("list.new", ANN * 2000), self.scratch.file("DGLIST.DAT"))
        finally:
            stop.set()
            for thread in readers:
                thread.join()
        self.assertEqual(failures, [])


class EverydayVerbs(CliTestCase):
    def test_find_and_picking_one_of_two_records_of_one_number(self):
        self.scratch.file("DGLIST.DAT", ANN + BO + record_bytes("5550101234", "Ann Two", "007Bond"))
        self.assertEqual(self.dialguard("find", "007b"), (0, "5550101234\tAnn Two\t007Bond\n", ""))
        self.assertEqual(self.dialguard("find", "010-98"), (0, "555-010-9876\tBo Tran\tKite\n", ""))
        self.assertEqual(self.dialguard("find", "nobody")[0], 1)
        self.assertEqual(self.dialguard("remove", "5550101234", "--handle", "007BOND"),
                         (0, "5550101234\tAnn Two\t007Bond\n", ""))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN + BO)

    def test_edit_to_a_number_on_the_list_is_refused_and_digits_are_stored(self):
        self.scratch.file("DGLIST.DAT", ANN + BO)
        status, out, err = self.dialguard("edit", "555-010-9876", "--number", "5550101234")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("5550101234 is already on the list (Ann Lee, Quill)", err)
        self.assertEqual(self.dialguard("edit", "--digits", "5550109876", "--number", "(555) 010-7777"),
                         (0, "5550107777\tBo Tran\tKite\n", ""))
        self.assertEqual(self.dialguard("add", "--digits", "555 010 2222", "Cy Ng", "Moth"), (0, "", ""))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN + record_bytes("5550107777", "Bo Tran", "Kite")
                         + record_bytes("5550102222", "Cy Ng", "Moth"))

    def test_change_log_reads_as_utf8_and_warnings_name_what_was_stored(self):
        self.scratch.file("DGLIST.DAT", b"")
        log = self.scratch.file("changes.log")
        status, _, err = self.dialguard("add", "5550103333", "José Ñúñez", '"Ace"', env={"DIALGUARD_LOG": log})
        self.assertEqual(status, 0)
        self.assertEqual(err, "dialguard: warning: the list cannot hold the handle exactly as given; stored the "
                              "handle as ''Ace''\n")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"),
                         "5550103333\r\nJosé Ñúñez\r\n'Ace'\r\n".encode("cp437"))
        line = self.scratch.bytes_of("changes.log").decode("utf-8")
        self.assertTrue(line.endswith("\tadd\t5550103333\tJosé Ñúñez\t'Ace'\n"), line)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_cli_events.py path/to/dialguard")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
