"""What the end-to-end tests of the list dialogues share: a record's bytes
as the list holds them, the main screen at rest, a command typed at the
prompt, and the check of a centred band.
"""

import unittest

PROMPT = "[DIALGUARD]> "
COMMAND_BAR = ".Add   .Check   .Init   .Find   .View   .Quit   .Help"


def record(number, real_name, handle):
    return f"{number}\r\n{real_name}\r\n{handle}\r\n".encode("ascii")


def centred_column(body):
    """Where write_centred puts the first character of body from column 1."""
    return 40 - len(body) // 2


def main_screen_shown(screen):
    """The main screen with nothing typed at the prompt."""
    return screen.row_trimmed(7) == PROMPT.rstrip() and COMMAND_BAR in screen.row_text(24)


class DialogueTestCase(unittest.TestCase):
    def command(self, session, text, then_shown):
        session.type(text)
        session.enter()
        return session.wait_for(then_shown)

    def type_add_entry(self, session, real_name, handle, number):
        """With Add's empty real name line up: each field typed once its
        line shows, Enter after each, the number last."""
        session.type(real_name)
        session.enter()
        session.wait_for(lambda s: s.row_trimmed(8) == "Handle      :")
        session.type(handle)
        session.enter()
        session.wait_for(lambda s: "##########" in s.row_text(9))
        session.type(number)
        session.enter()

    def assert_band(self, screen, row, body, foreground, background, blink=False):
        """A centred band from column 1: the body centred, the band's
        background across columns 1-79, the body in one colour."""
        column = centred_column(body)
        text = screen.row_text(row)
        self.assertEqual(text[column - 1:column - 1 + len(body)], body, f"row {row}:\n{screen}")
        self.assertEqual(text.strip(), body, f"row {row}")
        self.assertEqual(screen.backgrounds(row, 1, 79), {background}, f"row {row} band")
        self.assertEqual(screen.foregrounds_of_text(row), {foreground}, f"row {row} text")
        self.assertEqual(screen.cell(row, column).blink, blink, f"row {row} blink")
