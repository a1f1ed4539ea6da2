"""Runs `dialguard door` as a BBS runs it, for end-to-end tests: on a
pseudo-terminal of its own, with the caller's side read by a real terminal
emulator (pyte) that decodes the output as code page 437 (or UTF-8) and
ANSI, the way a BBS terminal does.

DoorSession offers what tmux_harness.DialguardSession offers (type, keys,
enter, escape, ctrl_c, screen, wait_for, wait_exit, cursor, signal,
workdir), so a test written for the console runs unchanged against the door.
Keys go in as the bytes a BBS terminal sends for them (CR for Enter, DEL for
Backspace, ESC[D for Left, ESC O P for F1, 0x03 for Ctrl-C). The screen comes
back as tmux_harness.Screen, cells of DOS colours.

split_reads: the caller's bytes reach the program one byte per write, with
a short pause between (a BBS relaying a slow line), so every key sequence
crosses reads. relay: the door runs behind bbs_relay.py, on a socket rather
than a terminal, and every key sequence comes split across reads.
"""

import codecs
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import sys
import time

try:
    import pyte
except ImportError:
    # python3-pyte is pure Python: Debian's copy serves an interpreter of
    # another version (a pyenv one ahead on the PATH) as well.
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

from tmux_harness import Cell, Screen

_DOS_FOR_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
_ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]

# What a BBS terminal sends for tmux's key names.
KEY_BYTES = {
    "Enter": b"\r", "BSpace": b"\x7f", "Escape": b"\x1b", "Tab": b"\t", "C-c": b"\x03",
    "Left": b"\x1b[D", "Right": b"\x1b[C", "Up": b"\x1b[A", "Down": b"\x1b[B",
    "Home": b"\x1b[H", "End": b"\x1b[K", "IC": b"\x1b[2~", "DC": b"\x1b[3~",
    "PPage": b"\x1b[5~", "NPage": b"\x1b[6~",
    "F1": b"\x1bOP", "F2": b"\x1bOQ", "F3": b"\x1bOR", "F4": b"\x1bOS",
    "F5": b"\x1b[15~", "F6": b"\x1b[17~", "F7": b"\x1b[18~", "F8": b"\x1b[19~",
    "F9": b"\x1b[20~", "F10": b"\x1b[21~", "F11": b"\x1b[23~", "F12": b"\x1b[24~",
}


def dos_colour(name, bright):
    if name in _ANSI_NAMES:
        return _DOS_FOR_ANSI[_ANSI_NAMES.index(name)] + (8 if bright else 0)
    return None


class BlinkingScreen(pyte.Screen):
    """pyte's screen, which keeps no blink attribute, with one: the cells
    drawn while SGR 5 is in force."""

    def __init__(self, columns, rows):
        super().__init__(columns, rows)
        self.blinking = False
        self.blinking_cells = set()

    def select_graphic_rendition(self, *attrs, **kwargs):
        super().select_graphic_rendition(*attrs)
        for attr in attrs or (0,):
            if attr in (0, 25):
                self.blinking = False
            elif attr == 5:
                self.blinking = True

    def draw(self, data):
        for char in data:
            super().draw(char)
            cell = (self.cursor.y, self.cursor.x - 1)
            if self.blinking:
                self.blinking_cells.add(cell)
            else:
                self.blinking_cells.discard(cell)

    def erase_in_display(self, how=0, *args, **kwargs):
        # pyte 0.8 erases only the cells drawn before; a terminal erases
        # them all, in the current colours.
        super().erase_in_display(how, *args, **kwargs)
        if how in (2, 3):
            for y in range(self.lines):
                for x in range(self.columns):
                    self.buffer[y][x] = self.cursor.attrs
            self.blinking_cells.clear()

    def erase_in_line(self, how=0, *args, **kwargs):
        super().erase_in_line(how, *args, **kwargs)
        columns = {0: range(self.cursor.x, self.columns), 1: range(self.cursor.x + 1)}.get(how, range(self.columns))
        for x in columns:
            self.blinking_cells.discard((self.cursor.y, x))


