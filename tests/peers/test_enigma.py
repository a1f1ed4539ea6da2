"""DIALGUARD's door under a running ENiGMA½, reached over telnet as a BBS
terminal reaches it (pyte, code page 437), through the doors menu entry
docs/bbs-recipes.md gives, word for word but for the paths:

- every screen of the sysop's walk (Check, Add, a duplicate, View, Find,
  Init refused, Quit) is the console's, cell for cell, and the caller is
  back in the doors menu after it;
- a hang-up at each prompt ends the door within 2 s, leaves the list whole,
  and the node takes the next call;
- two sysops on two nodes adding at the same moment both get whole records;
- the idle limit takes the caller out through the goodbye screen;
- a caller outside the sysops group never gets the door, and one whose
  screen is 40 columns wide is told so, the words kept until a key;
- the new-user door screens each new caller (a new number, a known one,
  a banned one, a hang-up) and deactivates the refused accounts.

Run: python3 tests/peers/test_enigma.py path/to/dialguard path/to/enigma-peer
(the peer as build-bbs/ holds it, npm packages installed).
"""

import json
import os
import re
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import own_network  # noqa: E402
import recipes  # noqa: E402
import door_walk  # noqa: E402
from door_walk import ENTER, LIST, LIST_AFTER, STEPS, main_screen_shown, record_bytes  # noqa: E402
from enigma_board import EnigmaBoard  # noqa: E402

BINARY = None
PEER = None
SECTION = "ENiGMA½"
LIST_FOLDER = "/enigma/dialguard"
SYSOP = ("warden", "Sam Hart", "secret99")
SECOND_SYSOP = ("keeper", "Kit Moss", "secret98")
CALLER = ("quill", "Ann Lee", "secret97")


def recipe(text, board):
    """The recipe's text with this board's paths: the program, the list's
    folder, and ENiGMA's own folder (/enigma/...)."""
    text = text.replace("/usr/local/bin/dialguard", BINARY).replace(LIST_FOLDER, "\0list\0")
    return text.replace("/enigma/", board.root + "/").replace("\0list\0", board.list_folder)


def door_processes(board):
    return door_walk.door_processes(BINARY, board.root)


def door_nodes(board):
    """The nodes ENiGMA's log says it ran the door on."""
    nodes = set()
    for line in board.enigma_log().splitlines():
        if "Executing external door" in line:
            nodes.add(json.loads(line)["nodeId"])
    return nodes


def door_statuses(board):
    """The exit statuses of the new-user door, in the order ENiGMA logged them."""
    statuses = []
    for line in board.enigma_log().splitlines():
        if '"Door exited"' in line and "exitCode" in line:
            statuses.append(json.loads(line)["exitCode"])
    return statuses


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class EnigmaTestCase(unittest.TestCase):
    environment = {}

    def board(self, list_bytes=LIST):
        section_doors = recipes.block(SECTION, "        doorDialguard: {")
        board = EnigmaBoard(PEER, BINARY, environment=self.environment)
        self.addCleanup(board.close)
        board.set_door_entries(recipe(section_doors, board))
        # The command that reaches the door, as the recipe has it, is the
        # stock doors menu's.
        command = recipes.block(SECTION, "                {\n                    value: { command: \"DG\" }")
        self.assertIn(" ".join(command.split()), " ".join(board.doors_menu_text().split()))
        self.list_path = os.path.join(board.list_folder, "DGLIST.DAT")
        with open(self.list_path, "wb") as f:
            f.write(list_bytes)
        return board.start()

    def list_bytes(self):
        with open(self.list_path, "rb") as f:
            return f.read()

    def sysop(self, board):
        """The sysop at the main menu: the first to apply."""
        caller = board.call()
        self.addCleanup(caller.close)
        apply(caller, *SYSOP)
        return caller

    def at_door(self, board, account=SYSOP):
        caller = board.call()
        self.addCleanup(caller.close)
        log_on(caller, account[0], account[2])
        enter_door(caller)
        caller.wait_for(main_screen_shown)
        return caller


def apply(caller, username, real_name, password):
    """Through ENiGMA's new-user application, to the main menu."""
    fill_application(caller, username, real_name, password)
    caller.wait_for("Main Menu", timeout=20)


