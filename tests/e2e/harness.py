"""The end-to-end tests' one harness: the real dialguard binary driven as
a user meets it, and what the tests read back.

- The command line: run() (a process with its output captured, as any user)
  and run_on_terminal() (its output on a pseudo-terminal), both started by
  the one spawner of this module; Scratch, a fresh folder; the list's bytes
  (record_bytes, read_records) and its lock (hold_list_lock).
- The console: DialguardSession runs the binary in a real terminal, a tmux
  server of its own, and reads its screen back cell by cell (Screen: the
  character, the DOS foreground and background, blink).
- The door: DoorSession runs `dialguard door` as a BBS does, on a
  pseudo-terminal read by a terminal emulator (pyte) decoding code page 437
  (or UTF-8) and ANSI. It offers what DialguardSession offers (type, keys,
  enter, escape, ctrl_c, screen, wait_for, wait_exit, cursor, signal,
  workdir), so a test written for the console runs unchanged against the
  door.
- The dialogues: DialogueTestCase, the main screen at rest (PROMPT,
  main_screen_shown), a centred band's check.

The console's wrapper, under tmux:

    sh -c 'trap : INT; BIN; printf "[exit %d]" $?; exec sleep ...'

keeps the screen the program left behind, with "[exit N]" where the
shell's prompt would come; the door's reader writes the same at the cursor
once the door has ended.

tmux's capture leaves out cells that were erased with a background colour at
the end of a line (it keeps only their characters). So the program is given a
private copy of the terminal's terminfo entry, under the same name, without
"bce": curses then writes every coloured blank as a character, and the
capture shows every cell's colours. Cells a capture does not show are blanks
in the default colours, read as light grey on black.

The door's keys go in as the bytes a BBS terminal sends for them (CR for
Enter, DEL for Backspace, ESC[D for Left, ESC O P for F1, 0x03 for Ctrl-C).
split_reads: the caller's bytes reach the program one byte per write, with
a short pause between (a BBS relaying a slow line), so every key sequence
crosses reads. relay: the door runs behind bbs_relay.py, on a socket rather
than a terminal.

Typical use:

    with DialguardSession(binary, rows=25) as session:
        screen = session.wait_for("[DIALGUARD]>")
        session.type(".q"); session.enter()
        status = session.wait_exit()
"""

import codecs
import fcntl
import os
import pty
import pwd
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest
from dataclasses import dataclass

try:
    import pyte
except ImportError:
    # python3-pyte is pure Python: Debian's copy serves an interpreter of
    # another version (a pyenv one ahead on the PATH) as well.
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

_HERE = os.path.dirname(os.path.abspath(__file__))


# --- Processes --------------------------------------------------------------


def run(binary, args, cwd, stdin=None, timeout=60, env=None, user=None, stdout=subprocess.PIPE):
    """Runs dialguard with args in cwd: as user if given, with env on top of
    this process's environment. Returns (status, stdout bytes, stderr text)."""
    done = subprocess.run([binary] + list(args), cwd=cwd, input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=timeout, env=dict(os.environ, **env) if env else None, user=user, group=user)
    return done.returncode, done.stdout, done.stderr.decode("latin-1")


def start_on_terminal(arguments, cwd, env, size=None, controlling=False, stderr=None):
    """Starts arguments with standard output and error on a new
    pseudo-terminal (of size (rows, columns), if given). controlling: its
    standard input too, and the terminal its controlling one, in a session
    of its own (a door's caller); else standard input is /dev/null.
    stderr: a file for standard error instead of the terminal. Returns (the
    process, the terminal's other side)."""
    leader, follower = pty.openpty()
    if size:
        fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
    session = {}
    if controlling:
        session = {"start_new_session": True, "preexec_fn": lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)}
    process = subprocess.Popen(arguments, cwd=cwd, env=env, stdin=follower if controlling else subprocess.DEVNULL,
                               stdout=follower, stderr=follower if stderr is None else stderr, **session)
    os.close(follower)
    return process, leader