class EmulatedScreen(Screen):
    """A Screen read from pyte's cells instead of a tmux capture."""

    def __init__(self, emulator, rows, columns, exit_status):
        self.rows = rows
        self.columns = columns
        self._exit_status = exit_status
        self.grid = []
        for y in range(rows):
            line = emulator.buffer[y]
            row = []
            for x in range(columns):
                char = line[x]
                fg = dos_colour(char.fg, char.bold)
                if fg is None:
                    fg = 15 if char.bold else 7
                bg = dos_colour(char.bg, False)
                row.append(Cell(char.data or " ", fg, 0 if bg is None else bg, (y, x) in emulator.blinking_cells))
            self.grid.append(row)

    def exit_status(self):
        return self._exit_status


class DoorSession:
    """One run of `dialguard door` on its own pseudo-terminal. Use it as a
    context manager, so the process and the temporary directory always go."""

    def __init__(self, binary, rows=25, columns=80, term=None, charset="cp437", workdir=None, env=None,
                 arguments=(), split_reads=False, relay=False, pty_size=None, answer_position_requests=True,
                 **_console_only):
        self.binary = os.path.abspath(binary)
        self.rows = rows
        self.columns = columns
        self.term = term
        self.charset = charset
        self.extra_env = dict(env or {})
        self.arguments = list(arguments)
        self.split_reads = split_reads
        self.relay = relay
        self.pty_size = pty_size or (rows, columns)
        self._base = tempfile.mkdtemp(prefix="dialguard-door-")
        self.workdir = workdir or os.path.join(self._base, "work")
        os.makedirs(self.workdir, exist_ok=True)
        self.received = bytearray()
        self._emulator = BlinkingScreen(columns, rows)
        # As a BBS terminal does, the emulator answers ESC[6n with where its
        # cursor stands; answer_position_requests=False: a terminal that never does.
        self.answer_position_requests = answer_position_requests
        self.position_requests = 0
        self._emulator.write_process_input = self._answer_terminal_request
        self._stream = pyte.Stream(self._emulator)
        self._decoder = codecs.getincrementaldecoder("cp437" if charset == "cp437" else "utf-8")("replace")
        self._lock = threading.Lock()
        self._process = None
        self._stderr = None
        self._master = None
        self._reader = None
        self._status = None

    # --- lifetime -------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", self.pty_size[0], self.pty_size[1], 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("TERM", "TERMINFO", "TMUX")}
        if self.term is not None:
            env["TERM"] = self.term
        env.update(self.extra_env)
        arguments = [self.binary, "door"]
        if self.relay:
            arguments = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "bbs_relay.py")] + arguments
        if self.charset != "cp437":
            arguments += ["--charset", self.charset]
        # Standard error apart from the caller's line: a door must never
        # write to it (a BBS may show it to the caller), and a test sees
        # what it did write.
        self._stderr = tempfile.TemporaryFile(dir=self._base)
        self._process = subprocess.Popen(arguments + self.arguments, stdin=slave, stdout=slave, stderr=self._stderr,
                                         cwd=self.workdir, env=env, start_new_session=True,
                                         preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self._master = master
        self._reader = threading.Thread(target=self._read_output, daemon=True)
        self._reader.start()

    def close(self):
        if self._process is not None and self._process.poll() is None:
            self._process.kill()
            self._process.wait()
        if self._reader is not None:
            self._reader.join(timeout=2)
        if self._master is not None:
            try:
                os.close(self._master)
            except OSError:
                pass
            self._master = None
        if getattr(self, "_stderr", None) is not None:
            self._stderr.close()
        shutil.rmtree(self._base, ignore_errors=True)

    def _answer_terminal_request(self, data):
        if data.endswith("R"):
            self.position_requests += 1
        if self.answer_position_requests and self._master is not None:
            try:
                os.write(self._master, data.encode("ascii"))
            except OSError:
                pass

    def hang_up(self):
        """Drops the line: the caller's side of the pseudo-terminal closes."""
        master, self._master = self._master, None
        os.close(master)

    def _read_output(self):
        while True:
            master = self._master
            if master is None:
                break
            try:
                ready, _, _ = select.select([master], [], [], 0.1)
                if not ready:
                    if self._process.poll() is not None:
                        break
                    continue
                chunk = os.read(master, 65536)
            except (OSError, ValueError):
                break
            if not chunk:
                break
            with self._lock:
                self.received += chunk
                self._stream.feed(self._decoder.decode(chunk))
        # As the console's wrapper does: the status where the cursor stands.
        status = self._process.wait()
        with self._lock:
            self._stream.feed(f"[exit {status if status >= 0 else 128 - status}]")

    def standard_error(self):
        """What the door wrote to standard error (it should be nothing)."""
        self._stderr.seek(0)
        return self._stderr.read()

    # --- keys -----------------------------------------------------------

    def send(self, data):
        if self.split_reads:
            for byte in data:
                os.write(self._master, bytes([byte]))
                time.sleep(0.02)
        else:
            os.write(self._master, data)

    def type(self, text):
        if text:
            self.send(text.encode("cp437" if self.charset == "cp437" else "utf-8", errors="replace"))

    def keys(self, *names):
        for name in names:
            if name == "Escape":
                self.escape()
            else:
                self.send(KEY_BYTES[name] if name in KEY_BYTES else name.encode("ascii"))

    def enter(self):
        self.send(b"\r")

    def backspace(self):
        self.send(b"\x7f")

    def escape(self):
        # Alone, and given time to count as alone on a slow line.
        time.sleep(0.1)
        self.send(b"\x1b")
        time.sleep(0.4)

    def ctrl_c(self):
        self.send(b"\x03")

    def resize(self, rows, columns):
        raise NotImplementedError("a door keeps the size it started with")

    def program_pid(self):
        return self._process.pid if self._process.poll() is None else None

    def signal(self, signal_number):
        if self._process.poll() is not None:
            raise AssertionError("the program is not running")
        os.kill(self._process.pid, signal_number)

    # --- screen ---------------------------------------------------------

    def exit_status(self):
        """The status once the program has ended and the caller's side has
        read all it sent, else None."""
        if self._process.poll() is None or (self._reader is not None and self._reader.is_alive()):
            return None
        status = self._process.returncode
        return status if status >= 0 else 128 - status

    def screen(self):
        return self._screen()

    def _screen(self):
        with self._lock:
            return EmulatedScreen(self._emulator, self.rows, self.columns, self.exit_status())

    def cursor(self):
        with self._lock:
            return self._emulator.cursor.y + 1, self._emulator.cursor.x + 1

    def wait_for(self, condition, timeout=5.0):
        check = (lambda s: condition in s.text()) if isinstance(condition, str) else condition
        deadline = time.monotonic() + timeout
        while True:
            with self._lock:
                seen = len(self.received)
            screen = self._screen()
            if check(screen):
                time.sleep(0.05)
                with self._lock:
                    settled = len(self.received) == seen
                if settled:
                    return screen
            elif time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {condition!r}; the screen:\n{screen}")
            if time.monotonic() > deadline + timeout:
                raise AssertionError(f"the screen never settled showing {condition!r}:\n{screen}")
            time.sleep(0.05)

    def wait_exit(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while self.exit_status() is None:
            if time.monotonic() > deadline:
                raise AssertionError(f"the door did not end; the screen:\n{self._screen()}")
            time.sleep(0.05)
        if self._reader is not None:
            self._reader.join(timeout=2)
        return self.exit_status()

    def settle(self, seconds=0.3):
        time.sleep(seconds)

    def output_since(self, mark):
        with self._lock:
            return bytes(self.received[mark:])

    def output_mark(self):
        with self._lock:
            return len(self.received)
