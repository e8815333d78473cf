"""Smoke tests of the real terminal device: nuvra in an 80 x 25 tmux pane read
back through capture-pane, and through pseudo-terminals where the test plays
the terminal (queries answered or not, sixel output)."""
import base64
import os
import re
import shutil
import struct
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import wave

sys.path.insert(0, os.path.dirname(__file__))
from smoke_vt import PtyProgram  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXE = os.path.abspath(os.environ.get('NUVRA_EXE') or os.path.join(HERE, '..', 'build', 'nuvra'))
TABRIX = os.path.join(os.path.dirname(EXE), 'tabrix')
DRIVER = os.path.abspath(os.environ.get('SMOKE_DRIVER') or os.path.join(HERE, '..', 'build', 'tests', 'smoke_driver'))
TMUX = shutil.which('tmux')
if not TMUX:
    print('SKIPPED: tmux is missing (scripts/deps test installs it)')


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_') and k not in ('NO_COLOR', 'TMUX')}
    env.update(NUVRA_DISPLAY='vga', TERM='xterm-256color', LANG='C.UTF-8')
    env.update(extra)
    return env


def falling_tones_heard(path):
    """Checks the WAV file against the falling tones: 8 square waves of 400
    down to 50 Hz lasting 3/8 up to 3 ticks. Returns a list of problems."""
    with wave.open(path) as w:
        rate, frames = w.getframerate(), w.readframes(w.getnframes())
        width = w.getsampwidth()
    samples = [int.from_bytes(frames[k:k + width], 'little', signed=width > 1) - (128 if width == 1 else 0)
               for k in range(0, len(frames), width)]
    problems, at = [], 0
    for i in range(8, 0, -1):
        count = round(3 / i / 18.2 * rate)
        tone = samples[at:at + count]
        at += count
        rises = sum(1 for a, b in zip(tone, tone[1:]) if a < 0 <= b)
        heard = (rises + 1) / (count / rate)
        if abs(heard - 50 * i) > 0.1 * 50 * i:
            problems.append(f'tone {9 - i}: {heard:.0f} Hz, not {50 * i}')
    if at != len(samples):
        problems.append(f'{len(samples)} samples, not {at}')
    return problems


