"""Waits that can be left and input that is bounded, through the headless run:
a FIFO nobody writes, an endless device and a print command that never ends
as a screen meets them, and saves from a screen over targets that must stay."""
import os
import threading
import time
import unittest

from harness import run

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
