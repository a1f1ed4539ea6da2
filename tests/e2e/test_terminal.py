"""End-to-end tests of the terminal layer: keys as a real terminal sends
them, a terminal resized during the run, and the termination signals.

Run: python3 tests/e2e/test_terminal.py path/to/dialguard
"""

import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession  # noqa: E402

BINARY = None
PROMPT = "[DIALGUARD]> "
COMMAND_BAR = ".Add   .Check   .Init   .Find   .View   .Quit   .Help"


def main_screen_shown(screen):
    return screen.row_text(7).startswith(PROMPT) and COMMAND_BAR in screen.row_text(24)


def visible(screen):
    """Every cell as the eye sees it: the character, the background and
    blink, and the foreground of any character but a blank."""
    return [[(c.char, c.bg, c.blink, c.fg if c.char != " " else None) for c in row] for row in screen.grid]


class TerminalTestCase(unittest.TestCase):
    def started(self, rows=25, **options):
        session = DialguardSession(BINARY, rows=rows, **options)
        self.addCleanup(session.close)
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def wait_for_entry(self, session, typed):
        return session.wait_for(lambda s: s.row_trimmed(7) == (PROMPT + typed).rstrip())


class KeysTest(TerminalTestCase):
    def test_keys_without_a_character_are_dropped_by_the_line_entry(self):
        for term in ("xterm-256color", "xterm"):
            with self.subTest(term=term):
                session = self.started(term=term)
                session.type("abc")
                self.wait_for_entry(session, "abc")
                # Function, cursor and editing keys, Alt with a letter, Tab
                # and Ctrl keys (Ctrl-\ is no quit signal): none of them changes
                # the entry.
                session.keys("F1", "F5", "F10", "F12", "Up", "Down", "Right", "Home", "End", "IC", "DC",
                             "PPage", "NPage", "M-a", "M-x", "Tab", "C-a", "C-s", "C-q", "C-\\")
                session.type("d")
                screen = self.wait_for_entry(session, "abcd")
                self.assertEqual(session.cursor(), (7, 18), f"\n{screen}")

    def test_backspace_left_and_esc_erase(self):
        session = self.started()
        session.type("abcd")
        self.wait_for_entry(session, "abcd")
        session.backspace()
        self.wait_for_entry(session, "abc")
        session.keys("Left")
        self.wait_for_entry(session, "ab")
        session.escape()
        self.wait_for_entry(session, "")
        self.assertEqual(session.cursor(), (7, 14))
        # Typing starts again where the entry began.
        session.type("?")
        self.wait_for_entry(session, "?")
        session.enter()
        session.wait_for("Help Information")

    def test_bytes_outside_ascii_typed_on_a_utf8_keyboard_are_dropped(self):
        session = self.started()
        session.type("a\u00e9\u20ac\u2588b")
        screen = self.wait_for_entry(session, "ab")
        self.assertEqual(screen.row_trimmed(7), PROMPT + "ab")


class ResizeTest(TerminalTestCase):
    def test_a_shrunk_terminal_shows_a_notice_then_the_screen_comes_back(self):
        session = self.started(rows=25)
        session.type("ab")
        self.wait_for_entry(session, "ab")
        session.resize(20, 60)
        session.wait_for("at least 80 x 24")
        # Keys typed meanwhile are kept and shown once the screen is back.
        session.type("c")
        session.settle()
        session.resize(25, 80)
        screen = session.wait_for(main_screen_shown)
        self.assertEqual(screen.row_trimmed(7), PROMPT + "abc")
        self.assertEqual(screen.cell(1, 1).bg, 1, "the whole model is painted afresh")
        self.assertEqual(session.cursor(), (7, 17))