def run_on_terminal(binary, args, cwd, environment, timeout=30):
    """Runs dialguard with standard output and error on a pseudo-terminal;
    returns (status, the bytes the terminal was sent)."""
    process, leader = start_on_terminal([binary] + list(args), cwd, environment)
    shown = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:  # EIO once the last writer has gone
            break
        if not chunk:
            break
        shown += chunk
    os.close(leader)
    return process.wait(timeout=timeout), shown


# --- The list's bytes, its folder and its lock -------------------------------


def record_bytes(number, real_name, handle):
    return f"{number}\r\n{real_name}\r\n{handle}\r\n".encode("latin-1")


def read_records(data):
    """The records of list bytes written by the system (unquoted or quoted
    fields, CR LF line ends); raises ValueError on a torn record."""
    lines = data.split(b"\r\n")
    if lines[-1] != b"":
        raise ValueError(f"the list does not end with a whole line: {lines[-1][:40]!r}")
    lines = lines[:-1]
    if len(lines) % 3 != 0:
        raise ValueError(f"{len(lines)} lines are not whole records")
    return [tuple(lines[i:i + 3]) for i in range(0, len(lines), 3)]


def lock_file_of(list_path):
    """DGLIST.LCK beside DGLIST.DAT: the file whose lock is the list's."""
    stem, extension = os.path.splitext(list_path)
    return stem + (".lck" if extension and extension == extension.lower() else ".LCK")


def hold_list_lock(list_path, mode=fcntl.LOCK_EX):
    """Takes the list's lock as another writer would (on its lock file,
    made if missing); returns the open file, which holds it until closed."""
    handle = open(os.open(lock_file_of(list_path), os.O_RDWR | os.O_CREAT, 0o660), "rb")
    fcntl.flock(handle, mode)
    return handle


def holder_note(list_name="DGLIST.LCK"):
    """What error 24 adds when this process holds the lock."""
    return f"({list_name} is {pwd.getpwuid(os.geteuid()).pw_name}'s; process {os.getpid()} holds it)"


class Scratch:
    """A fresh folder, removed afterwards."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="dialguard-cli-")

    def file(self, name, data=None):
        path = os.path.join(self.path, name)
        if data is not None:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(data)
        return path

    def bytes_of(self, name):
        with open(os.path.join(self.path, name), "rb") as source:
            return source.read()

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


# --- The screen ----------------------------------------------------------------

# DOS colour for each ANSI colour 0-7 (ANSI is red first, DOS blue first).
_DOS_FOR_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
_DEFAULT_FOREGROUND = 7
_DEFAULT_BACKGROUND = 0
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_EXIT = re.compile(r"\[exit (\d+)\]")


@dataclass(frozen=True)
class Cell:
    char: str = " "
    fg: int = _DEFAULT_FOREGROUND
    bg: int = _DEFAULT_BACKGROUND
    blink: bool = False


class _Pen:
    """The SGR state while a capture is read; it carries across lines."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.fg_ansi = None  # None: the terminal's default
        self.bg_ansi = None
        self.bold = False
        self.blink = False

    def apply(self, parameters):
        codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                self._set_indexed(code == 38, codes[i + 2])
                i += 3
                continue
            if code in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                i += 5  # direct colour: not used by the program
                continue
            self._apply_one(code)
            i += 1

    def _set_indexed(self, foreground, index):
        if foreground:
            self.fg_ansi = index
        else:
            self.bg_ansi = index

    def _apply_one(self, code):
        if code == 0:
            self.reset()
        elif code == 1:
            self.bold = True
        elif code == 22:
            self.bold = False
        elif code == 5:
            self.blink = True
        elif code == 25:
            self.blink = False
        elif 30 <= code <= 37:
            self.fg_ansi = code - 30
        elif code == 39:
            self.fg_ansi = None
        elif 40 <= code <= 47:
            self.bg_ansi = code - 40
        elif code == 49:
            self.bg_ansi = None
        elif 90 <= code <= 97:
            self.fg_ansi = code - 90 + 8
        elif 100 <= code <= 107:
            self.bg_ansi = code - 100 + 8

    def cell(self, char):
        return Cell(char, self.dos_foreground(), self.dos_background(), self.blink)

    def dos_foreground(self):
        if self.fg_ansi is None:
            return _DEFAULT_FOREGROUND + (8 if self.bold else 0)
        bright = self.fg_ansi >= 8 or self.bold
        return _DOS_FOR_ANSI[self.fg_ansi % 8] + (8 if bright else 0)

    def dos_background(self):
        if self.bg_ansi is None:
            return _DEFAULT_BACKGROUND
        return _DOS_FOR_ANSI[self.bg_ansi % 8]


