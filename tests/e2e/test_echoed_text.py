"""End-to-end tests of messages that quote outside text back (an unknown
option, a file name, a column's name, a drop file's path): on a terminal
the screen's glyphs, never the raw bytes, so an argument cannot retitle the
window or clear the screen; in a pipe, \\x escapes.

Run: python3 tests/e2e/test_echoed_text.py path/to/dialguard
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import run_on_terminal  # noqa: E402

BINARY = None
UTF8 = {"LC_ALL": "C.UTF-8"}
TITLE = "\x1b]0;OWNED\x07"
HOSTILE = TITLE + "\r\x9b"
CASES = [
    ["-" + HOSTILE, "check", "5550101234"],
    ["check", "-" + HOSTILE, "5550101234"],
    [HOSTILE],
    ["--list", HOSTILE + "/DGLIST.DAT", "check", "5550101234"],
    ["import", "--columns", "number=" + HOSTILE, "x.csv"],
    ["check", "--drop-file", HOSTILE],
]
# The door's own refusal of such a path is in test_door.py: it goes to the
# caller's screen, through the door's glyphs.


class EchoedText(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dialguard-echo-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "x.csv"), "w") as f:
            f.write("Tel,Name,Handle\n5550109876,Bo Tran,Kite\n")
        # An empty list, so that the import reads the file's header.
        open(os.path.join(self.folder, "DGLIST.DAT"), "w").close()

    def environment(self, extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        env.update(extra)
        return env

    def on_terminal(self, args, env):
        return run_on_terminal(BINARY, args, self.folder, self.environment(env))

    def test_a_terminal_gets_glyphs_never_the_bytes(self):
        for args in CASES:
            for env, shown_as in ((UTF8, "\u2190]0;OWNED\u2022\u266a\u00a2".encode()), ({}, b"?]0;OWNED???")):
                with self.subTest(args=args[0] if args[0] != HOSTILE else "command", locale=bool(env)):
                    status, shown = self.on_terminal([a.encode("latin-1") for a in args], env)
                    self.assertEqual(status, 2)
                    self.assertIn(shown_as, shown)
                    for raw in (b"\x1b", b"\x07", b"\x9b"):
                        self.assertNotIn(raw, shown)
                    # The terminal's own line ends (ONLCR) are the only CRs.
                    self.assertNotIn(b"\r", shown.replace(b"\r\n", b""))

    def test_a_pipe_gets_escapes(self):
        for args in CASES:
            with self.subTest(args=args[0] if args[0] != HOSTILE else "command"):
                done = subprocess.run([BINARY] + [a.encode("latin-1") for a in args], cwd=self.folder,
                                      capture_output=True, env=self.environment(UTF8), timeout=30)
                self.assertEqual(done.returncode, 2)
                self.assertIn(b"\\x1b]0;OWNED\\x07\\x0d\\x9b", done.stderr)
                self.assertNotIn(b"\x1b", done.stderr)

    @unittest.skipUnless(shutil.which("tmux"), "needs tmux")
    def test_an_argument_cannot_retitle_a_real_terminal(self):
        socket = os.path.join(self.folder, "tmux.sock")
        tmux = ["tmux", "-S", socket, "-f", "/dev/null"]
        command = f"{shlex.quote(BINARY)} {shlex.quote('-' + TITLE)}; echo done; exec sleep 60"
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "24", "-e", "LC_ALL=C.UTF-8",
                               "sh", "-c", command], check=True, cwd=self.folder)
        self.addCleanup(subprocess.run, tmux + ["kill-server"], capture_output=True)
        deadline = time.monotonic() + 10
        screen = ""
        while "done" not in screen and time.monotonic() < deadline:
            time.sleep(0.05)
            screen = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout
        self.assertIn("dialguard: unknown option '-\u2190]0;OWNED\u2022'", screen)
        title = subprocess.run(tmux + ["display-message", "-p", "#{pane_title}"], capture_output=True,
                               text=True).stdout.strip()
        self.assertNotEqual(title, "OWNED")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_echoed_text.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
