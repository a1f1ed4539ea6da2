"""One walk through the full screen as the sysop takes it (Check, Add, a
duplicate, View, Find, Init refused, Quit), run once at the console (tmux)
and once as a door a caller reaches through a BBS, with every screen the
walk waits for compared cell for cell (character, DOS foreground and
background, blink) and the cursor with it.

A step is (what it shows, the keys, the screen it waits for). Keys are
text typed as it stands, with ENTER where the sysop presses Enter.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import DialguardSession, main_screen_shown, record_bytes  # noqa: E402
from test_door_screens import screen_difference  # noqa: E402

ENTER = "\r"
LIST = (record_bytes("5550101234", "Ann Lee", "Quill") + record_bytes("5550109876", "Bo Tran", "Kite") +
        record_bytes("555-777-88", "Cy Dahl", "Owl"))
GOODBYE = "Thank you for using"


def _row(number, text):
    return lambda s: s.row_trimmed(number) == text


STEPS = (
    ("the main screen", [], main_screen_shown),
    ("Check asks for a number", [".c", ENTER], _row(7, "Number: ##########")),
    ("Check finds a known number", ["5550109876", ENTER], "Number found"),
    ("the search ends", ["q"], main_screen_shown),
    ("Add asks for the real name", [".a", ENTER], _row(7, "Real name   :")),
    ("Add asks for the handle", ["Eve Quist", ENTER], _row(8, "Handle      :")),
    ("Add asks for the number", ["Nighthawk", ENTER], _row(9, "Number      : ##########")),
    ("Add stores a new caller", ["5550104444", ENTER], "Another"),
    ("Add again", ["y"], lambda s: s.row_trimmed(7) == "Real name   :" and s.row_trimmed(8) == ""),
    ("the duplicate's handle", ["Fay Ruiz", ENTER], _row(8, "Handle      :")),
    ("the duplicate's number", ["Kite II", ENTER], _row(9, "Number      : ##########")),
    ("the duplicate is shown", ["5550109876", ENTER], "Number already exists!"),
    ("the duplicate is not added", ["b"], lambda s: "Another" in s.text() and s.row_trimmed(18) == ""),
    ("Add ends", ["n"], main_screen_shown),
    ("View asks where", [".v", ENTER], lambda s: s.row_trimmed(24).strip().startswith("print to [S]creen")),
    ("View lists the records", ["s"], "End of File"),
    ("View ends", [" "], main_screen_shown),
    ("Find asks", [".f", ENTER], _row(7, "Find:")),
    ("Find finds a handle", ["QUI", ENTER], "Entry found"),
    ("Find ends", ["q"], main_screen_shown),
    ("Init asks to be sure", [".i", ENTER], lambda s: "[Y]es or [N]o" in s.row_text(24)),
    ("Init refused", ["n"], main_screen_shown),
    ("Quit says goodbye", [".q", ENTER], GOODBYE),
)
LIST_AFTER = LIST + record_bytes("5550104444", "Eve Quist", "Nighthawk")


def press(session, keys):
    for key in keys:
        if key == ENTER:
            session.enter()
        else:
            session.type(key)


def wait(session, condition, timeout=10.0):
    return session.wait_for(condition, timeout=timeout)


def console_walk(binary, steps=STEPS, list_bytes=LIST):
    """The screens and cursors the console shows at each step."""
    workdir = tempfile.mkdtemp(prefix="dialguard-walk-")
    try:
        with open(os.path.join(workdir, "DGLIST.DAT"), "wb") as f:
            f.write(list_bytes)
        seen = []
        with DialguardSession(binary, rows=25, workdir=workdir) as console:
            for _, keys, condition in steps:
                press(console, keys)
                seen.append((wait(console, condition), console.cursor()))
        return seen
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def door_walk(caller, console_seen, steps=STEPS):
    """Takes the caller through the steps; the differences from the
    console's screens, one text per step that differs."""
    differences = []
    for (what, keys, condition), (console, console_cursor) in zip(steps, console_seen):
        press(caller, keys)
        door = wait(caller, condition)
        difference = screen_difference(console, door)
        if difference:
            differences.append(f"{what}: {difference}\nconsole:\n{console}\ndoor:\n{door}")
        elif caller.cursor() != console_cursor:
            differences.append(f"{what}: the cursor at {caller.cursor()}, at the console {console_cursor}")
    return differences


def door_processes(binary, board_root):
    """The pids of doors running from a board: binary's processes whose
    command line says door and names the board's folder (its drop file)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                arguments = f.read().split(b"\0")
        except OSError:
            continue
        if arguments[0] == binary.encode() and b"door" in arguments and board_root.encode() in b" ".join(arguments):
            found.append(int(pid))
    return found
