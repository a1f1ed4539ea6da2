"""Keeping the list right, end to end: remove, edit, ban, unban and bans as
real processes, the change log they write, the full-screen ban warning in
tmux, and removals and edits running again and again while command-line and
full-screen Adds append: afterwards every record added and not removed is
there, whole, once.

Run: python3 tests/e2e/test_upkeep.py path/to/dialguard
"""

import os
import re
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, main_screen_shown, read_records, record_bytes, run, Scratch  # noqa: E402

BINARY = None

LIGHT_GREY, LIGHT_MAGENTA, YELLOW, RED = 7, 13, 14, 4

SYSOP = record_bytes("5550101234", "Ann Lee", "Sysop")
TROLL = record_bytes("9005550100", "Bad Guy", "Troll")
LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\tnode7\t[^\t]+\t")


class CommandLineUpkeep(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.scratch.file("DGLIST.DAT", SYSOP + TROLL + b"5550109876\nBo Tran\n\"Kite, Jr\"\n")
        self.env = dict(os.environ, DIALGUARD_LOG=os.path.join(self.scratch.path, "changes.log"),
                        DIALGUARD_NODE="node7")

    def dialguard(self, *args):
        done = subprocess.run([BINARY] + list(args), cwd=self.scratch.path, capture_output=True, env=self.env,
                              timeout=60)
        return done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1")

    def test_ban_check_and_unban(self):
        self.assertEqual(self.dialguard("ban", "900^", "premium rate"),
                         (0, "", "dialguard: 900^ bans every number that begins with 900\n"))
        self.assertRegex(self.scratch.bytes_of("DGBANS.DAT"), rb"^900\^\tt=\d{8}T\d{6}[+-]\d{4}\tr=premium rate\r\n$")
        self.assertEqual(self.dialguard("check", "9005550100"),
                         (3, "9005550100\tBad Guy\tTroll\n",
                          "dialguard: 9005550100 is banned by DGBANS.DAT line 1 (900^): premium rate\n"))
        status, _, err = self.dialguard("add", "9001112222", "New", "Pest")
        self.assertEqual(status, 3, err)
        status, out, err = self.dialguard("bans")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^900\^\tpremium rate\t\d{8}T\d{6}[+-]\d{4}\t\n$")
        self.assertEqual(self.dialguard("unban", "900^"), (0, "900^\tpremium rate\n", ""))
        self.assertEqual(self.dialguard("check", "9005550100")[0], 0)
        log = self.scratch.bytes_of("changes.log").decode().splitlines()
        self.assertEqual(len(log), 2)
        self.assertTrue(all(LOG_LINE.match(line) for line in log), log)
        self.assertTrue(log[0].endswith("\tban\t900^\tpremium rate"))
        self.assertTrue(log[1].endswith("\tunban\t900^\tpremium rate"))

    def test_remove_and_edit_keep_every_other_byte_and_leave_no_temporary_file(self):
        self.assertEqual(self.dialguard("remove", "--dry-run", "9005550100"), (0, "9005550100\tBad Guy\tTroll\n", ""))
        self.assertEqual(self.dialguard("remove", "9005550100"), (0, "9005550100\tBad Guy\tTroll\n", ""))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), SYSOP + b"5550109876\nBo Tran\n\"Kite, Jr\"\n")
        status, out, err = self.dialguard("edit", "5550101234", "--handle", "Root")
        self.assertEqual((status, out, err), (0, "5550101234\tAnn Lee\tRoot\n", ""))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"),
                         record_bytes("5550101234", "Ann Lee", "Root") + b"5550109876\nBo Tran\n\"Kite, Jr\"\n")
        self.assertEqual(self.dialguard("remove", "9005550100")[0], 1)
        self.assertEqual(sorted(os.listdir(self.scratch.path)), ["DGLIST.DAT", "DGLIST.LCK", "changes.log"])
        log = self.scratch.bytes_of("changes.log").decode().splitlines()
        self.assertEqual([line.split("\t")[3] for line in log], ["remove", "edit"])

    def test_a_bbs_new_user_event_hangs_up_on_a_banned_number(self):
        # The event of docs/bbs.md, with the BBS's hang-up stood in for by echo.
        self.dialguard("ban", "900^", "premium rate")
        script = ('dialguard check --digits "$PHONE" >/dev/null 2>&1; status=$?\n'
                  'if [ $status -eq 3 ]; then echo hangup; exit 0; fi\n'
                  'if [ $status -eq 1 ]; then dialguard add "$(printf %s "$PHONE" | tr -cd 0-9)" "$NAME" "$ALIAS"; fi\n'
                  'echo welcome\n')
        env = dict(self.env, PATH=os.path.dirname(BINARY) + os.pathsep + os.environ["PATH"], NAME="New Caller",
                   ALIAS="Newbie")
        for phone, answer in (("900-555-0199", "hangup"), ("555-010-7777", "welcome")):
            done = subprocess.run(["sh", "-c", script], cwd=self.scratch.path, env=dict(env, PHONE=phone),
                                  capture_output=True, timeout=60)
            self.assertEqual(done.stdout.decode().strip(), answer, done.stderr)
        data = self.scratch.bytes_of("DGLIST.DAT")
        self.assertTrue(data.endswith(record_bytes("5550107777", "New Caller", "Newbie")))
        self.assertNotIn(b"9005550199", data)


