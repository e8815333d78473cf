"""A program on a pseudo-terminal, and a small emulator of the text screen that
the program draws there (the xterm sequences curses uses; colours ignored).
The smoke tests and the benchmarks drive the real terminal device with it."""
import codecs
import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time

CSI = re.compile(rb'\x1b\[([0-9;?<=>]*)([ -/]*)([@-~])')


class VtScreen:
    """The characters of a rows x cols terminal screen."""

    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self.grid = [[' '] * cols for _ in range(rows)]
        self.y = self.x = 0
        self.last = ' '
        self.decoder = codecs.getincrementaldecoder('utf-8')('replace')
        self.pending = b''
        self.cursor_keys_application = False

    def arrow(self, letter):
        """The bytes a terminal sends for an arrow key ('A' up, 'B' down)."""
        return (b'\x1bO' if self.cursor_keys_application else b'\x1b[') + letter.encode()

    def text(self, row):
        """Row `row` (1-based) as a string."""
        return ''.join(self.grid[row - 1])

    def lines(self):
        return [''.join(r) for r in self.grid]

    def feed(self, data):
        data = self.pending + data
        self.pending = b''
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1b:
                used = self._escape(data, i)
                if used == 0:
                    self.pending = data[i:]
                    return
                i += used
                continue
            j = i
            while j < len(data) and data[j] != 0x1b:
                j += 1
            for ch in self.decoder.decode(data[i:j]):
                self._char(ch)
            i = j

    def _escape(self, data, i):
        if i + 1 >= len(data):
            return 0
        nxt = data[i + 1:i + 2]
        if nxt == b'[':
            m = CSI.match(data, i)
            if not m:
                return 0 if len(data) - i < 32 else 2
            self._csi(m.group(1).decode(), m.group(3).decode())
            return m.end() - i
        if nxt in (b'P', b'_'):  # a DCS string (a sixel image) or an APC string (kitty), up to ST
            end = data.find(b'\x1b\\', i)
            return 0 if end < 0 else end + 2 - i
        if nxt in (b'(', b')'):
            return 3 if i + 2 < len(data) else 0
        if nxt == b'M':
            self.y = max(0, self.y - 1)
        if nxt == b']':
            end = data.find(b'\x07', i)
            return 0 if end < 0 else end + 1 - i
        return 2

    def _csi(self, params, final):
        if params == '?1' and final in 'hl':
            self.cursor_keys_application = final == 'h'
        if params.startswith('?') or params.startswith('>'):
            return
        n = [int(p) if p else 0 for p in params.split(';')] if params else []
        a = n[0] if n else 0
        one = max(a, 1)
        if final in 'Hf':
            self.y = min(max((n[0] if n else 1), 1), self.rows) - 1
            self.x = min(max((n[1] if len(n) > 1 else 1), 1), self.cols) - 1
        elif final == 'A':
            self.y = max(0, self.y - one)
        elif final == 'B':
            self.y = min(self.rows - 1, self.y + one)
        elif final == 'C':
            self.x = min(self.cols - 1, self.x + one)
        elif final == 'D':
            self.x = max(0, self.x - one)
        elif final == 'G':
            self.x = min(one, self.cols) - 1
        elif final == 'd':
            self.y = min(one, self.rows) - 1
        elif final == 'J':
            if a == 2 or a == 3:
                self.grid = [[' '] * self.cols for _ in range(self.rows)]
            else:
                self.grid[self.y][self.x:] = [' '] * (self.cols - self.x)
                for r in range(self.y + 1, self.rows):
                    self.grid[r] = [' '] * self.cols
        elif final == 'K':
            row = self.grid[self.y]
            if a == 0:
                row[self.x:] = [' '] * (self.cols - self.x)
            elif a == 1:
                row[:self.x + 1] = [' '] * (self.x + 1)
            else:
                self.grid[self.y] = [' '] * self.cols
        elif final == 'X':
            for k in range(self.x, min(self.cols, self.x + one)):
                self.grid[self.y][k] = ' '
        elif final == 'b':
            for _ in range(one):
                self._char(self.last)
        elif final == '@':
            row = self.grid[self.y]
            row[self.x:] = ([' '] * one + row[self.x:])[:self.cols - self.x]
        elif final == 'P':
            row = self.grid[self.y]
            row[self.x:] = (row[self.x + one:] + [' '] * one)[:self.cols - self.x]
        elif final == 'L':
            for _ in range(one):
                self.grid.insert(self.y, [' '] * self.cols)
                del self.grid[self.rows]
        elif final == 'M':
            for _ in range(one):
                del self.grid[self.y]
                self.grid.append([' '] * self.cols)

    def _char(self, ch):
        if ch == '\r':
            self.x = 0
        elif ch == '\n':
            if self.y == self.rows - 1:
                del self.grid[0]
                self.grid.append([' '] * self.cols)
            else:
                self.y += 1
        elif ch == '\b':
            self.x = max(0, self.x - 1)
        elif ch >= ' ' and ch != '\x7f':
            if self.x >= self.cols:
                self.x = 0
                self._char('\n')
            self.grid[self.y][self.x] = ch
            self.last = ch
            self.x += 1
            if self.x >= self.cols:
                self.x = self.cols - 1 if self.y == self.rows - 1 else self.cols


class PtyProgram:
    """A program on a pseudo-terminal of rows x cols. `answers` maps a query
    the program writes to the reply the terminal gives (for example the
    Primary Device Attributes query)."""

    def __init__(self, argv, env, rows=25, cols=80, answers=None):
        self.answers = answers or {}
        self.output = bytearray()
        self.stamps = []  # (time, bytes) of every read
        self.screen = VtScreen(rows, cols)
        self.started = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, 0, 0))
        self.status = None

    def pump(self, seconds):
        """Reads what the program writes for `seconds`."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            if not self._read(left):
                return

    def _read(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        self.stamps.append((time.monotonic(), len(data)))
        self.output += data
        self.screen.feed(data)
        for query, reply in self.answers.items():
            if query in data:
                os.write(self.fd, reply)
        return True

    def wait_for(self, predicate, timeout=5.0):
        """Reads until predicate(screen) holds; the time it took, or None."""
        start = time.monotonic()
        while not predicate(self.screen):
            left = start + timeout - time.monotonic()
            if left <= 0 or not self._read(min(left, 0.05)):
                return None if not predicate(self.screen) else time.monotonic() - start
        return time.monotonic() - start

    def send(self, data):
        os.write(self.fd, data)

    def rusage_cpu(self):
        """User and system CPU seconds used so far."""
        with open(f'/proc/{self.pid}/stat') as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')

    def peak_rss_kb(self):
        with open(f'/proc/{self.pid}/status') as f:
            for line in f:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1])
        return 0

    def finish(self, timeout=5.0):
        """Waits for the end; the exit status (negative: killed by that signal)."""
        end = time.monotonic() + timeout
        while self.status is None:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(st)
                break
            if time.monotonic() > end:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                self.status = 'timeout'
                break
            self._read(0.05)
        try:
            os.close(self.fd)
        except OSError:
            pass
        return self.status