class Screen:
    """A captured pane: rows and columns are 1-based, as on the PC."""

    def __init__(self, capture, rows, columns):
        self.rows = rows
        self.columns = columns
        self.grid = [[Cell() for _ in range(columns)] for _ in range(rows)]
        pen = _Pen()
        for row, line in enumerate(capture.split("\n")[:rows]):
            self._read_line(line, row, pen)

    def _read_line(self, line, row, pen):
        column = 0
        at = 0
        while at < len(line):
            match = _SGR.match(line, at)
            if match:
                pen.apply(match.group(1))
                at = match.end()
                continue
            if column < self.columns:
                self.grid[row][column] = pen.cell(line[at])
            column += 1
            at += 1

    def cell(self, row, column):
        return self.grid[row - 1][column - 1]

    def row_text(self, row):
        """The row's characters, all columns."""
        return "".join(cell.char for cell in self.grid[row - 1])

    def row_trimmed(self, row):
        return self.row_text(row).rstrip()

    def text(self):
        """Every row, trailing blanks removed, joined by newlines."""
        return "\n".join(self.row_trimmed(row) for row in range(1, self.rows + 1))

    def flat_text(self):
        """Every row in full, run together: text the terminal wrapped reads whole."""
        return "".join(self.row_text(row) for row in range(1, self.rows + 1))

    def find(self, needle):
        """(row, column) where needle first stands, or None."""
        for row in range(1, self.rows + 1):
            column = self.row_text(row).find(needle)
            if column >= 0:
                return row, column + 1
        return None

    def backgrounds(self, row, first, last):
        return {self.cell(row, column).bg for column in range(first, last + 1)}

    def foregrounds_of_text(self, row):
        """The foregrounds of the row's non-blank cells."""
        return {cell.fg for cell in self.grid[row - 1] if cell.char != " "}

    def exit_status(self):
        """The status in the "[exit N]" the shell wrapper wrote, or None."""
        match = _EXIT.search(self.text())
        return int(match.group(1)) if match else None

    def __str__(self):
        return "\n".join(f"{row:2}|{self.row_text(row)}|" for row in range(1, self.rows + 1))


# --- The console: tmux --------------------------------------------------------


def _private_terminfo(term, directory):
    """A copy of term's terminfo entry without bce, compiled into directory;
    None when the tools are missing (captures then miss some colours)."""
    if not (shutil.which("infocmp") and shutil.which("tic")):
        return None
    source = subprocess.run(["infocmp", "-x", term], capture_output=True, text=True)
    if source.returncode != 0:
        return None
    text = re.sub(r"(?<![\w@])bce,", "", source.stdout)
    path = os.path.join(directory, f"{term}.src")
    with open(path, "w") as f:
        f.write(text)
    target = os.path.join(directory, "terminfo")
    os.makedirs(target, exist_ok=True)
    compiled = subprocess.run(["tic", "-x", "-o", target, path], capture_output=True)
    return target if compiled.returncode == 0 else None


