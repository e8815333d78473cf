"""Waits that can be left and input that is bounded, through the headless run:
a FIFO nobody writes, an endless device and a print command that never ends
as a screen meets them, the leaving signals at each of those waits, and saves
from a screen over targets that must stay."""
import os
import signal
import tempfile
import threading
import time
import unittest

from harness import EXE, run

ONEVAR = '{Enter}{Enter}'                   # statistics, entry 1: the data-source question
MULTILIN = '{Enter}{Down}{Down}{Enter}'     # statistics, entry 3
LINES = b'3,1,1,2,2,4,3,6'                   # a multiple-regression data file


def bottom(r, i=-1):
    return r.row(25, i).strip()


def timed(*args, **kwargs):
    start = time.monotonic()
    r = run(*args, **kwargs)
    return r, time.monotonic() - start


class Waits(unittest.TestCase):
    def test_a_fifo_nobody_writes_is_left_with_esc_after_the_strip_says_so(self):
        r, seconds = timed(ONEVAR + 'p.fifo{Enter}{Wait 2}{Esc}', prepare=lambda d: os.mkfifo(os.path.join(d, 'p.fifo')))
        self.assertEqual(bottom(r, -2), '>>> Αναμονή για το αρχείο p.fifo, Esc = εγκατάλειψη <<<')  # as Esc comes
        self.assertEqual(bottom(r), '>>> Σφάλμα στο Path ή/και στο Αρχείο <<<')
        self.assertEqual(r.status, 3)
        self.assertLess(seconds, 10)

    def test_a_large_model_shows_its_reading_and_is_left_with_esc(self):
        def large_model(d):
            # 108 MB: its rows take some seconds to read and show (numbers
            # written with a point are read one by one, not as plain integers)
            n = 6000
            with open(os.path.join(d, 'm.lp'), 'w') as f:
                f.write(f'MAX\r\n{n}\r\n{n}\r\n')
                row = '1. ' * n + '7\r\n'
                for _ in range(n):
                    f.write(row)
                f.write('1. ' * n + '\r\n')
        r, seconds = timed('{Down}{Down}{Enter}gm.lp{Enter}{Esc}', prepare=large_model)
        self.assertRegex(bottom(r, -2), r'^>>> Ανάγνωση του μοντέλου m\.lp \d+%, Esc = εγκατάλειψη <<<$')
        self.assertEqual(bottom(r), '>>> Σφάλμα στο Path ή/και στο Αρχείο <<<')
        self.assertLess(seconds, 10)

    def test_a_model_in_a_fifo_is_read_once(self):
        def writer(d):
            path = os.path.join(d, 'm.fifo')
            os.mkfifo(path)

            def write_once():
                with open(path, 'wb') as f:  # waits for the program to open it
                    f.write(b'MAX\r\n2\r\n1\r\n1 1 4\r\n3 5\r\n')
            threading.Thread(target=write_once, daemon=True).start()
        r, seconds = timed('{Down}{Down}{Enter}gm.fifo{Enter}' + ' ' * 4 + '{Wait 2}{Esc}', prepare=writer)
        shown = '\n'.join(''.join(snap['text']) for snap in r.snaps)
        self.assertIn('Βέλτιστη λύση της συνάρτησης = 20', shown)
        self.assertNotIn('Αναμονή', shown)
        self.assertLess(seconds, 10)

    def test_an_endless_device_as_a_data_file_is_a_layout_error_at_once(self):
        # a data file, a system file and a model file (the last two may be far larger)
        for opening in (ONEVAR, '{Down}{Enter}e{Enter}', '{Down}{Down}{Enter}g'):
            with self.subTest(opening=opening):
                r, seconds = timed(opening + 'zero{Enter}',
                                   prepare=lambda d: os.symlink('/dev/zero', os.path.join(d, 'zero')))
                self.assertEqual(bottom(r), '>>> Λάθος Διάταξη Αρχείου <<<')
                self.assertLess(seconds, 5)

    def test_a_print_command_that_never_ends_is_left_with_esc(self):
        r, seconds = timed(MULTILIN + 'o.dat{Enter}LPT1{Enter}{Wait 1.5}{Esc}', files={'o.dat': LINES},
                           env={'NUVRA_PRINTER': 'sleep 30'})
        self.assertEqual(r.row(25, -2).strip(), '>>> Αναμονή για τον εκτυπωτή, Esc = εγκατάλειψη <<<')
        self.assertEqual(bottom(r), '>>> Διακοπή Συσκευής <<<')
        self.assertLess(seconds, 10)

    def test_a_print_command_that_reads_nothing_is_a_device_fault(self):
        r = run(MULTILIN + 'o.dat{Enter}LPT1{Enter}', files={'o.dat': LINES}, env={'NUVRA_PRINTER': 'true'})
        self.assertEqual(bottom(r), '>>> Σφάλμα Συσκευής <<<')


