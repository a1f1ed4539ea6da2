"""A caller on a BBS over telnet, as a BBS terminal is one: the board's
bytes decoded as code page 437 (or UTF-8) and ANSI by a terminal emulator
(pyte), its telnet options answered, its cursor position report (ESC[6n)
answered from the emulator's cursor, keys sent as BBS terminals send them.

The screen comes back as the e2e harness's Screen (DOS colours a cell), so
a door's screens compare with the console's as the door tests compare them.

Telnet: the caller agrees to binary and suppress-go-ahead in both
directions, to the server's echo, to the terminal type (answering
TERMINAL_TYPE) and the window size (answering with its own size), and
refuses every other option. It answers a request only when it changes the
option's state: WWIV answers every DO SGA with a new WILL SGA, and a caller
that answered each would loop with it for ever.
"""

import codecs
import os
import re
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import BlinkingScreen, EmulatedScreen, KEY_BYTES, pyte  # noqa: E402

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31
OURS = {BINARY, SGA, TTYPE, NAWS}  # options the caller will enable on its side
THEIRS = {BINARY, ECHO, SGA}  # options the caller lets the server enable


_CONTROL = re.compile(r"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[@-_]|[\x00-\x08\x0b-\x1f]")


class ReportingScreen(BlinkingScreen):
    """The emulator, its answers (the cursor position report) sent back."""

    def __init__(self, columns, rows, answer):
        super().__init__(columns, rows)
        self._answer = answer

    def sco_save_cursor(self, *_):
        self.save_cursor()

    def sco_restore_cursor(self, *_):
        self.restore_cursor()

    def cursor_back(self, count=None, *more):
        # CSI Ps ; Ps SP D is SyncTERM's font selection, which pyte reads
        # as a cursor move; a real cursor move has one parameter.
        if not more:
            super().cursor_back(count)

    def write_process_input(self, data):
        self._answer(data.encode("ascii"))


class BbsStream(pyte.Stream):
    """pyte's parser, with the ANSI.SYS save and restore of the cursor
    (ESC[s, ESC[u) that BBS software sends."""

    csi = dict(pyte.Stream.csi, s="sco_save_cursor", u="sco_restore_cursor")