class _Session:
    """What the console's and the door's sessions share: a run of the
    binary in a temporary directory of its own (workdir, unless given),
    closed as a context manager ends, and the wait for its screen."""

    # How long a screen that matched must stay unchanged to count.
    SETTLE_PAUSE = 0.05

    def __init__(self, binary, rows, columns, workdir, env, prefix):
        self.binary = os.path.abspath(binary)
        self.rows = rows
        self.columns = columns
        self.extra_env = dict(env or {})
        self._base = tempfile.mkdtemp(prefix=prefix)
        self.workdir = workdir or os.path.join(self._base, "work")
        os.makedirs(self.workdir, exist_ok=True)

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def wait_for(self, condition, timeout=5.0):
        """Polls the screen until condition (a text on the screen, or a
        predicate of the Screen) holds; returns that Screen, or fails with
        the last screen shown."""
        check = (lambda s: condition in s.text()) if isinstance(condition, str) else condition
        deadline = time.monotonic() + timeout
        while True:
            output, screen = self._look()
            # The terminal may be caught half way through one paint: the
            # screen counts once the output has not changed since.
            if check(screen):
                time.sleep(self.SETTLE_PAUSE)
                if self._output() == output:
                    return screen
            elif time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {condition!r}; the screen:\n{screen}")
            if time.monotonic() > deadline + timeout:
                raise AssertionError(f"the screen never settled showing {condition!r}:\n{screen}")
            time.sleep(0.05)

    def settle(self, seconds=0.3):
        """Gives the program time to react to keys that change nothing to wait for."""
        time.sleep(seconds)