def signal_after(sig, seconds, children):
    """A `during` for run(): the signal, sent once the wait is under way (its
    children, when it has any, written into 'pids')."""
    def send(proc, folder):
        deadline = time.monotonic() + 20
        while children and time.monotonic() < deadline:
            try:
                with open(os.path.join(folder, 'pids')) as f:
                    if len(f.read().split()) == children:
                        break
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        time.sleep(seconds)
        proc.send_signal(sig)
    return send


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


class Signals(unittest.TestCase):
    """A leaving signal at each kind of wait unwinds the run: status 128 +
    signal, no child of it running, no temporary file left."""
    CHILDREN = 'echo $$ > pids; sleep 60 & echo $! >> pids; wait'   # a command and its background child
    WAITS = [  # (what, keys, env, prepare, how many children it starts)
        ('a save to a FIFO nobody reads', ONEVAR + '{Enter}1{Enter}2{Enter}{Enter}p.fifo{Enter}{Wait 60}', {},
         lambda d: os.mkfifo(os.path.join(d, 'p.fifo')), 0),
        ('the print command', MULTILIN + 'o.dat{Enter}LPT1{Enter}{Wait 60}', {'NUVRA_PRINTER': CHILDREN}, None, 2),
        ('a command of the command shell', '{End}{Up}{Up}{Enter}' + CHILDREN + '{Enter}', {}, None, 2),
    ]

    def test_every_leaving_signal_at_every_wait(self):
        for what, keys, env, prepare, children in self.WAITS:
            for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                with self.subTest(wait=what, signal=sig.name):
                    r, seconds = timed(keys, files={'o.dat': LINES}, env=env, prepare=prepare,
                                       during=signal_after(sig, 1.5, children))
                    self.assertEqual(r.status, 128 + sig)
                    self.assertLess(seconds, 20)
                    self.assertEqual([n for n in r.modes if n.startswith('.')], [])
                    pids = [int(p) for p in r.files.get('pids', b'').split()]
                    deadline = time.monotonic() + 3
                    while any(map(alive, pids)) and time.monotonic() < deadline:
                        time.sleep(0.05)
                    self.assertEqual(len(pids), children)
                    self.assertEqual([p for p in pids if alive(p)], [])


def limited(folder, limit):
    """A program that runs nuvra under the ulimit option `limit` ('-n 7')."""
    path = os.path.join(folder, 'limited')
    with open(path, 'w') as f:
        f.write(f'#!/bin/sh\nulimit {limit}\nexec {EXE} "$@"\n')
    os.chmod(path, 0o755)
    return path


def sanitized():
    """Whether the program is built with AddressSanitizer, which cannot run under these limits."""
    with open(EXE, 'rb') as f:
        return b'__asan_init' in f.read()


