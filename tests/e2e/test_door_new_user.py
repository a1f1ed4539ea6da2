"""End-to-end tests of `dialguard door --new-user DROPFILE`, the screening
of a caller a BBS has just signed up, on a pseudo-terminal as a BBS runs
it: the number asked in the Add's entry style, the caller added, or told
that the number is on the list or banned, and the sysop's --on-refused
command run with the caller's fields.

Run: python3 tests/e2e/test_door_new_user.py path/to/dialguard
"""

import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DoorSession, hold_list_lock, record_bytes  # noqa: E402
from hostile_ground import HostileGround, lower_protections, restore_protections  # noqa: E402

BINARY = None
ASKED = "Input your 10 digit phone number"
ADDED = "Thank you: your number is on the list now."
ON_THE_LIST = "That number is on this board's list already."
BANNED = "That number may not call this board."
KNOWN = record_bytes("5550109876", "Bo Tran", "Kite")
# Writes its arguments, as it got them, to argv.json in its folder.
RECORDER = [sys.executable, "-c",
            "import json, sys; json.dump(sys.argv[1:], open('argv.json', 'w'))"]


def door_sys(real_name="Jane Caller", alias="Night Owl; rm -rf $HOME", node="5"):
    """A 52-line DOOR.SYS of a new caller: line 4 node, 10 real name, 12 the
    empty phone of a BBS that asks none, 36 the alias."""
    lines = [""] * 52
    lines[0:4] = ["COM0:", "38400", "8", node]
    lines[9], lines[18], lines[20], lines[35] = real_name, "60", "25", alias
    return ("\r\n".join(lines) + "\r\n").encode("cp437")


class NewUserTestCase(unittest.TestCase):
    def session(self, list_bytes=KNOWN, bans=None, options=(), on_refused=None, env=None, **kwargs):
        arguments = ["--new-user", *options, "DOOR.SYS"]
        if on_refused is not None:
            arguments += ["--on-refused", *on_refused]
        session = DoorSession(BINARY, arguments=arguments, env=env, **kwargs)
        self.addCleanup(session.close)
        files = {"DOOR.SYS": door_sys()}
        if list_bytes is not None:
            files["DGLIST.DAT"] = list_bytes
        if bans is not None:
            files["DGBANS.DAT"] = bans
        for name, data in files.items():
            with open(os.path.join(session.workdir, name), "wb") as f:
                f.write(data)
        session.start()
        return session

    def list_bytes(self, session):
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "rb") as f:
            return f.read()

    def answer(self, session, number, words):
        """Types number at the question; returns the screen with words on it,
        which stays until a key."""
        session.wait_for(ASKED)
        session.type(number)
        session.enter()
        screen = session.wait_for(words)
        time.sleep(0.3)
        self.assertIsNone(session.exit_status(), "the answer stays on the screen")
        return screen

    def recorded_arguments(self, session):
        path = os.path.join(session.workdir, "argv.json")
        deadline = time.monotonic() + 5
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(path) as f:
            return json.load(f)