def fill_application(caller, username, real_name, password):
    """ENiGMA's new-user application, filled in and sent."""
    caller.wait_for("apply", timeout=20)
    caller.keys("Down")
    caller.enter()
    caller.wait_for("smash your keyboard")
    caller.type(" ")
    caller.wait_for("NEW USER APPLICATION")
    for field in (username, real_name, "19700101", "M", "Velmire", "", f"{username}@example.org", "",
                  password, password):
        caller.type(field)
        caller.keys("Tab")
        time.sleep(0.1)
    caller.enter()


def log_on(caller, username, password):
    caller.wait_for("lOGIN", timeout=20)
    caller.enter()
    caller.wait_for(lambda s: "lOGIN" not in s.text())
    caller.type(username)
    caller.keys("Tab")
    time.sleep(0.1)
    caller.type(password)
    caller.enter()
    caller.wait_for("Main Menu", timeout=20)


def enter_door(caller):
    caller.line("D")
    caller.wait_for("Doors Menu")
    caller.line("DG")


class DoorScreensTest(EnigmaTestCase):
    def test_the_sysops_walk_shows_the_consoles_screens_and_ends_in_the_doors_menu(self):
        board = self.board()
        console = door_walk.console_walk(BINARY)
        caller = self.sysop(board)
        enter_door(caller)
        self.assertEqual(door_walk.door_walk(caller, console), [])
        caller.type("x")  # leaves the goodbye screen
        caller.wait_for("Doors Menu")
        self.assertTrue(wait_until(lambda: not door_processes(board), 2))
        self.assertEqual(self.list_bytes(), LIST_AFTER)
        self.assertEqual(caller.emulator_errors, [])


class HangUpTest(EnigmaTestCase):
    def test_a_hang_up_at_each_prompt_ends_the_door_and_frees_the_node(self):
        board = self.board()
        self.sysop(board).close()
        added = next(i for i, step in enumerate(STEPS) if step[0] == "Add stores a new caller")
        for index in range(len(STEPS)):
            what, _, _ = STEPS[index]
            with self.subTest(prompt=what):
                with open(self.list_path, "wb") as f:
                    f.write(LIST)
                caller = self.at_door(board)
                for _, keys, condition in STEPS[1:index + 1]:
                    door_walk.press(caller, keys)
                    caller.wait_for(condition)
                self.assertNotEqual(door_processes(board), [], "the door runs")
                caller.hang_up()
                self.assertTrue(wait_until(lambda: not door_processes(board), 2), "the door outlived the call by 2 s")
                self.assertEqual(self.list_bytes(), LIST_AFTER if index >= added else LIST)
        # The node came back every time: each call got node 1 again, and
        # one more call gets the door.
        self.at_door(board)
        self.assertEqual(door_nodes(board), {1})


class TwoNodesTest(EnigmaTestCase):
    def test_two_sysops_adding_at_the_same_moment_both_get_whole_records(self):
        board = self.board()
        self.sysop(board).close()
        other = board.call()
        apply(other, *SECOND_SYSOP)
        other.close()
        self.assertEqual(board.oputil("user", "group", SECOND_SYSOP[0], "+sysops").returncode, 0)
        callers = [self.at_door(board, account) for account in (SYSOP, SECOND_SYSOP)]
        self.assertEqual(door_nodes(board), {1, 2})
        entries = (("Eve Quist", "Nighthawk", "5550104444"), ("Fay Ruiz", "Lark", "5550105555"))
        for caller, (name, handle, _) in zip(callers, entries):
            door_walk.press(caller, [".a", ENTER, name, ENTER, handle, ENTER])
            caller.wait_for(lambda s: "##########" in s.row_text(9))
        typed = [threading.Thread(target=c.line, args=(n,)) for c, (_, _, n) in zip(callers, entries)]
        for thread in typed:
            thread.start()
        for thread in typed:
            thread.join()
        for caller in callers:
            caller.wait_for("Another")
        records = {record_bytes(n, name, handle) for name, handle, n in entries}
        stored = self.list_bytes()
        self.assertTrue(stored.startswith(LIST), stored)
        tail = stored[len(LIST):]
        self.assertIn(tail, {b"".join(order) for order in (list(records), list(records)[::-1])})


class IdleLimitTest(EnigmaTestCase):
    environment = {"DIALGUARD_IDLE_MINUTES": "0.05"}  # 3 s, inherited by the door

    def test_a_caller_who_types_nothing_is_taken_out_through_the_goodbye_screen(self):
        board = self.board()
        caller = self.sysop(board)
        enter_door(caller)
        caller.wait_for(main_screen_shown)
        caller.wait_for(door_walk.GOODBYE, timeout=10)
        caller.wait_for("Doors Menu", timeout=10)
        self.assertTrue(wait_until(lambda: not door_processes(board), 2))
        self.assertEqual(self.list_bytes(), LIST)


