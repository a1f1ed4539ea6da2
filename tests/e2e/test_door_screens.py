"""The door shows what the console shows: every screen and key script of the
console's end-to-end tests, run once at the console (tmux) and once as
`dialguard door` with a terminal emulator (pyte, code page 437 + ANSI) on
the caller's side, under each TERM a BBS may leave set (unset, dumb, pc3,
ansi). Each test's own assertions hold in both runs, and every screen the
door run waits for or reads is the console run's at the same point, cell for
cell: characters, DOS foreground and background, blink; so is the cursor
whenever the test asks for it.

Where the two may differ by design, the comparison leaves out:
- the bottom right cell, which a door never writes (BBS terminals scroll);
- the pictures of the control bytes, which go to a code page 437 caller as
  '?' (raw, they would act on the terminal instead of showing);
- screens after the program has ended: the console puts its last screen
  back on the normal screen for the shell's prompt; a door leaves the
  caller's screen as it stands for the BBS.
Tests of what only the console has (the terminal type check, resizing,
the size refusal on a small window, the last screen below the shell's
prompt) are not run as a door; the list says why for each.

Run: python3 tests/e2e/test_door_screens.py path/to/dialguard
"""

import importlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import DoorSession  # noqa: E402

BINARY = None
DOOR_TERMS = (None, "dumb", "pc3", "ansi")
# The console's end-to-end scripts that drive the full screen.
MODULES = ("test_shell", "test_check_add", "test_view", "test_init_and_errors", "test_init_backup",
           "test_damaged_list", "test_long_lists", "test_upkeep", "test_waits")
CONSOLE_ONLY = {
    "test_shell.MainScreenTest.test_colours_are_the_same_on_an_eight_colour_terminal":
        "the console's own terminal type",
    "test_shell.TerminalSizeTest.test_a_terminal_smaller_than_80_by_24_is_refused":
        "a door's size comes from the pty only when it is at least 80 x 24 (test_door.py has the refusal)",
}
# Tests whose console run cannot show every cell's colours: the console is
# run as another user, who may not read the harness's private terminfo.
TEXT_ONLY = {
    "test_init_backup.ReadOnlyList.test_a_read_only_list_is_kept_with_error_75",
}
# The pictures of bytes 0x01-0x1F and 0x7F, which a code page 437 door sends as '?'.
CONTROL_PICTURES = set("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂")


class Script:
    """What one console run showed, in the order the test looked."""

    def __init__(self):
        self.screens = {}  # (session number, look number) -> Screen or cursor
        self.sessions = 0


class RecordingConsole(harness.DialguardSession):
    script = None

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self._number = self.script.sessions
        self.script.sessions += 1
        self._looks = 0

    def _keep(self, seen):
        self.script.screens[(self._number, self._looks)] = seen
        self._looks += 1
        return seen

    def wait_for(self, condition, timeout=5.0):
        return self._keep(super().wait_for(condition, timeout))

    def screen(self):
        return self._keep(super().screen())

    def cursor(self):
        return self._keep(super().cursor())

    def wait_exit(self, timeout=5.0):
        # A look of the harness's own, which the door's run does not take.
        ended = harness.DialguardSession.wait_for(self, lambda s: s.exit_status() is not None, timeout)
        return ended.exit_status()


class ComparingDoor(DoorSession):
    script = None
    term = None
    failures = None
    text_only = False

    def __init__(self, binary, rows=25, columns=80, **kwargs):
        kwargs.pop("term", None)
        super().__init__(binary, rows=rows, columns=columns, term=ComparingDoor.term, **kwargs)
        self._number = self.script.sessions
        self.script.sessions += 1
        self._looks = 0

    def _compare(self, seen):
        console = self.script.screens.get((self._number, self._looks))
        self._looks += 1
        if console is None:
            self.failures.append(f"session {self._number} look {self._looks}: the console run never looked here")
        elif isinstance(seen, tuple):
            if seen != console:
                self.failures.append(f"look {self._looks}: the cursor at {seen}, at the console {console}")
        elif console.exit_status() is None:
            difference = screen_difference(console, seen, self.text_only)
            if difference:
                self.failures.append(f"look {self._looks}: {difference}\nconsole:\n{console}\ndoor:\n{seen}")
        return seen

    def wait_for(self, condition, timeout=5.0):
        return self._compare(super().wait_for(condition, timeout))

    def screen(self):
        return self._compare(super().screen())

    def cursor(self):
        return self._compare(super().cursor())


def screen_difference(console, door, text_only=False):
    """The first cells where the door's screen is not the console's, or ''."""
    differences = []
    for row in range(1, console.rows + 1):
        for column in range(1, console.columns + 1):
            if row == console.rows and column == console.columns:
                continue
            want = console.cell(row, column)
            if want.char in CONTROL_PICTURES:
                want = harness.Cell("?", want.fg, want.bg, want.blink)
            got = door.cell(row, column)
            if text_only:
                got, want = got.char, want.char
            if got != want:
                differences.append(f"row {row} column {column}: {got} for {want}")
    return "; ".join(differences[:5]) + (f" (and {len(differences) - 5} more)" if len(differences) > 5 else "")


def each_test(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from each_test(item)
        else:
            yield item


def run_one(test):
    """Runs one test as a suite does, its class's set-up included."""
    result = unittest.TestResult()
    unittest.TestSuite([test])(result)
    return result


def failure_text(result):
    return "\n".join(text for _, text in result.errors + result.failures)


class DoorShowsWhatTheConsoleShows(unittest.TestCase):
    def compare_module(self, name):
        module = importlib.import_module(name)
        module.BINARY = BINARY
        console_session = module.DialguardSession
        try:
            for test in each_test(unittest.defaultTestLoader.loadTestsFromModule(module)):
                test_name = test.id()
                if test_name in CONSOLE_ONLY:
                    continue
                with self.subTest(test=test_name):
                    self.compare_test(module, test, test_name)
        finally:
            module.DialguardSession = console_session

    def compare_test(self, module, test, test_name):
        script = Script()
        RecordingConsole.script = script
        module.DialguardSession = RecordingConsole
        console = run_one(test)
        if console.skipped or not console.wasSuccessful():
            self.skipTest(f"{test_name} does not pass at the console:\n{failure_text(console)}")
        for term in DOOR_TERMS:
            script.sessions = 0
            failures = []
            ComparingDoor.script, ComparingDoor.term, ComparingDoor.failures = script, term, failures
            ComparingDoor.text_only = test_name in TEXT_ONLY
            module.DialguardSession = ComparingDoor
            door = run_one(test.__class__(test._testMethodName))
            where = f"{test_name} as a door, TERM={term if term is not None else '(unset)'}"
            self.assertTrue(door.wasSuccessful(), f"{where}: the test's own assertions:\n{failure_text(door)}")
            self.assertEqual(failures, [], f"{where}: the screens differ")


def add_module_tests():
    for name in MODULES:
        def test(self, name=name):
            self.compare_module(name)
        setattr(DoorShowsWhatTheConsoleShows, f"test_{name[len('test_'):]}", test)


add_module_tests()

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_door_screens.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