@unittest.skipIf(sanitized(), 'the sanitizers need more descriptors and address space than these limits leave')
class Resources(unittest.TestCase):
    def test_no_descriptor_to_spare_is_a_device_error_that_names_it(self):
        with tempfile.TemporaryDirectory() as d:
            for limit, what, keys in [(7, 'printing', MULTILIN + 'o.dat{Enter}LPT1{Enter}'),
                                      (11, 'printing', MULTILIN + 'o.dat{Enter}LPT1{Enter}'),
                                      (7, 'a shell command', '{End}{Up}{Up}{Enter}echo hi{Enter}')]:
                with self.subTest(what, limit=limit):
                    r = run(keys, files={'o.dat': LINES}, env={'NUVRA_PRINTER': 'cat'}, exe=limited(d, f'-n {limit}'))
                    self.assertEqual(bottom(r), '>>> Μη Διαθέσιμη Συσκευή: όριο ανοιχτών αρχείων <<<')
        # a print command that is missing stays the plain device error
        r = run(MULTILIN + 'o.dat{Enter}LPT1{Enter}', files={'o.dat': LINES}, env={'NUVRA_PRINTER': './none'})
        self.assertEqual(bottom(r), '>>> Μη Διαθέσιμη Συσκευή <<<')

    def test_a_sound_that_cannot_start_leaves_the_result_without_an_error(self):
        # under 100 MB of address space the tone thread cannot be had; the system is solved all the same
        n = 2000
        system = f'{n}\r\n' + ''.join(' '.join('1' if j == i else '0' for j in range(n)) + f' {i + 1}\r\n'
                                        for i in range(n))
        with tempfile.TemporaryDirectory() as d:
            r = run('{Down}{Enter}e{Enter}s.dat{Enter}{Wait 5}x', files={'s.dat': system},
                    env={'NUVRA_AUDIO': ''}, exe=limited(d, '-v 100000'))
        shown = [row.strip() for row in r.screen(-2)]
        self.assertIn('X(2000) = 2000', shown)
        self.assertFalse(any('>>>' in snap['text'][-1] for snap in r.snaps))

    def test_a_model_the_memory_cannot_hold_is_refused_from_its_counts(self):
        # 16000 x 16000 needs 6 GB; under a 2 GB address space the counts at its head refuse it
        model = 'MAX\r\n16000\r\n16000\r\n' + '1 ' * 100000
        with tempfile.TemporaryDirectory() as d:
            r = run('{Down}{Down}{Enter}gm.lp{Enter}', files={'m.lp': model}, exe=limited(d, '-v 2000000'))
        self.assertEqual(bottom(r), '>>> Εξάντληση Μνήμης <<<')


class Saves(unittest.TestCase):
    """The one-variable screen saves what was typed under a name the test prepares."""

    def save(self, name, prepare, answer=''):
        return run(ONEVAR + '{Enter}1{Enter}2{Enter}{Enter}' + name + '{Enter}' + answer, prepare=prepare)

    def test_a_read_only_file_is_refused_and_kept(self):
        def make(d):
            with open(os.path.join(d, 'ro.dat'), 'w') as f:
                f.write('old')
            os.chmod(os.path.join(d, 'ro.dat'), 0o444)
        r = self.save('ro.dat', make)
        self.assertEqual(bottom(r), '>>> Η Δισκέτα είναι Προστατευμένη απο Εγγραφή <<<')
        self.assertEqual(r.files['ro.dat'], b'old')

    def test_a_symbolic_link_keeps_its_place_and_its_file_gets_the_data(self):
        def make(d):
            with open(os.path.join(d, 'real.dat'), 'w') as f:
                f.write('old')
            os.symlink('real.dat', os.path.join(d, 'link.dat'))
        r = self.save('link.dat', make, answer='Ν')  # the file it names exists: replaced on a yes
        # A link replaced by a file would have left real.dat as it was.
        self.assertEqual(r.files['real.dat'], b'1\r\n2\r\n')
        self.assertEqual(r.files['link.dat'], b'1\r\n2\r\n')

if __name__ == '__main__':
    unittest.main()
