"""DIALGUARD under a running WWIV 5: callers over telnet sign up through
WWIV's new-user form with NEWUSER_CMD running the recipe's script (a known
number, a new one, a banned one), and the sysop takes the door through the
recipe's STDIO chain, its screens the console's cell for cell; a hang-up
inside the door ends it and gives the node back; a caller who is not the
sysop never sees the chain. The script and the chain are read from
docs/bbs-recipes.md, only the paths replaced.

Run: python3 tests/peers/test_wwiv.py path/to/dialguard path/to/wwiv-board
(the board as build-bbs/ holds it; the test runs in a network namespace of
its own).
"""

import os
import json
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import own_network  # noqa: E402
import recipes  # noqa: E402
import door_walk  # noqa: E402
from door_walk import LIST, record_bytes  # noqa: E402
from wwiv_board import WwivBoard, run_chain  # noqa: E402

BINARY = None
TEMPLATE = None
SECTION = "WWIV 5"
SYSOP = ("Warden", "Sam Hart", "5550001111")
BAN = b"555222^\tprank calls\n"


def recipe_text(text, board):
    return text.replace("/usr/local/bin/dialguard", BINARY).replace("/wwiv/", board.root + "/")


def door_processes(board):
    return door_walk.door_processes(BINARY, board.root)


class WwivTestCase(unittest.TestCase):
    def board(self, list_bytes=LIST):
        board = WwivBoard(TEMPLATE)
        self.addCleanup(board.close)
        self.list_path = board.path("data", "DGLIST.DAT")
        with open(self.list_path, "wb") as f:
            f.write(list_bytes)
        with open(board.path("data", "DGBANS.DAT"), "wb") as f:
            f.write(BAN)
        script = board.path("dialguard-newuser")
        with open(script, "w") as f:
            f.write(recipe_text(recipes.block(SECTION, "#!/bin/sh\n# dialguard-newuser"), board))
        os.chmod(script, stat.S_IRWXU)
        board.set_ini("NEWUSER_CMD", recipe_text(recipes.indented_line(SECTION, "NEWUSER_CMD").split("=", 1)[1].strip(), board))
        chain = json.loads(recipe_text(recipes.block(SECTION, "{\n  \"filename\""), board))
        self.assertEqual((chain["exec_mode"], chain["dir"]), ("STDIO", "bbs"))
        board.set_chains([(chain["description"], chain["filename"], chain["acs"])])
        return board.start()

    def list_bytes(self):
        with open(self.list_path, "rb") as f:
            return f.read()

    def event_log(self, board):
        try:
            with open(board.path("data", "dialguard.txt")) as f:
                return f.read()
        except FileNotFoundError:
            return ""


class NewUserEventTest(WwivTestCase):
    def test_a_new_number_is_added_and_known_or_banned_ones_are_logged_beside_their_match(self):
        board = self.board()
        known = record_bytes("5550001111", "Sam Hart", "Warden")
        with open(self.list_path, "ab") as f:
            f.write(known)
        cases = (
            # handle, real name, phone as typed: the list after, what the log gained
            (SYSOP, LIST + known,
             "known number: WARDEN (Sam Hart, 555-000-1111) matched 5550001111 Sam Hart Warden"),
            (("Quill2", "Ann Lee", "5550201234"), LIST + known + record_bytes("5550201234", "Ann Lee", "QUILL2"), None),
            (("Vandal", "Rex Ruin", "5552223333"), LIST + known + record_bytes("5550201234", "Ann Lee", "QUILL2"),
             "banned number: VANDAL (Rex Ruin, 555-222-3333) matched"),
        )
        for (handle, real_name, phone), list_after, logged in cases:
            with self.subTest(handle=handle):
                before = self.event_log(board)
                board.sign_up(handle, real_name, phone)
                self.assertEqual(self.list_bytes(), list_after)
                gained = self.event_log(board)[len(before):]
                if logged is None:
                    self.assertEqual(gained, "")
                else:
                    self.assertEqual(len(gained.splitlines()), 1, gained)
                    self.assertIn(logged, gained)
        self.assertIn("555222^", self.event_log(board).splitlines()[-1], "the ban it matched")


class DoorChainTest(WwivTestCase):
    def setUp(self):
        self.wwiv = self.board(LIST + record_bytes(SYSOP[2], SYSOP[1], SYSOP[0]))
        self.sysop = self.wwiv.sign_up(*SYSOP)
        self.list_at_start = self.list_bytes()

    def door(self):
        caller = self.wwiv.log_on(*self.sysop, sysop=True)
        self.addCleanup(caller.close)
        run_chain(caller, 1)
        caller.wait_for(door_walk.STEPS[0][2])
        return caller

    def test_the_door_shows_the_consoles_screens_and_its_last_bytes_arrive(self):
        console = door_walk.console_walk(BINARY, list_bytes=self.list_at_start)
        caller = self.door()
        self.assertEqual(door_walk.door_walk(caller, console), [])
        mark = caller.mark()
        caller.type("x")  # leaves the goodbye screen
        caller.expect("Which Chain")
        back = caller.since(mark)
        # The door's last bytes reach the caller before WWIV's own: no
        # torn sequence leaves a literal "[2J" or the like on the screen.
        self.assertNotIn("[2J", caller.screen().text(), back)
        self.assertEqual(door_processes(self.wwiv), [])
        self.assertEqual(self.list_bytes(), self.list_at_start + record_bytes("5550104444", "Eve Quist", "Nighthawk"))

    def test_a_hang_up_in_the_door_ends_it_at_once_and_the_node_comes_back(self):
        for what, keys in (("at the main screen", []), ("in Add's handle", [".a", "\r", "Eve Quist", "\r", "Night"])):
            with self.subTest(what):
                caller = self.door()
                door_walk.press(caller, keys)
                if keys:
                    caller.wait_for(lambda s: "Night" in s.row_text(8))
                self.assertNotEqual(door_processes(self.wwiv), [])
                caller.hang_up()
                deadline = time.monotonic() + 2
                while door_processes(self.wwiv) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(door_processes(self.wwiv), [], "the door outlived the call by 2 s")
                self.assertEqual(self.list_bytes(), self.list_at_start)
        # The node is free again: the sysop gets back to the door.
        self.door()

    def test_a_caller_who_is_not_the_sysop_is_not_offered_the_chain(self):
        number, password = self.wwiv.sign_up("Quill2", "Ann Lee", "5550201234")
        caller = self.wwiv.log_on(number, password)
        self.addCleanup(caller.close)
        caller.type(".")
        caller.expect("no external programs available")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: test_wwiv.py path/to/dialguard path/to/wwiv-board [unittest options]")
    own_network.enter()
    BINARY = os.path.abspath(sys.argv.pop(1))
    TEMPLATE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