class AccessTest(EnigmaTestCase):
    def test_a_caller_outside_the_sysops_group_stays_in_the_doors_menu(self):
        board = self.board()
        self.sysop(board).close()
        caller = board.call()
        self.addCleanup(caller.close)
        apply(caller, *CALLER)
        caller.line("D")
        caller.wait_for("Doors Menu")
        mark = caller.mark()
        caller.line("DG")
        time.sleep(2)
        self.assertEqual(door_processes(board), [])
        self.assertNotIn(b"DIALGUARD", caller.since(mark))
        self.assertNotIn("Executing external door", board.enigma_log())


class NewUserDoorTest(EnigmaTestCase):
    """The recipe's new-user door, right after the application: a new
    number is added, a known or banned one (or a hang-up) deactivates the
    new account through --on-refused; every new caller is logged off to
    call back."""

    def setUp(self):
        board = EnigmaBoard(PEER, BINARY)
        self.addCleanup(board.close)
        board.set_new_user_door(recipe(recipes.block(SECTION, "        dialguardNewUser: {"), board),
                                recipe(recipes.block(SECTION, "            next: ["), board))
        board.set_door_entries("")
        self.list_path = os.path.join(board.list_folder, "DGLIST.DAT")
        with open(self.list_path, "wb") as f:
            f.write(LIST)
        with open(os.path.join(board.list_folder, "DGBANS.DAT"), "wb") as f:
            f.write(b"555222^\tprank calls\n")
        self.enigma = board.start()
        self.sysop(board).close()

    def account_status(self, username):
        info = self.enigma.oputil("user", "info", username).stdout
        match = re.search(r"(?im)^\s*status\s*:\s*(\w+)", info)
        return match.group(1).lower() if match else info

    def test_each_answer_to_the_number_question(self):
        added = record_bytes("5550207777", "Bo Tran", "kite")
        cases = (
            # account, what the caller does, the door's status, the list after, the account after
            (("kite", "Bo Tran", "secret96"), "5550207777", 0, LIST + added, "active"),
            (("owl", "Cy Dahl", "secret95"), "5550101234", 1, LIST + added, "inactive"),
            (("vandal", "Rex Ruin", "secret94"), "5552223333", 3, LIST + added, "inactive"),
            (("mole", "Dee Marsh", "secret93"), None, 129, LIST + added, "inactive"),
        )
        for account, number, status, list_after, account_after in cases:
            with self.subTest(account=account[0]):
                caller = self.enigma.call()
                self.addCleanup(caller.close)
                fill_application(caller, *account)
                caller.wait_for("##########", timeout=20)
                if number is None:
                    caller.hang_up()
                else:
                    caller.line(number)
                    caller.wait_for(lambda s: "##########" not in s.text())
                    caller.type(" ")  # past the door's answer, then ENiGMA's
                    caller.wait_for("check back soon", timeout=20)
                    caller.type(" ")
                    caller.wait_closed(timeout=20)
                self.assertTrue(wait_until(lambda: len(door_statuses(self.enigma)) == len(cases[:cases.index(
                    (account, number, status, list_after, account_after)) + 1]), 10), self.enigma.enigma_log()[-2000:])
                self.assertEqual(door_statuses(self.enigma)[-1], status)
                self.assertEqual(self.list_bytes(), list_after)
                self.assertTrue(wait_until(lambda: self.account_status(account[0]) == account_after, 30),
                                self.account_status(account[0]))


class NarrowScreenTest(EnigmaTestCase):
    def test_a_caller_narrower_than_80_columns_is_told_and_returns_to_the_doors_menu(self):
        board = self.board()
        self.sysop(board).close()
        caller = board.call(columns=40)
        self.addCleanup(caller.close)
        log_on(caller, SYSOP[0], SYSOP[2])
        enter_door(caller)
        caller.wait_for("This needs 80 x 24; yours is 40 x 25", timeout=15)
        time.sleep(1)
        self.assertIn("This needs 80 x 24", caller.screen().text(), "the refusal stays on the screen")
        caller.type(" ")
        caller.wait_for("Doors Menu")
        self.assertEqual(door_statuses(board), [1])
        self.assertEqual(self.list_bytes(), LIST)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: test_enigma.py path/to/dialguard path/to/enigma-peer [unittest options]")
    own_network.enter()
    BINARY = os.path.abspath(sys.argv.pop(1))
    PEER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
