"""End-to-end tests of the command shell in a real terminal: the main screen,
the prompt, Help, Quit and the goodbye screen that stays after the run, the
break key, and the start-up size check.

Run: python3 tests/e2e/test_shell.py path/to/dialguard
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession  # noqa: E402

BINARY = None
PROMPT = "[DIALGUARD]> "
TITLE = "DIALGUARD v.01"
COMMAND_BAR = ".Add   .Check   .Init   .Find   .View   .Quit   .Help"
HELP_TITLE = "DIALGUARD v.01 - Help Information"
ANY_KEY = "Press any key to continue"
SIZES = (25, 24)  # terminal rows; 80 columns each

BLACK, BLUE, CYAN, RED, MAGENTA, GREY, DARK_GREY = 0, 1, 3, 4, 5, 7, 8
LIGHT_CYAN, LIGHT_RED, YELLOW, WHITE = 11, 12, 14, 15


def centred_column(body):
    """Where write_centred puts the first character of body from column 1."""
    return 40 - len(body) // 2


def main_screen_shown(screen):
    return screen.row_text(7).startswith(PROMPT) and COMMAND_BAR in screen.row_text(24)


class ShellTestCase(unittest.TestCase):
    def session(self, rows=25, **options):
        session = DialguardSession(BINARY, rows=rows, **options)
        self.addCleanup(session.close)
        session.start()
        return session

    def started(self, rows=25, **options):
        session = self.session(rows, **options)
        session.wait_for(main_screen_shown)
        return session

    def assert_band(self, screen, row, body, foreground, background):
        """A write_centred band from column 1: body centred, the band's
        background across columns 1-79, column 80 untouched (black)."""
        column = centred_column(body)
        text = screen.row_text(row)
        self.assertEqual(text[column - 1:column - 1 + len(body)], body, f"row {row}:\n{screen}")
        self.assertEqual(text.strip(), body, f"row {row}")
        self.assertEqual(screen.backgrounds(row, 1, 79), {background}, f"row {row} band")
        self.assertEqual(screen.cell(row, 80).bg, BLACK, f"row {row} column 80")
        self.assertEqual(screen.foregrounds_of_text(row), {foreground}, f"row {row} text")

    def assert_blank_black(self, screen, rows):
        for row in rows:
            self.assertEqual(screen.row_trimmed(row), "", f"row {row} should be blank:\n{screen}")
            self.assertEqual(screen.backgrounds(row, 1, 80), {BLACK}, f"row {row} background")

    def assert_main_screen(self, screen, session):
        self.assert_band(screen, 1, TITLE, YELLOW, BLUE)
        self.assert_blank_black(screen, [2, 4, 5, 6] + list(range(8, 24)))
        notice = screen.row_trimmed(3).strip()
        self.assertTrue(notice, "the maker's notice on row 3")
        self.assertEqual(screen.foregrounds_of_text(3), {WHITE})
        self.assertEqual(screen.backgrounds(3, 1, 80), {BLACK})
        self.assert_band(screen, 24, COMMAND_BAR, YELLOW, RED)
        self.assertEqual(screen.row_trimmed(7), PROMPT.rstrip())
        self.assertEqual({screen.cell(7, c).fg for c in range(1, 13)}, {CYAN}, "the prompt is cyan")
        self.assertEqual(screen.backgrounds(7, 1, 80), {BLACK})
        self.assertEqual(session.cursor(), (7, 14), "typing starts after the prompt")


class MainScreenTest(ShellTestCase):
    def test_every_row_and_its_colours(self):
        for rows in SIZES:
            with self.subTest(rows=rows):
                session = self.started(rows)
                self.assert_main_screen(session.screen(), session)
                if rows == 25:
                    self.assert_blank_black(session.screen(), [25])

    def test_colours_are_the_same_on_an_eight_colour_terminal(self):
        # Plain xterm: bright foregrounds come as bold, read back as bright.
        session = self.started(25, term="xterm")
        self.assert_main_screen(session.screen(), session)

    def test_enter_alone_redraws_and_prompts_again(self):
        session = self.started()
        session.enter()
        # Enter moves the cursor to row 8; the redraw brings it back.
        session.wait_for(lambda s: session.cursor() == (7, 14))
        self.assert_main_screen(session.screen(), session)

    def test_an_unknown_command_redraws_with_an_empty_prompt(self):
        session = self.started()
        session.type("hello")
        session.wait_for(lambda s: s.row_trimmed(7) == PROMPT + "hello")
        session.enter()
        screen = session.wait_for(lambda s: s.row_trimmed(7) == PROMPT.rstrip())
        self.assert_main_screen(screen, session)

    def test_a_long_command_wraps_onto_row_8_and_is_not_recognised(self):
        for rows in SIZES:
            with self.subTest(rows=rows):
                session = self.started(rows)
                command = ".q" + "x" * 98  # 100 characters, a Quit spelling in front
                session.type(command)
                screen = session.wait_for(lambda s: s.row_trimmed(8) == command[67:])
                self.assertEqual(screen.row_text(7), PROMPT + command[:67])
                self.assertEqual({screen.cell(8, c).fg for c in range(1, 34)}, {CYAN})
                self.assertEqual(session.cursor(), (8, 34))
                session.enter()
                screen = session.wait_for(lambda s: s.row_trimmed(8) == "")
                self.assert_main_screen(screen, session)


class HelpTest(ShellTestCase):
    def test_question_mark_and_dot_h_show_help_until_any_key(self):
        for spelling in ("?", ".h"):
            with self.subTest(spelling=spelling):
                session = self.started()
                session.type(spelling)
                session.enter()
                screen = session.wait_for(HELP_TITLE)
                self.assert_band(screen, 1, HELP_TITLE, WHITE, MAGENTA)
                self.assertEqual(screen.row_trimmed(7), ".Add   (.a) - Add a phone number to the list.")
                self.assertEqual(screen.row_trimmed(10), ".Quit  (.q) - Exit DIALGUARD.")
                self.assert_band(screen, 24, ANY_KEY, YELLOW, RED)
                # A command letter only leaves the help screen.
                session.type("q")
                screen = session.wait_for(main_screen_shown)
                self.assert_main_screen(screen, session)


class QuitTest(ShellTestCase):
    def goodbye_kept(self, rows, spelling):
        session = self.started(rows)
        session.type(spelling)
        session.enter()
        session.wait_for("Thank you for using")
        session.type("x")
        status = session.wait_exit()
        return session.screen(), status

    def assert_goodbye_kept(self, screen, rows):
        # Rows 1-24 are put back on the normal screen; the shell's line
        # comes below them. On a 24-row terminal that line scrolls row 1 off.
        shift = 0 if rows > 24 else 1
        at = lambda row: row - shift  # noqa: E731
        self.assert_band(screen, at(8), "Thank you for using DIALGUARD v.01", YELLOW, MAGENTA)
        expected = {
            12: ("This and other great shareware programs written by", LIGHT_CYAN),
            14: ("Corvane Software", LIGHT_RED),
            16: ("for", DARK_GREY),
            17: ("The Velmire BBS", WHITE),
        }
        for row, (body, foreground) in expected.items():
            self.assert_band(screen, at(row), body, foreground, BLACK)
        self.assertTrue(screen.row_trimmed(at(18)).strip(), "the board's number on row 18")
        self.assertEqual(screen.foregrounds_of_text(at(18)), {GREY})
        self.assert_blank_black(screen, [at(r) for r in (2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 15, 19, 20, 21, 22, 23, 24)])
        self.assertEqual(screen.row_trimmed(at(25)), "[exit 0]", "the shell's line comes below row 24")

    def test_every_spelling_quits_and_leaves_the_goodbye_screen(self):
        for rows in SIZES:
            for spelling in (".q", ".Q", ".quit", ".Quit", ".QUIT"):
                with self.subTest(rows=rows, spelling=spelling):
                    screen, status = self.goodbye_kept(rows, spelling)
                    self.assertEqual(status, 0)
                    self.assert_goodbye_kept(screen, rows)

    def test_near_misses_redraw_the_main_screen(self):
        session = self.started()
        for near_miss in (".QuIt", "q", " .q", ".q ", "quit"):
            with self.subTest(text=near_miss):
                session.type(near_miss)
                session.wait_for(lambda s: s.row_text(7).startswith(PROMPT + near_miss))
                session.enter()
                screen = session.wait_for(lambda s: s.row_trimmed(7) == PROMPT.rstrip())
                self.assert_main_screen(screen, session)
                self.assertIsNone(screen.exit_status())


class BreakTest(ShellTestCase):
    def test_ctrl_c_at_the_prompt_ends_the_run_at_the_next_text(self):
        for rows in SIZES:
            with self.subTest(rows=rows):
                session = self.started(rows)
                session.ctrl_c()
                session.settle()
                # The break does not end the wait; typing still echoes.
                session.type("ab")
                screen = session.wait_for(lambda s: s.row_trimmed(7) == PROMPT + "ab")
                self.assert_band(screen, 1, TITLE, YELLOW, BLUE)
                self.assertIsNone(screen.exit_status())
                session.enter()
                status = session.wait_exit()
                self.assertEqual(status, 130)
                # The loop cleared the screen and its first text, the title,
                # met the break: nothing was written after the clear.
                screen = session.screen()
                shift = 0 if rows > 24 else 1
                self.assert_blank_black(screen, range(1, 25 - shift))
                self.assertEqual(screen.row_trimmed(25 - shift), "[exit 130]")


class TerminalSizeTest(ShellTestCase):
    def test_a_terminal_smaller_than_80_by_24_is_refused(self):
        for rows, columns in ((23, 80), (24, 79)):
            with self.subTest(rows=rows, columns=columns):
                session = self.session(rows, columns=columns)
                status = session.wait_exit()
                self.assertEqual(status, 1)
                screen = session.screen()
                self.assertIn("at least 80 columns and 24 rows", screen.flat_text())
                self.assertNotIn(TITLE, screen.text(), "nothing was drawn")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_shell.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