class FullScreenBanWarning(DialogueTestCase):
    def started(self, logged=False):
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        self.folder = session.workdir
        self.log = os.path.join(self.folder, "changes.log")
        if logged:
            session.extra_env.update(DIALGUARD_LOG=self.log, DIALGUARD_NODE="node7")
        with open(os.path.join(self.folder, "DGLIST.DAT"), "wb") as f:
            f.write(SYSOP + TROLL)
        with open(os.path.join(self.folder, "dgbans.dat"), "wb") as f:
            f.write(b"; bans of this board\r\n900^\tpremium rate\r\n")
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def assert_warning(self, screen):
        self.assertEqual(screen.row_trimmed(16), "Number is banned!", f"\n{screen}")
        self.assertEqual(screen.cell(16, 1).fg, LIGHT_MAGENTA)
        self.assertTrue(screen.cell(16, 1).blink)
        self.assertEqual(screen.row_trimmed(17), "Reason   : premium rate")
        self.assertEqual(screen.cell(17, 1).fg, LIGHT_GREY)
        self.assertEqual({screen.cell(17, c).fg for c in range(12, 24)}, {YELLOW})

    def test_check_warns_and_still_shows_the_record(self):
        session = self.started()
        self.command(session, ".c", lambda s: "##########" in s.row_text(7))
        session.type("9005550100")
        session.enter()
        screen = session.wait_for("Number found")
        self.assert_warning(screen)
        self.assertEqual(screen.row_trimmed(11), "Real Name: Bad Guy")
        session.type("c")
        screen = session.wait_for("End of Search.")
        self.assert_warning(screen)

    def test_add_asks_and_the_sysop_decides(self):
        session = self.started(logged=True)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "New Guy", "Pest", "9001112222")
        screen = session.wait_for("Number is banned!")
        self.assert_warning(screen)
        self.assert_band(screen, 24, "a[B]ort   [A]dd anyway", YELLOW, RED)
        session.type("b")
        screen = session.wait_for("Another")
        self.assertEqual((screen.row_trimmed(16), screen.row_trimmed(17)), ("", ""))
        session.type("y")
        session.wait_for(lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "New Guy", "Pest", "9001112222")
        session.wait_for("Number is banned!")
        session.type("a")
        session.wait_for("Another")
        session.type("n")
        session.wait_for(main_screen_shown)
        with open(os.path.join(self.folder, "DGLIST.DAT"), "rb") as f:
            self.assertEqual(f.read(), SYSOP + TROLL + record_bytes("9001112222", "New Guy", "Pest"))
        with open(self.log) as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), 1)
        self.assertTrue(LOG_LINE.match(lines[0]) and lines[0].endswith("\tadd\t9001112222\tNew Guy\tPest"), lines)


