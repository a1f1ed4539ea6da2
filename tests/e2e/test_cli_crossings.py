"""End-to-end tests, with the real binary as a process, of where the
command line's features meet: import's duplicate check against numbers
as the list reads them back, and the like.

Run: python3 tests/e2e/test_cli_crossings.py path/to/dialguard
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, hold_list_lock, holder_note, main_screen_shown, read_records, record_bytes, Scratch  # noqa: E402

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
    def test_a_row_split_by_a_comma_outside_quotes_is_refused_not_shifted(self):
        self.scratch.file("DGLIST.DAT", b"")
        self.scratch.file("in.csv", b"number,real_name,handle\r\n5550109876,Lee, Ann,Quill\r\n")
        self.assertEqual(self.dialguard("import", "in.csv"),
                         (2, b"", "dialguard: in.csv: line 2, column 4: the 4th field holds text, but the header "
                                  "names 3 columns (a comma outside double quotes?)\n"
                                  "dialguard: in.csv: 1 bad row; nothing was imported (--skip-bad --rejects FILE "
                                  "imports the others)\n"))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), b"")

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
        self.assertRegex(self.scratch.bytes_of("DGBANS.DAT"), rb"^Zo\x89\^\tt=\d{8}T\d{6}[+-]\d{4}\tr=no\r\n$")
        message = "Zoë1234567 is banned by DGBANS.DAT line 1 (Zoë^): no"
        self.assertEqual(self.dialguard("check", "Zoë1234567"), (3, b"", f"dialguard: {message}\n"))
        status, _, err = self.dialguard("add", "Zoë1234567", "A", "B")
        self.assertEqual((status, err), (3, f"dialguard: {message}; add --force adds it anyway\n"))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), b"")


class DryRuns(CrossingsTestCase):
    def test_a_dry_run_answers_as_the_run_would_and_changes_nothing(self):
        ann = record_bytes("5550101234", "Ann Lee", "Quill")
        csv = b"number,real_name,handle\r\n5550101234,Di,Wren\r\n5550105555,Cy,Owl\r\n"
        cases = [
            # (the list, the dry run's status and first message)
            (ann + b"5550101234\r\nBro", 1, "dialguard: DGLIST.DAT: 2 lines (15 bytes) of an unfinished record "
                                            "(from offset 28) would be moved to DGLIST.BAD"),
            (ann + b"\x1a" + ann, 2, "dialguard: DGLIST.DAT: Bad File Mode (error 54): a Ctrl-Z end mark at "
                                    "offset 28 has data after it, which no reader sees; nothing was added"),
        ]
        log = self.scratch.file("changes.log")
        for data, status, first_line in cases:
            with self.subTest(data=data):
                self.scratch.file("DGLIST.DAT", data)
                self.scratch.file("in.csv", csv)
                before = sorted(os.listdir(self.folder))
                done = self.dialguard("import", "--dry-run", "in.csv", env={"DIALGUARD_LOG": log})
                self.assertEqual((done[0], done[2].split("\n")[0]), (status, first_line), done[2])
                self.assertEqual(sorted(os.listdir(self.folder)), before, "no DGLIST.BAD, no log, no lock file")
                self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), data)
                real = self.dialguard("import", "in.csv")
                self.assertEqual(real[0], status, real[2])


class ChangeLog(CrossingsTestCase):
    def test_every_change_is_one_tsv_line_without_control_bytes(self):
        # A list edited by other means: ESC, BEL, DEL and NUL in the name.
        self.scratch.file("DGLIST.DAT", b"5550101234\r\nA\x1b]0;owned\x07\x7f\x00B\r\nQuill\r\n")
        log = self.scratch.file("changes.log")
        env = {"DIALGUARD_LOG": log, "DIALGUARD_NODE": "node\x1b[2J1"}
        for args in (["edit", "5550101234", "--handle", "Kite"], ["remove", "5550101234"],
                     ["add", "5550109876", "Bo", "Kite"], ["ban", "900^", "premium"], ["unban", "900^"]):
            self.assertEqual(self.dialguard(*args, env=env)[0], 0, args)
        lines = self.scratch.bytes_of("changes.log").split(b"\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual([line.split(b"\t")[3] for line in lines[:-1]], [b"edit", b"remove", b"add", b"ban", b"unban"])
        for line in lines[:-1]:
            self.assertEqual([b for b in line if b < 0x20 and b != 0x09 or b == 0x7f], [], line)
        removed = lines[1].split(b"\t")
        self.assertEqual(removed[1], b"node\\x1b[2J1")
        self.assertEqual(removed[3:], [b"remove", b"5550101234", b"A\\x1b]0;owned\\x07\\x7f\\x00B", b"Kite"])


class Rewrites(CrossingsTestCase):
    def test_a_list_and_ban_file_reached_by_symbolic_links_stay_linked(self):
        # One list for every node, each node's folder linking to it.
        shared = os.path.join(self.folder, "shared")
        os.mkdir(shared)
        self.scratch.file("shared/list.dat", record_bytes("5550101234", "Ann", "Quill") +
                          record_bytes("5550109876", "Bo", "Kite"))
        self.scratch.file("shared/bans.dat", b"9^\r\n")
        os.symlink("shared/list.dat", os.path.join(self.folder, "DGLIST.DAT"))
        os.symlink("shared/bans.dat", os.path.join(self.folder, "DGBANS.DAT"))
        for args in (["remove", "5550101234"], ["edit", "5550109876", "--handle", "Wren"], ["ban", "8^"],
                     ["unban", "9^"]):
            self.assertEqual(self.dialguard(*args)[0], 0, args)
        self.assertTrue(os.path.islink(os.path.join(self.folder, "DGLIST.DAT")))
        self.assertTrue(os.path.islink(os.path.join(self.folder, "DGBANS.DAT")))
        self.assertEqual(read_records(self.scratch.bytes_of("shared/list.dat")), [(b"5550109876", b"Bo", b"Wren")])
        self.assertRegex(self.scratch.bytes_of("shared/bans.dat"), rb"^8\^\tt=\d{8}T\d{6}[+-]\d{4}\r\n$")
        # Each with its lock file, beside the file the link leads to.
        self.assertEqual(sorted(os.listdir(shared)), ["bans.dat", "bans.lck", "list.dat", "list.lck"])


class JsonOutput(CrossingsTestCase):
    def test_json_has_no_byte_order_mark_and_every_line_reads(self):
        self.scratch.file("DGLIST.DAT", record_bytes("5550101234", "Ann", "Quill"))
        self.assertEqual(self.dialguard("export", "--bom", "--format", "json"),
                         (2, b"", "dialguard: export --bom is for CSV and TSV, not --format json\n"
                                  "Try 'dialguard --help'.\n"))
        status, out, _ = self.dialguard("export", "--format", "json")
        self.assertEqual(status, 0)
        self.assertEqual([json.loads(line) for line in out.decode("utf-8").splitlines()],
                         [{"number": "5550101234", "real_name": "Ann", "handle": "Quill"}])


class UsageMistakes(CrossingsTestCase):
    def test_the_help_below_its_synopsis_fits_eighty_columns(self):
        status, out, _ = self.dialguard("--help")
        self.assertEqual(status, 0)
        for line in out.decode("utf-8").split("\n\n", 1)[1].splitlines():
            self.assertLessEqual(len(line), 80, line)

    def test_an_empty_list_or_ban_path_is_a_usage_mistake(self):
        for args in (["--list=", "check", "5550101234"], ["--bans", "", "ban", "900^"]):
            with self.subTest(args=args):
                status, out, err = self.dialguard(*args)
                self.assertEqual((status, out), (2, b""))
                self.assertRegex(err, r"^dialguard: option --(list|bans) needs a path, not an empty one\n"
                                      r"Try 'dialguard --help'.\n$")
        self.assertEqual(os.listdir(self.folder), [])


    @unittest.skipUnless(os.geteuid() == 0, "only the super-user may give a file away")
    def test_a_rewrite_by_the_super_user_leaves_the_list_to_its_owner(self):
        # The sysop's sudo dialguard remove must not lock the BBS's nodes out.
        path = self.scratch.file("DGLIST.DAT", record_bytes("5550101234", "Ann", "Quill"))
        os.chown(path, 65534, 65534)
        os.chmod(path, 0o600)
        self.assertEqual(self.dialguard("remove", "5550101234")[0], 0)
        info = os.stat(path)
        self.assertEqual((info.st_uid, info.st_gid, info.st_mode & 0o7777), (65534, 65534, 0o600))


    @unittest.skipUnless(os.geteuid() == 0, "needs the super-user to run the binary as another user")
    def test_a_read_only_list_is_kept_from_a_rewrite_as_from_an_append(self):
        data = record_bytes("5550101234", "Ann", "Quill")
        path = self.scratch.file("DGLIST.DAT", data)
        os.chmod(self.folder, 0o777)  # the folder would let a rename replace it
        os.chown(path, 65534, 65534)
        os.chmod(path, 0o444)
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        for args in (["add", "5550109876", "Bo", "Kite"], ["remove", "5550101234"],
                     ["edit", "5550101234", "--handle", "Wren"]):
            with self.subTest(args=args):
                done = subprocess.run([BINARY] + args, cwd=self.folder, capture_output=True, timeout=60,
                                      env=environment, user=65534, group=65534)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(b"DGLIST.DAT: Permission denied (error 75)", done.stderr)
                self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), data)
                self.assertEqual(os.listdir(self.folder), ["DGLIST.DAT"])


    def test_a_record_hidden_after_an_end_mark_is_said_and_left(self):
        ann = record_bytes("5550101234", "Ann", "Quill")
        hidden = b"\x1a" + record_bytes("5550101234", "Hidden", "X")
        self.scratch.file("DGLIST.DAT", ann + record_bytes("5550109876", "Bo", "Kite") + hidden)
        status, out, err = self.dialguard("remove", "5550101234")
        self.assertEqual((status, out), (0, b"5550101234\tAnn\tQuill\n"))
        self.assertEqual(err, "dialguard: DGLIST.DAT: the list has data after an end mark (a Ctrl-Z at offset "
                              "46); nothing after it is read\n")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), record_bytes("5550109876", "Bo", "Kite") + hidden)


class LockWaits(CrossingsTestCase):
    def test_a_rewrite_that_waits_too_long_names_the_wait(self):
        data = record_bytes("5550101234", "Ann", "Quill")
        path = self.scratch.file("DGLIST.DAT", data)
        with hold_list_lock(path):
            status, out, err = self.dialguard("remove", "5550101234")
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, "dialguard: DGLIST.DAT: Device Timeout (error 24): another process kept the list "
                              f"locked for 5 seconds {holder_note()}\n")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), data)


class FullScreenBanWarning(DialogueTestCase):
    def test_a_long_reason_keeps_to_its_row_and_leaves_nothing_behind(self):
        # A reason from a BBS's own pattern file may be long; Add's duplicate
        # warning comes on the rows below it.
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(record_bytes("9005550100", "Bad Guy", "Troll"))
        with open(os.path.join(session.workdir, "DGBANS.DAT"), "wb") as f:
            f.write(b"900^\t" + b"r" * 69 + b"x" * 150 + b"\r\n")
        session.start()
        session.wait_for(main_screen_shown)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "New Guy", "Pest", "9005550100")
        screen = session.wait_for("Number is banned!")
        self.assertEqual(screen.row_trimmed(17), "Reason   : " + "r" * 69)
        self.assertEqual([screen.row_trimmed(row) for row in (18, 19, 20)], ["", "", ""], f"\n{screen}")
        session.type("a")
        screen = session.wait_for("Number already exists!")
        self.assertEqual([screen.row_trimmed(row) for row in (16, 17, 18, 19, 20)],
                         ["", "", "Number already exists!", "Real Name: Bad Guy", "Handle   : Troll"], f"\n{screen}")


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
