"""The real terminal device under load and faults: a 5 MB paste, a terminal
nobody reads when SIGTERM comes, Ctrl-C at a FIFO nobody writes, a print
command that talks, and a shell command that hides the cursor."""
import fcntl
import os
import shutil
import signal
import struct
import sys
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from smoke_terminal import EXE, TMUX, Pane, clean_env  # noqa: E402
from smoke_vt import PtyProgram  # noqa: E402

DOWN = b'\x1b[B'


class ThroughAPty(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='nuvra-io-')

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, **env):
        pty = PtyProgram([EXE], clean_env(**env))
        self.assertIsNotNone(pty.wait_for(lambda s: 'N U V R A' in s.text(5)))
        return pty

    def keys(self, pty, *keys):
        for k in keys:
            pty.send(k)
            pty.pump(0.1)

    def test_a_5_mb_paste_leaves_memory_flat_and_the_program_idle(self):
        # (Under AddressSanitizer freed memory is held back unless told not to.)
        pty = self.start(ASAN_OPTIONS='quarantine_size_mb=0:thread_local_quarantine_size_kb=0')
        before = pty.peak_rss_kb()
        paste = b'a' * (5 << 20)
        written = []

        def writer():
            for i in range(0, len(paste), 4096):
                os.write(pty.fd, paste[i:i + 4096])
            written.append(time.monotonic())
        t = threading.Thread(target=writer)
        t.start()
        while t.is_alive():
            pty.pump(0.05)
        t.join()
        # Idle within a second of the paste: no CPU over a quarter of a second.
        idle = None
        while idle is None and time.monotonic() < written[0] + 3:
            cpu = pty.rusage_cpu()
            pty.pump(0.25)
            if pty.rusage_cpu() - cpu < 0.02:
                idle = time.monotonic() - written[0]
        self.assertIsNotNone(idle, 'still busy 3 s after the paste')
        self.assertLess(idle, 1.5)
        self.assertLess(pty.peak_rss_kb() - before, 4096, 'memory grew with the paste')
        self.keys(pty, b'\x1b')
        self.assertEqual(pty.finish(), 0)

    def test_sigterm_on_a_terminal_nobody_reads_ends_within_a_second_or_so(self):
        pty = self.start()
        # Redraws after resizes fill the terminal's buffer while nothing reads it.
        for n in range(400):
            fcntl.ioctl(pty.fd, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80 + n % 2, 0, 0))
            time.sleep(0.005)
        time.sleep(0.3)
        start = time.monotonic()
        os.kill(pty.pid, signal.SIGTERM)
        while time.monotonic() < start + 5:
            pid, status = os.waitpid(pty.pid, os.WNOHANG)
            if pid:
                self.assertEqual(os.waitstatus_to_exitcode(status), -signal.SIGTERM)
                self.assertLess(time.monotonic() - start, 2.5)
                pty.status = 0
                return
            time.sleep(0.02)
        self.fail('still running 5 s after SIGTERM')

    def test_ctrl_c_leaves_a_fifo_nobody_writes_and_the_program_goes_on(self):
        fifo = os.path.join(self.dir, 'p.fifo')
        os.mkfifo(fifo)
        pty = self.start()
        self.keys(pty, b'\r', b'\r', fifo.encode() + b'\r')
        self.assertIsNotNone(pty.wait_for(lambda s: 'Αναμονή για το αρχείο' in s.text(25), timeout=3))
        pty.send(b'\x03')
        self.assertIsNotNone(pty.wait_for(lambda s: 'Σφάλμα στο Path ή/και στο Αρχείο' in s.text(25)))
        self.assertIsNotNone(pty.wait_for(lambda s: 'N U V R A' in s.text(5), timeout=5))
        self.keys(pty, b'\x1b', b'\x1b')
        self.assertEqual(pty.finish(), 0)

    def test_what_the_print_command_says_stays_off_the_screen(self):
        data = os.path.join(self.dir, 'o.dat')
        with open(data, 'w') as f:
            f.write('3,1,1,2,2,4,3,6')
        printed = os.path.join(self.dir, 'printed')
        pty = self.start(NUVRA_PRINTER=f'echo request id is 42; echo warning >&2; cat > {printed}')
        self.keys(pty, b'\r', DOWN, DOWN, b'\r', data.encode() + b'\r', b'LPT1\r')
        self.assertIsNotNone(pty.wait_for(lambda s: 'Πατήστε' in s.text(25)))
        self.assertGreater(os.path.getsize(printed), 0)
        for words in (b'request id', b'warning'):
            self.assertFalse(words in bytes(pty.output), f'{words} reached the screen')
        os.kill(pty.pid, signal.SIGTERM)
        pty.finish()


@unittest.skipUnless(TMUX, 'tmux is missing')
class InTmux(unittest.TestCase):
    def test_a_shell_command_that_hides_the_cursor_leaves_it_shown_after(self):
        p = Pane()
        try:
            p.start_nuvra()
            p.keys('Down', 'Down', 'Down', 'Down', 'Enter')
            p.wait(lambda s: 'D O S        C O M M A N D' in s)
            p.run("printf '\\033[?25l'")
            p.wait(lambda s: '[?]' in s)
            p.keys('x')
            p.wait(lambda s: 'N U V R A' in s)
            self.assertEqual(p.tmux('display', '-p', '-t', 't', '#{cursor_flag}').strip(), '1')
            p.keys('Escape')
            self.assertEqual(p.status(), 0)
            self.assertEqual(p.tmux('display', '-p', '-t', 't', '#{cursor_flag}').strip(), '1')
        finally:
            p.close()


if __name__ == '__main__':
    unittest.main()