class DialguardSession(_Session):
    """One run of the binary in its own tmux server. Use it as a context
    manager, so the server and the temporary directories always go."""

    SESSION = "dg"
    SETTLE_PAUSE = 0.03

    def __init__(self, binary, rows=25, columns=80, term="xterm-256color", locale="C.UTF-8",
                 workdir=None, env=None):
        super().__init__(binary, rows, columns, workdir, env, "dialguard-e2e-")
        self.term = term
        self.locale = locale
        self._socket = os.path.join(self._base, "tmux.sock")
        self._started = False

    # --- lifetime -------------------------------------------------------

    def start(self):
        config = os.path.join(self._base, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\n")
            f.write(f"set -g default-terminal {self.term}\n")
            f.write("set -g escape-time 0\n")
            f.write("set -g history-limit 1000\n")
        env = {"TERM": self.term, "LC_ALL": self.locale, "LANG": self.locale}
        terminfo = _private_terminfo(self.term, self._base)
        if terminfo:
            env["TERMINFO"] = terminfo
        env.update(self.extra_env)
        # The wrapper outlives Ctrl-C (a handler, not an ignore, so that the
        # program starts with the default action as from a shell).
        command = (f"trap : INT; {shlex.quote(self.binary)}; printf '[exit %d]' \"$?\"; exec sleep 100000")
        arguments = ["new-session", "-d", "-s", self.SESSION, "-x", str(self.columns),
                     "-y", str(self.rows), "-c", self.workdir]
        for name, value in env.items():
            arguments += ["-e", f"{name}={value}"]
        arguments.append("exec sh -c " + shlex.quote(command))
        self._tmux(*arguments, config=config, server_env={"LC_ALL": self.locale})
        self._started = True

    def close(self):
        if self._started:
            subprocess.run(self._tmux_command("kill-server"), capture_output=True)
            self._started = False
        shutil.rmtree(self._base, ignore_errors=True)

    # --- keys -----------------------------------------------------------

    def type(self, text):
        """Types text literally, one character a key."""
        if text:
            self._tmux("send-keys", "-t", self.SESSION, "-l", text)

    def keys(self, *names):
        """Presses keys by tmux name: Enter, Escape, BSpace, Left, F1, C-c ..."""
        self._tmux("send-keys", "-t", self.SESSION, *names)

    def enter(self):
        self.keys("Enter")

    def backspace(self):
        self.keys("BSpace")

    def escape(self):
        # Alone, and given time to count as alone: what follows an Esc at
        # once is read as part of it (Alt with a key, a function key).
        time.sleep(0.1)
        self.keys("Escape")
        time.sleep(0.15)

    def ctrl_c(self):
        self.keys("C-c")

    def resize(self, rows, columns):
        self._tmux("resize-window", "-t", self.SESSION, "-x", str(columns), "-y", str(rows))
        self.rows, self.columns = rows, columns

    def program_pid(self):
        """The process id of the binary (the wrapper shell's child), or None."""
        shell = self._tmux("display-message", "-p", "-t", self.SESSION, "#{pane_pid}").strip()
        try:
            with open(f"/proc/{shell}/task/{shell}/children") as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def signal(self, signal_number):
        """Sends a signal to the binary itself."""
        pid = self.program_pid()
        if pid is None:
            raise AssertionError("the program is not running")
        os.kill(pid, signal_number)

    # --- screen ---------------------------------------------------------

    def screen(self):
        return Screen(self._capture(), self.rows, self.columns)

    def _capture(self):
        return self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.SESSION)

    def cursor(self):
        """(row, column) of the terminal's cursor, 1-based."""
        x, y = self._tmux("display-message", "-p", "-t", self.SESSION, "#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1

    def _look(self):
        capture = self._capture()
        return capture, Screen(capture, self.rows, self.columns)

    def _output(self):
        return self._capture()

    def wait_exit(self, timeout=5.0):
        """Waits until the program has ended; returns its exit status."""
        return self.wait_for(lambda s: s.exit_status() is not None, timeout).exit_status()

    # --- tmux -----------------------------------------------------------

    def _tmux_command(self, *arguments, config=None):
        command = ["tmux", "-S", self._socket]
        if config:
            command += ["-f", config]
        return command + list(arguments)

    def _tmux(self, *arguments, config=None, server_env=None):
        env = dict(os.environ)
        env.pop("TMUX", None)
        env.update(server_env or {})
        result = subprocess.run(self._tmux_command(*arguments, config=config), env=env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(arguments)} failed: {result.stderr.strip()}")
        return result.stdout


# --- The door: a pseudo-terminal read by pyte ---------------------------------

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


class DoorSession(_Session):
    """One run of `dialguard door` on its own pseudo-terminal. Use it as a
    context manager, so the process and the temporary directory always go."""

    def __init__(self, binary, rows=25, columns=80, term=None, charset="cp437", workdir=None, env=None,
                 arguments=(), split_reads=False, relay=False, pty_size=None, answer_position_requests=True,
                 **_console_only):
        super().__init__(binary, rows, columns, workdir, env, "dialguard-door-")
        self.term = term
        self.charset = charset
        self.arguments = list(arguments)
        self.split_reads = split_reads
        self.relay = relay
        self.pty_size = pty_size or (rows, columns)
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

    def start(self):
        env = {k: v for k, v in os.environ.items() if k not in ("TERM", "TERMINFO", "TMUX")}
        if self.term is not None:
            env["TERM"] = self.term
        env.update(self.extra_env)
        arguments = [self.binary, "door"]
        if self.relay:
            arguments = [sys.executable, os.path.join(_HERE, "bbs_relay.py")] + arguments
        if self.charset != "cp437":
            arguments += ["--charset", self.charset]
        # Standard error apart from the caller's line: a door must never
        # write to it (a BBS may show it to the caller), and a test sees
        # what it did write.
        self._stderr = tempfile.TemporaryFile(dir=self._base)
        self._process, self._master = start_on_terminal(arguments + self.arguments, self.workdir, env,
                                                        size=self.pty_size, controlling=True, stderr=self._stderr)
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

    def _look(self):
        output = self._output()
        return output, self._screen()

    def _output(self):
        with self._lock:
            return len(self.received)

    def wait_exit(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while self.exit_status() is None:
            if time.monotonic() > deadline:
                raise AssertionError(f"the door did not end; the screen:\n{self._screen()}")
            time.sleep(0.05)
        if self._reader is not None:
            self._reader.join(timeout=2)
        return self.exit_status()

    def output_since(self, mark):
        with self._lock:
            return bytes(self.received[mark:])

    def output_mark(self):
        with self._lock:
            return len(self.received)


# --- The dialogues ------------------------------------------------------------

PROMPT = "[DIALGUARD]> "
COMMAND_BAR = ".Add   .Check   .Init   .Find   .View   .Quit   .Help"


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