class NewUserTest(NewUserTestCase):
    def test_a_new_number_adds_the_caller_with_the_drop_files_names(self):
        session = self.session(on_refused=RECORDER)
        screen = self.answer(session, "5550101234", ADDED)
        self.assertEqual(screen.row_trimmed(9), "Phone number: 5550101234")
        session.type("x")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(self.list_bytes(session), KNOWN + record_bytes("5550101234", "Jane Caller", "Night Owl; rm -rf $HOME"))
        self.assertFalse(os.path.exists(os.path.join(session.workdir, "argv.json")), "no refusal, no command")
        self.assertEqual(session.standard_error(), b"")

    def test_a_refused_caller_is_told_and_the_sysops_command_gets_each_field_as_one_argument(self):
        cases = (
            ("on the list", "5550109876", ON_THE_LIST, 1, None),
            ("banned", "5550301111", BANNED, 3, b"555-030^\tknown trouble\r\n"),
        )
        for why, number, words, status, bans in cases:
            with self.subTest(why):
                session = self.session(bans=bans,
                                       on_refused=RECORDER + ["{handle}", "node {node}: {real_name}", "{x}"])
                self.answer(session, number, words)
                session.type(" ")
                self.assertEqual(session.wait_exit(), status)
                self.assertEqual(self.list_bytes(session), KNOWN, "nothing added")
                self.assertEqual(self.recorded_arguments(session),
                                 ["Night Owl; rm -rf $HOME", "node 5: Jane Caller", "{x}"])
                self.assertEqual(session.standard_error(), b"")

    def test_the_entry_takes_ten_characters_or_with_digits_any_punctuation(self):
        session = self.session()
        session.wait_for(ASKED)
        session.type("55501")
        session.enter()
        screen = session.wait_for("Number must be 10 digits only!")
        self.assertEqual(screen.row_trimmed(9), "Phone number: ##########", "a fresh field")
        session.type("5550101234")
        session.enter()
        session.wait_for(ADDED)
        session.type(" ")
        self.assertEqual(session.wait_exit(), 0)
        session = self.session(options=["--digits"])
        session.wait_for("Input your phone number, area code first")
        session.type("555 01")
        session.enter()
        session.wait_for("The number must hold 10 digits, area code first!")
        session.type("(555) 010-1234")
        session.enter()
        session.wait_for(ADDED)
        session.type(" ")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(self.list_bytes(session), KNOWN + record_bytes("5550101234", "Jane Caller", "Night Owl; rm -rf $HOME"))

    def test_a_hang_up_before_the_number_adds_nothing_and_refuses(self):
        session = self.session(on_refused=RECORDER + ["{handle}"])
        session.wait_for(ASKED)
        session.type("55501")
        session.hang_up()
        self.assertEqual(session.wait_exit(), 129)
        self.assertEqual(self.list_bytes(session), KNOWN)
        self.assertEqual(self.recorded_arguments(session), ["Night Owl; rm -rf $HOME"])

    def test_another_nodes_lock_is_waited_for_in_view_and_a_hang_up_ends_the_wait(self):
        session = self.session(on_refused=RECORDER + ["{handle}"])
        holder = hold_list_lock(os.path.join(session.workdir, "DGLIST.DAT"))
        self.addCleanup(holder.close)
        session.wait_for(ASKED)
        session.type("5550101234")
        session.enter()
        session.wait_for("Waiting for the list...")
        holder.close()
        session.wait_for(ADDED)
        session.type(" ")
        self.assertEqual(session.wait_exit(), 0)
        session = self.session(on_refused=RECORDER + ["{handle}"])
        holder = hold_list_lock(os.path.join(session.workdir, "DGLIST.DAT"))
        self.addCleanup(holder.close)
        session.wait_for(ASKED)
        session.type("5550101234")
        session.enter()
        session.wait_for("Waiting for the list...")
        session.hang_up()
        self.assertEqual(session.wait_exit(), 129)
        holder.close()
        self.assertEqual(self.list_bytes(session), KNOWN)
        self.assertEqual(self.recorded_arguments(session), ["Night Owl; rm -rf $HOME"])

    def test_a_list_that_cannot_be_read_refuses_the_caller_and_tells_the_log(self):
        session = self.session(list_bytes=None, on_refused=RECORDER + ["{node}"],
                               env={"DIALGUARD_LOG": "changes.log"})
        self.answer(session, "5550101234", "Sorry: new callers cannot be checked just now.")
        session.type(" ")
        self.assertEqual(session.wait_exit(), 2)
        self.assertEqual(self.recorded_arguments(session), ["5"])
        with open(os.path.join(session.workdir, "changes.log"), encoding="utf-8") as f:
            self.assertIn("DGLIST.DAT", f.read())
        self.assertEqual(session.standard_error(), b"")


def setUpModule():
    lower_protections()


def tearDownModule():
    restore_protections()


class PlantedCommandTest(HostileGround):
    def test_a_program_planted_in_the_list_folder_is_never_the_sysops_command(self):
        self.put("DGLIST.DAT", KNOWN)
        self.put("DOOR.SYS", door_sys())
        self.attacker_does("printf '#!/bin/sh\\ntouch \"$PWD/planted-ran\"\\n' > deactivate-caller;"
                           " chmod 755 deactivate-caller")
        session = DoorSession(BINARY, workdir=self.folder, env={"PATH": ":.:/usr/bin:/bin", "DIALGUARD_LOG": "syslog"},
                              arguments=["--new-user", "DOOR.SYS", "--on-refused", "deactivate-caller", "{handle}"])
        self.addCleanup(session.close)
        session.start()
        session.wait_for(ASKED)
        session.type("5550109876")  # on the list: refused
        session.enter()
        session.wait_for(ON_THE_LIST)
        session.type(" ")
        self.assertEqual(session.wait_exit(), 1)
        time.sleep(0.5)
        self.assertFalse(os.path.exists(self.path("planted-ran")), "the planted program ran as the sysop")


class NewUserCommandLineTest(unittest.TestCase):
    def test_the_door_options_that_go_together_are_checked_before_the_door_starts(self):
        cases = (
            (["--digits"], "--digits and --on-refused go with --new-user"),
            (["--new-user"], "--new-user takes the DROPFILE"),
            (["--new-user", "DOOR.SYS", "--on-refused"], "--on-refused needs a command"),
        )
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                done = subprocess.run([BINARY, "door", *arguments], capture_output=True, stdin=subprocess.DEVNULL,
                                      timeout=10)
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr.decode())
                self.assertEqual(done.stdout, b"")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_door_new_user.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    HostileGround.BINARY = BINARY
    unittest.main()