class TelnetCaller:
    def __init__(self, port, host="127.0.0.1", rows=25, columns=80, terminal_type="ANSI", charset="cp437"):
        self.rows, self.columns = rows, columns
        self.terminal_type = terminal_type
        self.charset = charset
        self.received = bytearray()  # the board's data bytes, telnet taken off
        self._lock = threading.Lock()
        self._emulator = ReportingScreen(columns, rows, self._send_raw)
        self._stream = BbsStream(self._emulator)
        self._decoder = codecs.getincrementaldecoder(charset)("replace")
        self._ours, self._theirs = set(), set()
        self._pending = bytearray()
        self._sent_at = 0  # how much had arrived when the caller last sent
        self.emulator_errors = []
        deadline = time.monotonic() + 10
        while True:
            try:
                self._socket = socket.create_connection((host, port), timeout=2)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        self._socket.settimeout(None)
        self.closed = threading.Event()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    # --- the line -------------------------------------------------------

    def _send_raw(self, data):
        try:
            self._socket.sendall(data)
        except OSError:
            pass

    def _read(self):
        while True:
            try:
                chunk = self._socket.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            self._pending += chunk
            data = self._take_telnet()
            if data:
                with self._lock:
                    self.received += data
                    try:
                        self._stream.feed(self._decoder.decode(data))
                    except TypeError as error:  # a sequence pyte cannot take
                        self.emulator_errors.append(f"{error} in {data[-80:]!r}")
        self.closed.set()

    def _take_telnet(self):
        """The data bytes of what has arrived, the commands answered; an
        incomplete command is left for the next read."""
        data = bytearray()
        buffer = self._pending
        i = 0
        while i < len(buffer):
            byte = buffer[i]
            if byte != IAC:
                data.append(byte)
                i += 1
                continue
            if i + 1 >= len(buffer):
                break
            command = buffer[i + 1]
            if command == IAC:
                data.append(IAC)
                i += 2
            elif command in (DO, DONT, WILL, WONT):
                if i + 2 >= len(buffer):
                    break
                self._negotiate(command, buffer[i + 2])
                i += 3
            elif command == SB:
                end = buffer.find(bytes([IAC, SE]), i + 2)
                if end < 0:
                    break
                self._subnegotiate(bytes(buffer[i + 2:end]))
                i = end + 2
            else:
                i += 2
        self._pending = buffer[i:]
        return bytes(data)

    def _negotiate(self, command, option):
        if command == DO:
            if option in OURS and option not in self._ours:
                self._ours.add(option)
                self._send_raw(bytes([IAC, WILL, option]))
                if option == NAWS:
                    self._send_raw(bytes([IAC, SB, NAWS, 0, self.columns, 0, self.rows, IAC, SE]))
            elif option not in OURS and option not in self._ours:
                self._ours.add(option)  # refused once
                self._send_raw(bytes([IAC, WONT, option]))
        elif command == DONT:
            if option in self._ours and option in OURS:
                self._ours.discard(option)
                self._send_raw(bytes([IAC, WONT, option]))
        elif command == WILL:
            if option in THEIRS and option not in self._theirs:
                self._theirs.add(option)
                self._send_raw(bytes([IAC, DO, option]))
            elif option not in THEIRS and option not in self._theirs:
                self._theirs.add(option)
                self._send_raw(bytes([IAC, DONT, option]))
        elif command == WONT:
            if option in self._theirs and option in THEIRS:
                self._theirs.discard(option)
                self._send_raw(bytes([IAC, DONT, option]))

    def _subnegotiate(self, body):
        if body[:2] == bytes([TTYPE, 1]):  # SEND
            self._send_raw(bytes([IAC, SB, TTYPE, 0]) + self.terminal_type.encode("ascii") + bytes([IAC, SE]))

    # --- keys -----------------------------------------------------------

    def send(self, data):
        """The caller's bytes, 0xFF doubled as telnet has it."""
        self._sent_at = self.mark()
        self._send_raw(bytes(data).replace(b"\xff", b"\xff\xff"))

    def type(self, text):
        self.send(text.encode(self.charset, errors="replace"))

    def enter(self):
        self.send(b"\r")

    def line(self, text):
        self.type(text)
        self.enter()

    def keys(self, *names):
        for name in names:
            if name == "Escape":
                self.escape()
            else:
                self.send(KEY_BYTES[name] if name in KEY_BYTES else name.encode("ascii"))

    def escape(self):
        time.sleep(0.1)
        self.send(b"\x1b")
        time.sleep(0.4)

    def backspace(self):
        self.send(b"\x7f")

    def hang_up(self):
        """Drops the line at once, as a caller's modem does."""
        try:
            self._socket.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self._socket.close()

    def close(self):
        self.hang_up()
        self._reader.join(timeout=2)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # --- screen ---------------------------------------------------------

    def screen(self):
        with self._lock:
            return EmulatedScreen(self._emulator, self.rows, self.columns, None)

    def cursor(self):
        with self._lock:
            return self._emulator.cursor.y + 1, self._emulator.cursor.x + 1

    def mark(self):
        with self._lock:
            return len(self.received)

    def since(self, mark):
        with self._lock:
            return bytes(self.received[mark:])

    def wait_for(self, condition, timeout=10.0, settle=0.15):
        """The screen once it shows condition (text, or a test of the
        Screen) and nothing more has arrived for settle seconds."""
        check = (lambda s: condition in s.text()) if isinstance(condition, str) else condition
        deadline = time.monotonic() + timeout
        while True:
            seen = self.mark()
            screen = self.screen()
            if check(screen):
                time.sleep(settle)
                if self.mark() == seen:
                    return screen
                continue
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {condition!r}; the caller's screen:\n{screen}")
            if self.closed.is_set() and self.mark() == seen:
                raise AssertionError(f"the board hung up before {condition!r}; the caller's screen:\n{screen}")
            time.sleep(0.05)

    def expect(self, text, timeout=15.0):
        """Waits for text among what the board sent since the caller last
        sent anything, control sequences taken out; returns that text."""
        deadline = time.monotonic() + timeout
        while True:
            arrived = _CONTROL.sub("", self.since(self._sent_at).decode(self.charset, "replace"))
            if text in arrived:
                return arrived
            if time.monotonic() > deadline or (self.closed.is_set() and text not in arrived):
                raise AssertionError(f"no {text!r} from the board; it sent {arrived[-400:]!r}; "
                                     f"the caller's screen:\n{self.screen()}")
            time.sleep(0.03)

    def wait_for_bytes(self, needle, since=0, timeout=10.0):
        deadline = time.monotonic() + timeout
        while needle not in self.since(since):
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {needle!r}; the caller's screen:\n{self.screen()}")
            time.sleep(0.05)

    def wait_closed(self, timeout=10.0):
        if not self.closed.wait(timeout):
            raise AssertionError(f"the board did not hang up; the caller's screen:\n{self.screen()}")