class RewritesWhileOthersAppend(DialogueTestCase):
    """Command-line adds (three nodes) and full-screen Adds (two sessions)
    append while one process removes records and another edits them, each
    again and again."""

    CLI_ADDERS, ADDS_EACH = 3, 40
    SCREENS, SCREEN_ADDS_EACH = 2, 6
    VICTIMS, EDITED = 30, 10

    def test_nothing_added_is_lost_or_doubled(self):
        scratch = Scratch()
        self.addCleanup(scratch.close)
        victims = [f"7{i:09d}" for i in range(self.VICTIMS)]
        edited = [f"8{i:09d}" for i in range(self.EDITED)]
        start = SYSOP + b"".join(record_bytes(n, "Victim", "v") for n in victims)
        start += b"".join(record_bytes(n, "Edited", "h0") for n in edited)
        scratch.file("DGLIST.DAT", start)
        failures = []

        def cli_adder(node):
            for i in range(self.ADDS_EACH):
                status, _, err = run(BINARY, ["add", f"6{node}{i:08d}", f"Node {node}", f"c{i}"], scratch.path)
                if status != 0:
                    failures.append(f"add on node {node}: {status} {err}")

        def remover():
            for number in victims:
                status, _, err = run(BINARY, ["remove", number], scratch.path)
                if status != 0:
                    failures.append(f"remove {number}: {status} {err}")

        def editor():
            for round_ in range(1, 4):
                for number in edited:
                    status, _, err = run(BINARY, ["edit", number, "--handle", f"h{round_}"], scratch.path)
                    if status != 0:
                        failures.append(f"edit {number}: {status} {err}")

        sessions = []
        for _ in range(self.SCREENS):
            session = DialguardSession(BINARY, workdir=scratch.path)
            self.addCleanup(session.close)
            session.start()
            session.wait_for(main_screen_shown)
            sessions.append(session)

        def screen_adder(index, session):
            try:
                self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
                for i in range(self.SCREEN_ADDS_EACH):
                    self.type_add_entry(session, f"Screen {index}", f"s{i}", f"4{index}{i:08d}")
                    session.wait_for("Another", timeout=20)
                    session.type("y" if i + 1 < self.SCREEN_ADDS_EACH else "n")
                    if i + 1 < self.SCREEN_ADDS_EACH:
                        session.wait_for(lambda s: s.row_trimmed(7) == "Real name   :" and s.row_trimmed(9) == "",
                                         timeout=20)
                session.wait_for(main_screen_shown, timeout=20)
            except Exception as error:  # noqa: BLE001 - reported below
                failures.append(f"screen {index}: {error}")

        threads = [threading.Thread(target=cli_adder, args=(node,)) for node in range(self.CLI_ADDERS)]
        threads += [threading.Thread(target=remover), threading.Thread(target=editor)]
        threads += [threading.Thread(target=screen_adder, args=(i, s)) for i, s in enumerate(sessions)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=300)
        self.assertEqual(failures, [])

        records = read_records(scratch.bytes_of("DGLIST.DAT"))
        numbers = [r[0].decode() for r in records]
        added = [f"6{node}{i:08d}" for node in range(self.CLI_ADDERS) for i in range(self.ADDS_EACH)]
        added += [f"4{s}{i:08d}" for s in range(self.SCREENS) for i in range(self.SCREEN_ADDS_EACH)]
        for number in added + edited + ["5550101234"]:
            self.assertEqual(numbers.count(number), 1, f"{number} is there {numbers.count(number)} times")
        self.assertFalse(set(victims) & set(numbers))
        self.assertEqual(len(records), 1 + len(added) + len(edited))
        self.assertEqual({r[2] for r in records if r[0].decode() in edited}, {b"h3"})
        self.assertEqual(sorted(os.listdir(scratch.path)), ["DGLIST.DAT", "DGLIST.LCK"])


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