class SignalTest(TerminalTestCase):
    def test_hang_up_and_terminate_end_the_run_cleanly(self):
        for signal_number in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=signal_number.name):
                session = self.started()
                session.signal(signal_number)
                status = session.wait_exit()
                self.assertEqual(status, 128 + signal_number)
                # The terminal is restored and the last screen kept.
                screen = session.screen()
                self.assertIn(COMMAND_BAR, screen.row_text(24))
                self.assertEqual(screen.row_trimmed(25), f"[exit {128 + signal_number}]")

    def test_a_crash_restores_the_terminal(self):
        session = self.started()
        session.signal(signal.SIGSEGV)
        status = session.wait_exit()
        self.assertEqual(status, 128 + signal.SIGSEGV)
        # Out of the alternate screen: the shell's line is on the normal one.
        screen = session.screen()
        self.assertNotIn(COMMAND_BAR, screen.text())
        self.assertIn(f"[exit {128 + signal.SIGSEGV}]", screen.text())


class TerminalTypeTest(TerminalTestCase):
    def exited_at_start(self, term):
        session = DialguardSession(BINARY, term=term)
        self.addCleanup(session.close)
        session.start()
        return session, session.wait_exit()

    def test_a_terminal_that_cannot_address_the_cursor_is_refused_in_one_line(self):
        for term, complaint in (("dumb", "the terminal type 'dumb' cannot move the cursor"),
                                ("no-such-terminal", "the terminal type 'no-such-terminal' is not known")):
            with self.subTest(term=term):
                session, status = self.exited_at_start(term)
                self.assertEqual(status, 1)
                screen = session.screen()
                self.assertIn("dialguard: " + complaint, screen.flat_text())
                self.assertNotIn("DIALGUARD v.01", screen.text(), "nothing was drawn")

    def test_every_accepted_terminal_type_shows_the_screens_exactly(self):
        # Entries whose cursor wraps at once after the last column (ansi,
        # pc3, cons25: am without xenl) in a terminal that waits at the
        # margin, as every emulator does, and the usual ones; each screen is
        # the xterm-256color one, colours too where the entry has colour.
        terms = ("ansi", "pc3", "ansi.sys", "cons25", "linux", "vt100", "vt220", "xterm", "screen",
                 "tmux-256color", "rxvt", "putty")
        reference = self.screens_under("xterm-256color")
        for term in terms:
            if subprocess.run(["infocmp", term], capture_output=True).returncode != 0:
                continue
            with self.subTest(term=term):
                coloured = subprocess.run(["tput", "-T", term, "colors"], capture_output=True,
                                          text=True).stdout.strip() not in ("", "-1", "0")
                for (name, want), (_, got) in zip(reference, self.screens_under(term)):
                    self.assertEqual(got.text(), want.text(), f"{name} under {term}:\n{got}")
                    if coloured:
                        self.assertEqual(visible(got), visible(want), f"{name}'s colours under {term}")

    def screens_under(self, term):
        """The main screen, Help, the main screen again and a redraw after a
        long entry, each as the terminal shows it, with the cursor."""
        session = self.started(term=term)
        shown = [("main screen", session.screen(), session.cursor())]
        session.type("?")
        session.enter()
        shown.append(("Help", session.wait_for("Help Information"), session.cursor()))
        session.enter()
        shown.append(("main screen after Help", session.wait_for(main_screen_shown), session.cursor()))
        session.type("x" * 75)
        shown.append(("entry onto row 8", session.wait_for(lambda s: s.row_trimmed(8) == "x" * 8),
                      session.cursor()))
        session.enter()
        shown.append(("redraw", session.wait_for(lambda s: s.row_trimmed(8) == "" and main_screen_shown(s)),
                      session.cursor()))
        return [(f"{name} (cursor {cursor})", screen) for name, screen, cursor in shown]

    def test_the_last_screen_on_a_terminal_without_colour_has_none(self):
        session = self.started(term="vt100")
        session.type(".q")
        session.enter()
        session.wait_for("Thank you for using")
        session.type("x")
        self.assertEqual(session.wait_exit(), 0)
        screen = session.screen()
        self.assertIn("Thank you for using DIALGUARD v.01", screen.text())
        # Only the terminal's own grey, or its bold, on its own black.
        looks = {(cell.fg, cell.bg) for row in screen.grid for cell in row}
        self.assertLessEqual(looks, {(7, 0), (15, 0)}, looks)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_terminal.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