class Pane:
    """A private tmux server with one 80 x 25 pane running a shell."""

    def __init__(self, rows=25, cols=80):
        self.dir = tempfile.mkdtemp(prefix='nuvra-smoke-')
        self.socket = os.path.join(self.dir, 'tmux')
        self.tmux('-f', '/dev/null', 'new-session', '-d', '-s', 't', '-x', str(cols), '-y', str(rows),
                  'env -i PATH=/usr/bin:/bin HOME=/tmp LANG=C.UTF-8 TERM=screen PS1="$ " bash --norc --noprofile')
        self.tmux('set-option', '-g', 'escape-time', '0')
        self.wait(lambda s: '$' in s)

    def tmux(self, *args):
        return subprocess.run([TMUX, '-S', self.socket, *args], capture_output=True, text=True, timeout=20).stdout

    def close(self):
        self.tmux('kill-server')
        shutil.rmtree(self.dir, ignore_errors=True)

    def screen(self, escapes=False):
        return self.tmux('capture-pane', '-p', *(['-e'] if escapes else []), '-t', 't')

    def rows(self):
        return self.screen().split('\n')

    def keys(self, *names):
        self.tmux('send-keys', '-t', 't', *names)

    def type(self, text):
        self.tmux('send-keys', '-t', 't', '-l', text)

    def run(self, command):
        self.type(command)
        self.keys('Enter')

    def wait(self, predicate, timeout=5.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            s = self.screen()
            if predicate(s):
                return s
            time.sleep(0.05)
        raise AssertionError('the pane never showed what was expected:\n' + self.screen())

    def start_nuvra(self, env='', display='vga'):
        """Runs nuvra and, after it, records its status and the terminal modes."""
        before, after = os.path.join(self.dir, 'before'), os.path.join(self.dir, 'after')
        self.run(f'stty -g > {before}; {env} NUVRA_DISPLAY={display} {EXE}; echo "STA""TUS=$?"; stty -g > {after}')
        self.wait(lambda s: 'N U V R A' in s)
        return before, after

    def nuvra_pid(self):
        shell = self.tmux('list-panes', '-t', 't', '-F', '#{pane_pid}').strip()
        out = subprocess.run(['pgrep', '-P', shell, '-x', 'nuvra'], capture_output=True, text=True).stdout.split()
        return int(out[0])

    def status(self):
        s = self.wait(lambda s: 'STATUS=' in s)
        return int(s.split('STATUS=')[1].split()[0])


@unittest.skipUnless(TMUX, 'tmux is missing')
class InTmux(unittest.TestCase):
    def setUp(self):
        self.pane = Pane()

    def tearDown(self):
        self.pane.close()

    def test_main_screen_menu_and_farewell_then_the_shell_works(self):
        p = self.pane
        p.start_nuvra()
        rows = p.rows()
        self.assertEqual(rows[3][20:64], '╔' + '═' * 42 + '╗')
        self.assertEqual(rows[4][20:64], '║███▓▓▓▒▒▒░░░░░  N U V R A  ░░░░░▒▒▒▒▓▓▓███║')
        self.assertIn('Στατιστικά Δεδομένων', rows[8])
        self.assertIn('Τ Ε Λ Ο Σ', rows[15])
        self.assertEqual(rows[21][20:64], '╚' + '═' * 42 + '╝')
        p.keys('Down', 'Enter')
        p.wait(lambda s: 'Κανονική Κατανομή (Z->p)' in s and 'Τριγωνομετρικός Υπολογιστής' in s)
        p.keys('Escape')
        p.wait(lambda s: 'N U V R A' in s)
        p.keys('Escape')
        s = p.wait(lambda s: 'STATUS=' in s)
        self.assertIn('╠════════   Ελπίζω να σας βοήθησε   ═══════╣', s)
        self.assertIn('╚════════ αυτό το ...κωλοπρόγραμμα! ═══════╝', s)
        self.assertEqual(p.status(), 0)
        p.run('echo "shell-$((6*7))"')
        p.wait(lambda s: 'shell-42' in s)

    def test_every_way_out_restores_the_terminal(self):
        # (how it ends, expected status as the shell reports it)
        cases = [('Ctrl-C key', 130), (signal.SIGINT, 130), (signal.SIGTERM, 143),
                 (signal.SIGHUP, 129), (signal.SIGSEGV, 139), (signal.SIGABRT, 134)]
        for how, status in cases:
            with self.subTest(how=str(how)):
                p = Pane()
                try:
                    before, after = p.start_nuvra(env='ulimit -c 0;')
                    if how == 'Ctrl-C key':
                        p.keys('C-c')
                    else:
                        os.kill(p.nuvra_pid(), how)
                    self.assertEqual(p.status(), status)
                    p.wait(lambda s: os.path.exists(after) and os.path.getsize(after) > 0)
                    with open(before) as b, open(after) as a:
                        self.assertEqual(b.read(), a.read(), 'terminal modes not restored')
                    self.assertEqual(p.tmux('display', '-p', '-t', 't', '#{alternate_on}').strip(), '0')
                    self.assertEqual(p.tmux('display', '-p', '-t', 't', '#{cursor_flag}').strip(), '1')
                finally:
                    p.close()

    def test_small_terminal_notice_drops_keys_and_the_screen_stands_centred(self):
        p = self.pane
        p.start_nuvra()
        p.tmux('resize-window', '-t', 't', '-x', '60', '-y', '20')
        p.wait(lambda s: 'Το παράθυρο είναι μικρό.' in s and '80 × 25' in s)
        p.keys('Down', 'Enter')  # typed while the notice shows: dropped
        time.sleep(0.3)
        p.tmux('resize-window', '-t', 't', '-x', '120', '-y', '40')
        s = p.wait(lambda s: 'N U V R A' in s and 'Αναλύσεις / Συσχετίσεις' in s)
        self.assertNotIn('μικρό', s)
        rows = s.split('\n')
        # the 80 x 25 screen centred in 120 x 40: rows 8 to 32, columns 21 to 100
        self.assertEqual(rows[7 + 3][20 + 20:20 + 64], '╔' + '═' * 42 + '╗')
        self.assertEqual(rows[7 + 3][:40].strip() + rows[7 + 3][104:].strip(), '')
        self.assertEqual([r for r in rows[:7] + rows[32:] if r.strip()], [])
        p.keys('Enter')  # the first entry is still the chosen one
        p.wait(lambda s: 'Στατιστικές για 1 Μεταβλητή' in s)

    def test_esc_at_a_notice_leaves_the_program(self):
        p = self.pane
        p.start_nuvra()
        p.tmux('resize-window', '-t', 't', '-x', '60', '-y', '20')
        p.wait(lambda s: 'Το παράθυρο είναι μικρό.' in s)
        p.keys('Escape')
        self.assertEqual(p.status(), 0)

    def test_the_spreadsheet_at_a_notice_asks_for_its_own_size_and_keeps_changes(self):
        p = self.pane
        p.tmux('resize-window', '-t', 't', '-x', '100', '-y', '30')
        p.run(f'NUVRA_DISPLAY=vga {TABRIX}; echo "STA""TUS=$?"')
        p.wait(lambda s: 'A1:' in s and '/ Μενού' in s)
        p.type('+5')
        p.keys('Enter')
        p.wait(lambda s: 'A1: 5 = 5' in s)
        # the sheet follows the window down to 80 x 25, and the notice says so
        p.tmux('resize-window', '-t', 't', '-x', '70', '-y', '20')
        p.wait(lambda s: 'Το παράθυρο είναι μικρό.' in s and '80 × 25' in s)
        p.keys('Escape')  # leaves, but not past the unsaved changes
        time.sleep(0.3)
        p.tmux('resize-window', '-t', 't', '-x', '100', '-y', '30')
        p.wait(lambda s: 'Το φύλλο άλλαξε. Να φυλαχτεί;' in s)
        p.type('ο')
        self.assertEqual(p.status(), 0)

    def test_command_output_stays_under_the_prompt_and_the_shell_hint_shows(self):
        p = self.pane
        p.start_nuvra()
        p.keys('Down', 'Down', 'Down', 'Down', 'Enter')
        p.wait(lambda s: 'D O S        C O M M A N D' in s)
        p.run('echo first-line; echo second-line')
        s = p.wait(lambda s: '[?]' in s)
        rows = s.split('\n')
        self.assertEqual([rows[0].strip(), rows[1].strip(), rows[2].strip()], ['first-line', 'second-line', '[?]'])
        p.keys('x')
        p.wait(lambda s: 'N U V R A' in s and 'first-line' not in s)
        p.keys('Enter')  # entry 5 again, now the interactive shell
        p.wait(lambda s: 'D O S        C O M M A N D' in s)
        p.keys('Enter')
        p.wait(lambda s: "Τυπώστε 'ΕΧΙΤ ' για επαναφορά" in s.split('\n')[0] and '$' in s)
        p.run('echo inside-the-shell; exit')
        s = p.wait(lambda s: 'N U V R A' in s)
        self.assertNotIn('inside-the-shell', s)
        self.assertNotIn('ΕΧΙΤ', s)

    def test_pasted_and_garbled_input_is_read_in_order(self):
        p = self.pane
        p.start_nuvra()
        # Random bytes, a partial escape sequence and unknown keys: ignored.
        p.tmux('send-keys', '-t', 't', '-H', '1b', '5b', '3f', '39', '39', '7a', 'ff', 'fe', '80', '1b', '5b', '32', '34', '7e')
        p.keys('F12', 'F11')
        p.keys('Down', 'Down', 'Down', 'Down', 'Enter')
        p.wait(lambda s: 'D O S        C O M M A N D' in s)
        text = 'echo ' + ''.join(f'w{i:03d}' for i in range(48))
        p.tmux('set-buffer', text + '\r')
        p.tmux('paste-buffer', '-t', 't')
        s = p.wait(lambda s: '[?]' in s)
        self.assertEqual(''.join(r.strip() for r in s.split('\n')[:6] if r.startswith('w')), text[5:])

    def test_bottom_right_cell_braille_graphics_and_text_again(self):
        p = Pane(rows=30)
        try:
            p.run(f'{DRIVER}; echo "STA""TUS=$?"')
            s = p.wait(lambda s: 'TEXT FIRST' in s and '.' * 79 + '#' in s)
            # the 25 rows stand centred in the 30 of the pane: rows 3 to 27
            self.assertEqual(s.split('\n')[2].rstrip(), 'TEXT FIRST')
            self.assertEqual(s.split('\n')[26], '.' * 79 + '#')
            p.keys('x')
            s = p.wait(lambda s: 'Y / X' in s.replace('\u2800', ' '))
            rows = s.split('\n')
            self.assertEqual(rows[1][2:7].replace('\u2800', ' '), 'Y / X')
            self.assertTrue(all('\u2800' <= ch <= '\u28ff' for ch in rows[10]), rows[10])
            self.assertNotEqual(set(rows[10]), {'\u2800'})  # the line crosses row 11
            p.keys('x')
            s = p.wait(lambda s: 'TEXT AGAIN' in s)
            self.assertFalse(any('\u2800' <= ch <= '\u28ff' for ch in s))
            p.keys('x')
            self.assertEqual(int(p.wait(lambda s: 'STATUS=' in s).split('STATUS=')[1].split()[0]), 0)
        finally:
            p.close()

    def test_keys_at_the_graph_notice_are_dropped(self):
        # VGA's braille grid needs 30 rows: at 25 the graph is only a notice
        p = self.pane
        p.run(f'NUVRA_DISPLAY=vga {DRIVER}; echo "STA""TUS=$?"')
        p.wait(lambda s: 'TEXT FIRST' in s)
        p.keys('x')
        p.wait(lambda s: '80 × 30' in s)
        p.keys('x', 'x', 'Enter')
        time.sleep(0.3)
        p.tmux('resize-window', '-t', 't', '-x', '80', '-y', '30')
        s = p.wait(lambda s: 'Y / X' in s.replace('\u2800', ' '))
        self.assertNotIn('TEXT AGAIN', s)
        p.keys('x')
        p.wait(lambda s: 'TEXT AGAIN' in s)
        p.keys('x')
        self.assertEqual(int(p.wait(lambda s: 'STATUS=' in s).split('STATUS=')[1].split()[0]), 0)

    def test_auto_shows_the_regression_graph_in_braille_in_every_window(self):
        # (columns, rows, the mode's text grid rows, its top-left row and column in the pane)
        for cols, rows, grid, top, left in ((80, 25, 25, 0, 0), (120, 40, 30, 5, 20)):
            with self.subTest(window=(cols, rows)):
                p = Pane(rows=rows, cols=cols)
                try:
                    data = os.path.join(p.dir, 'p.dat')
                    with open(data, 'w') as f:
                        f.write('1,2\r\n2,3\r\n3,5\r\n4,4\r\n5,6\r\n')
                    p.start_nuvra(display='auto')
                    p.keys('Enter', 'Down', 'Enter')
                    p.wait(lambda s: 'Αρχείο Δεδομένων' in s)
                    p.run(data)
                    p.wait(lambda s: 'Συσκευή Εξόδου' in s)
                    p.keys('Enter')
                    p.wait(lambda s: 'Παλινδρομικής Γραμμής' in s)
                    p.keys('x')
                    # the whole screen has come once the caption on its last row has
                    shown = p.wait(lambda s: '** Nuvra-Graph **' in s.replace('\u2800', ' ')
                                   and 'Y / X' in s.replace('\u2800', ' '))
                    lines = shown.replace('\u2800', ' ').split('\n')
                    self.assertEqual(lines[top][left + 32:left + 49], '** Nuvra-Graph **')
                    self.assertEqual(lines[top + grid - 1][left:left + 5], 'Y / X')
                    plot = ''.join(line[left + 10:left + 70] for line in lines[top + 1:top + grid - 2])
                    self.assertGreater(sum('\u2801' <= ch <= '\u28ff' for ch in plot), 60)  # the axes, marks, line
                    outside = [line[:left] + line[left + 80:] for line in lines[:top] + lines[top + grid:]]
                    self.assertEqual(''.join(outside).strip(), '')
                    p.keys('x')
                    p.wait(lambda s: 'Nuvra-Graph' not in s)
                finally:
                    p.close()

    def test_no_color_keeps_strips_in_reverse_video(self):
        p = self.pane
        p.start_nuvra(env='NO_COLOR=1')
        s = p.screen(escapes=True)
        self.assertNotRegex(s, r'\x1b\[[0-9;]*(3[0-7]|4[0-7]|9[0-7])m')
        self.assertRegex(s.split('\n')[24], r'\x1b\[[0-9;]*7m')


class ThroughAPty(unittest.TestCase):
    def test_unusable_terminal_types_fail_before_drawing(self):
        for term in ('dumb', 'no-such-terminal', ''):
            with self.subTest(term=term):
                r = subprocess.run([EXE], env=clean_env(TERM=term), capture_output=True, timeout=10,
                                   stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, 1)
                self.assertIn(b'nuvra:', r.stderr)
                self.assertEqual(r.stdout, b'')
        pty = PtyProgram([EXE], clean_env(TERM='dumb'))
        pty.pump(0.5)
        self.assertEqual(pty.finish(), 1)
        self.assertNotIn(b'\x1b', bytes(pty.output))
        self.assertIn(b'TERM=dumb', bytes(pty.output))
        pty = PtyProgram([TABRIX], clean_env(TERM='dumb'))  # the spreadsheet's message is its own
        pty.pump(0.5)
        self.assertEqual(pty.finish(), 1)
        self.assertTrue(bytes(pty.output).startswith(b'tabrix: the terminal type TERM=dumb'), bytes(pty.output))
        self.assertNotIn(b'NUVRA', bytes(pty.output))

    def test_greek_in_a_latin_locale(self):
        pty = PtyProgram([EXE], clean_env(LANG='C', LC_ALL='C'))
        self.assertIsNotNone(pty.wait_for(lambda s: 'Στατιστικά Δεδομένων' in s.text(9)), '\n'.join(pty.screen.lines()))
        pty.send(b'\x1b\x1b')
        self.assertEqual(pty.finish(), 0)

    def test_auto_display_asks_a_terminal_without_braille(self):
        # The Linux console has no braille: only a sixel answer gives graphics;
        # a console that answers nothing still starts.
        no_card = 'Δεν υπάρχει Κάρτα Γραφικών'
        for answers, graphics in (({}, False), ({b'\x1b[c': b'\x1b[?62;4c'}, True),
                                  ({b'\x1b[c': b'\x1b[?6c'}, False)):
            with self.subTest(answers=answers):
                pty = PtyProgram([EXE], clean_env(TERM='linux', NUVRA_DISPLAY='auto'), answers=answers)
                shown = pty.wait_for(lambda s: no_card in '\n'.join(s.lines()) or 'N U V R A' in s.text(5))
                self.assertIsNotNone(shown)
                self.assertEqual(no_card not in '\n'.join(pty.screen.lines()), graphics)
                pty.wait_for(lambda s: 'N U V R A' in s.text(5))
                pty.send(b'\x1b\x1b')
                self.assertEqual(pty.finish(), 0)

    def test_attributes_reply_chooses_sixel_and_text_mode_clears_the_image(self):
        answers = {b'\x1b[c': b'\x1b[?62;4;22c', b'\x1b[16t': b'\x1b[6;16;8t'}
        pty = PtyProgram([DRIVER], clean_env(), rows=30, answers=answers)
        self.assertIsNotNone(pty.wait_for(lambda s: 'TEXT FIRST' in s.text(3)))  # centred
        pty.send(b'x')
        pty.pump(0.8)
        out = bytes(pty.output)
        image = out.find(b'\x1bP')
        self.assertGreater(image, 0)
        self.assertIn(b'"1;1;640;464', out[image:image + 40])  # 29 rows of 16 pixels: one less than the terminal
        self.assertNotIn(b'\x1b[?62', out)  # the reply never echoes as typed keys
        mark = len(out)
        pty.send(b'x')
        self.assertIsNotNone(pty.wait_for(lambda s: 'TEXT AGAIN' in s.text(3)))
        self.assertIn(b'\x1b[2J', bytes(pty.output)[mark:])
        pty.send(b'x')
        self.assertEqual(pty.finish(), 0)

    def test_kitty_and_inline_images_carry_the_png(self):
        kitty = b'\x1b_Gi=31;OK\x1b\\'
        iterm = b'\x1bP>|iTerm2 3.4.19\x1b\\'
        # (protocol, its reply, terminal size, the text screen's first row, the
        # picture's rows and where it is placed: centred, 30 rows in 40)
        cases = (('kitty', kitty, (30, 80), 3, 29, b'\x1b[1;1H'), ('inline', iterm, (40, 100), 8, 30, b'\x1b[6;11H'))
        for name, reply, (rows, cols), top, height, place in cases:
            with self.subTest(name):
                answers = {b'\x1b[c': reply + b'\x1b[?62;22c'}
                pty = PtyProgram([DRIVER], clean_env(), rows=rows, cols=cols, answers=answers)
                self.assertIsNotNone(pty.wait_for(lambda s: 'TEXT FIRST' in s.text(top)[10 if cols > 80 else 0:]))
                mark = len(pty.output)
                pty.send(b'x')
                pty.pump(0.8)
                out = bytes(pty.output)[mark:]
                if name == 'kitty':
                    commands = re.findall(rb'\x1b_G([^;\x1b]*)(?:;([^\x1b]*))?\x1b\\', out)
                    keys = [k for k, _ in commands]
                    self.assertEqual(keys[0], b'a=d,d=A,q=2')
                    self.assertTrue(keys[1].startswith(b'a=T,f=100,t=d,i=1,q=2,C=1,c=80,r=%d,' % height), keys[1])
                    self.assertTrue(out[:out.find(b'\x1b_Ga=d')].endswith(place))
                    self.assertEqual(keys[-1][-3:], b'm=0')
                    png = base64.b64decode(b''.join(payload for _, payload in commands[1:]))
                else:
                    found = re.search(rb'\x1b\]1337;File=inline=1;size=(\d+);width=80;height=%d;'
                                      rb'preserveAspectRatio=0:([A-Za-z0-9+/=]*)\x07' % height, out)
                    self.assertIsNotNone(found)
                    self.assertTrue(out[:found.start()].endswith(place))
                    png = base64.b64decode(found.group(2))
                    self.assertEqual(len(png), int(found.group(1)))
                self.assertEqual(png[:8], b'\x89PNG\r\n\x1a\n')
                self.assertEqual(struct.unpack('>II', png[16:24]), (640, 480))
                self.assertNotIn(b'\x1bP', out)  # no sixel besides
                self.assertNotIn('TEXT AGAIN', '\n'.join(pty.screen.lines()))  # the replies typed no keys
                pty.send(b'x')
                self.assertIsNotNone(pty.wait_for(lambda s: 'TEXT AGAIN' in s.text(top)))
                pty.send(b'x')
                self.assertEqual(pty.finish(), 0)

    def test_a_terminal_that_does_not_answer_costs_no_wait(self):
        # Braille then, at once: the query was sent at the start and not waited for.
        pty = PtyProgram([DRIVER], clean_env(NUVRA_DISPLAY='auto'), rows=30)
        self.assertIsNotNone(pty.wait_for(lambda s: 'TEXT FIRST' in s.text(3)))
        pty.send(b'x')
        took = pty.wait_for(lambda s: 'Y / X' in s.text(2).replace('\u2800', ' '))
        self.assertIsNotNone(took)
        self.assertLess(took, 0.2)
        pty.send(b'xx')
        self.assertEqual(pty.finish(), 0)

    def test_tones_go_to_the_wav_file_in_terminal_and_headless_runs(self):
        with tempfile.TemporaryDirectory() as d:
            keys = os.path.join(d, 'keys')
            with open(keys, 'w') as f:
                f.write('{Esc}')
            for run in ('terminal', 'headless'):
                for args in ([], ['/b']):
                    with self.subTest(run=run, args=args):
                        wav = os.path.join(d, f'{run}{len(args)}.wav')
                        env = clean_env(NUVRA_DISPLAY='none', NUVRA_AUDIO=wav)
                        if run == 'headless':
                            env.update(NUVRA_KEYS=keys)
                            self.assertEqual(subprocess.run([EXE, *args], env=env, timeout=20).returncode, 0)
                        else:
                            pty = PtyProgram([EXE, *args], env)
                            # The key that ends the no-graphics pause then leaves the main menu.
                            self.assertIsNotNone(pty.wait_for(lambda s: 'Κάρτα Γραφικών' in s.text(22)))
                            pty.send(b'\x1b')
                            self.assertEqual(pty.finish(), 0)
                        if args:
                            with wave.open(wav) as w:
                                self.assertEqual(w.getnframes(), 0)  # "/B": silent
                        else:
                            self.assertEqual(falling_tones_heard(wav), [])

    def test_escape_delay(self):
        # A lone Esc is the Esc key; Esc [ B arriving together is Down.
        pty = PtyProgram([EXE], clean_env(ESCDELAY='25'))
        pty.wait_for(lambda s: 'N U V R A' in s.text(5))
        pty.send(b'\x1b[B')
        self.assertIsNotNone(pty.wait_for(lambda s: 'Κατανομές Πιθανοτήτων' in s.text(25)))
        pty.send(b'\x1b')
        self.assertEqual(pty.finish(), 0)


if __name__ == '__main__':
    unittest.main()
