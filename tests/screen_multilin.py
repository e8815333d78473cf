"""Multiple linear regression: typed and read observations, the observation
file, the report on the screen, in a file and on the printer, the evaluation
loop, the indeterminate message and the failures; the NIST Longley data
against the same arithmetic done independently in single precision."""
import math
import os
import struct
import unittest

from harness import run
from screen_rows import KEY_STRIP, RULE, failure_strip, pad, snapshot_with, title_box, typed

TITLE = title_box('Πολλαπλή Γραμμική Παλινδρόμηση')
OPEN = '{Enter}{Down}{Down}{Enter}'  # statistics submenu, entry 3
DOUBLING = b' 3 \r\n 1 \r\n 1  2 \r\n 2  4 \r\n 3  6 \r\n'  # (1; 2), (2; 4), (3; 6)
LONGLEY = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data', 'Longley.dat')
REPORT = ('\r\n\r\nY = 0 + 2 X1 \r\n\r\n\r\n'
          'Συντελεστής Απόκλισης R²: 1 \r\nΣταθερά Λάθους (SE)     : 0 \r\nΒαθμοί Ελευθερίας (dF)  : 1 \r\n'
          '\r\n\r\n').encode('utf-8')


def in_submenu(r):
    return 'Πολλαπλή Γραμμική Παλινδρόμηση' in r.row(8) and r.attr(8, 15) == 0xE0


class KeyboardPath(unittest.TestCase):
    def test_observations_file_report_and_evaluations(self):
        r = run(OPEN + typed('', 3, 1, 'o.dat', 1, 2, 2, 4, 3, 6, '') + 'x' + typed(5, 5, 0))
        self.assertEqual(r.screen(4)[:5], TITLE + [pad(''), pad('> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):')])
        asked = snapshot_with(r, '> Αρχείο Αποθήκευσης  :')
        self.assertEqual(asked[5:8], [pad('> Aριθμός Παρατηρήσεων:3'), pad('> Αριθμός Μεταβλητών  :1'),
                                      pad('> Αρχείο Αποθήκευσης  :')])
        self.assertEqual(snapshot_with(r, '- Παρατήρηση # 3 ')[:13], [pad(t) for t in [
            '', '- Παρατήρηση # 1 ', 'X1(1)? 1', ' Y(1)? 2', '-----------------',
            '', '- Παρατήρηση # 2 ', 'X1(2)? 2', ' Y(2)? 4', '-----------------',
            '', '- Παρατήρηση # 3 ', 'X1(3)? ']])
        self.assertEqual(r.files['o.dat'], DOUBLING)
        report = snapshot_with(r, 'Βαθμοί Ελευθερίας (dF)  : 1 ')
        self.assertEqual(report[:14], [pad(t) for t in [
            '> Συσκευή Εξόδου? (<CR> = Οθόνη):', '', RULE, '', 'Y = 0 + 2 X1 ', '', RULE, '',
            'Συντελεστής Απόκλισης R²: 1 ', 'Σταθερά Λάθους (SE)     : 0 ', 'Βαθμοί Ελευθερίας (dF)  : 1 ',
            '', RULE, '']])
        self.assertEqual(report[24], KEY_STRIP)
        # every evaluation starts again from the constant term
        evaluations = snapshot_with(r, 'X(1)=? 0')
        self.assertEqual(evaluations[17:24], [pad(t) for t in [
            'X(1)=? 5', '-----------   ==> Y = 10 ', '', 'X(1)=? 5', '-----------   ==> Y = 10 ', '', 'X(1)=? 0']])
        self.assertTrue(in_submenu(r))

    def test_any_zero_variable_ends_the_evaluations(self):
        # two variables: 0 for the second returns at once
        r = run(OPEN + typed('obs.dat', '') + 'x' + typed(1, 0),
                files={'obs.dat': '4 2  1 0 1  0 1 2  1 1 3  2 1 4'})
        self.assertTrue(in_submenu(r))
        self.assertNotIn('==>', ''.join(snapshot_with(r, 'X(2)=? 0')))

    def test_too_many_observations(self):
        r = run(OPEN + typed('', 101))
        self.assertEqual(r.row(7), pad('Πολυ μεγάλος αριθμός (max= 100 )'))
        self.assertEqual(r.row(25), KEY_STRIP)
        self.assertTrue(in_submenu(run(OPEN + typed('', 101) + 'x')))
        r = run(OPEN + typed('', 100, 1, 'o.dat'))
        self.assertEqual(r.row(2), pad('- Παρατήρηση # 1 '))

    def test_zero_counts_return_at_once(self):
        for answers in ((0,), (3, 0)):
            r = run(OPEN + typed('', *answers) + 'x')
            self.assertTrue(in_submenu(r), answers)
            self.assertEqual(r.files, {})

    def test_file_of_two_observations_of_two_variables(self):
        r = run(OPEN + typed('', 2, 2, 'two.dat', 1, 2, 3, 4, 5, 6, ''))
        self.assertEqual(r.files['two.dat'], b' 2 \r\n 2 \r\n 1  2  3 \r\n 4  5  6 \r\n')
        # three coefficients from two observations: no pivot for the last
        self.assertEqual(r.screen()[:3], [pad('> Συσκευή Εξόδου? (<CR> = Οθόνη):'), pad(''),
                                          pad('*** Αόριστη Λύση ***')])
        self.assertEqual(r.row(25), KEY_STRIP)


class FilePath(unittest.TestCase):
    def report_rows(self, r):
        return snapshot_with(r, '> Συσκευή Εξόδου? (<CR> = Οθόνη):')

    def test_written_file_reads_back_to_the_same_report(self):
        typed_run = run(OPEN + typed('', 3, 1, 'o.dat', 1, 2, 2, 4, 3, 6, 'rep.txt'))
        read_run = run(OPEN + typed('o.dat', 'rep.txt'), files={'o.dat': typed_run.files['o.dat']})
        self.assertEqual(typed_run.files['rep.txt'], REPORT)
        self.assertEqual(read_run.files['rep.txt'], REPORT)
        # only the three rules appear on the screen
        self.assertEqual(read_run.screen()[5:10], [pad('> Συσκευή Εξόδου? (<CR> = Οθόνη):rep.txt'), RULE, RULE, RULE, pad('')])

    def test_report_on_the_printer(self):
        r = run(OPEN + typed('o.dat', 'LPT1'), files={'o.dat': '3,1,1,2,2,4,3,6'},
                env={'NUVRA_PRINTER': 'cat > printed.txt'})
        self.assertEqual(r.files['printed.txt'], REPORT)
        self.assertEqual(r.row(25), KEY_STRIP)

    def test_report_on_a_named_screen_device(self):
        r = run(OPEN + typed('o.dat', 'SCRN:'), files={'o.dat': DOUBLING})
        self.assertEqual(r.row(10), pad('Y = 0 + 2 X1 '))

    def test_indeterminate_solutions(self):
        for content in ('3 1  2 1  2 3  2 5',   # X1 the same in every observation
                        '0 1', '-2 3'):           # no observation at all
            r = run(OPEN + typed('c.dat', 'rep.txt'), files={'c.dat': content})
            self.assertEqual(r.screen()[5:8], [pad('> Συσκευή Εξόδου? (<CR> = Οθόνη):rep.txt'), pad(''),
                                               pad('*** Αόριστη Λύση ***')], content)
            self.assertEqual(r.files['rep.txt'], b'')  # opened, written nothing, closed
            self.assertEqual(r.row(25), KEY_STRIP)

    def test_too_many_observations(self):
        r = run(OPEN + typed('big.dat'), files={'big.dat': '101 1'})
        self.assertEqual(r.row(6), pad('Πολυ μεγάλος αριθμός (max= 100 )'))
        self.assertEqual(r.row(25), KEY_STRIP)
        lines = ['100', '1'] + [f'{i} {3 * i + 1}' for i in range(1, 101)]
        r = run(OPEN + typed('ok.dat', ''), files={'ok.dat': '\n'.join(lines)})
        self.assertIn(pad('Y = 1 + 3 X1 '), r.screen())
        self.assertIn(pad('Βαθμοί Ελευθερίας (dF)  : 98 '), r.screen())

    def test_more_variables_than_the_arrays_hold(self):
        # 99 variables fit; one more reaches past the arrays with the first
        # observation instead of starting an elimination of cubic cost
        def one_observation(nvar):
            return f'1 {nvar} ' + ' '.join(['1'] * (nvar + 1))
        r = run(OPEN + typed('v.dat'), files={'v.dat': one_observation(99)})
        self.assertEqual(r.row(6), pad('> Συσκευή Εξόδου? (<CR> = Οθόνη):'))
        for nvar in (100, 3000):
            r = run(OPEN + typed('v.dat'), files={'v.dat': one_observation(nvar)}, timeout=20)
            self.assertEqual(r.row(25), failure_strip('Λάθος διαδικασία  ( Error: 9 )'), nvar)

    def test_failures_after_what_was_printed(self):
        cases = [
            # DF = 0: R² is written, SE divides by zero
            ('2 1  1 2  2 5', 'Σταθερά Λάθους (SE)     :', 'Συντελεστής Απόκλισης R²: 1 '),
            # SST = 0: every Y the same
            ('3 1  1 5  2 5  3 5', 'Συντελεστής Απόκλισης R²:', ''),
        ]
        for content, stopped, before in cases:
            r = run(OPEN + typed('f.dat', ''), files={'f.dat': content})
            self.assertEqual(r.row(25), failure_strip('Διαίρεση με το Μηδέν'), content)
            rows = [row.rstrip() for row in r.screen()]
            at = rows.index(stopped)
            self.assertEqual(rows[at - 1], before.rstrip())
            self.assertEqual(rows[at + 1:24], [''] * (23 - at))

    def test_file_errors(self):
        for content, message in (('3 1  1 2  2 4  3', 'Λάθος Διάταξη Αρχείου'), ('2 1 1 1E39 2 2', 'Υπερχείληση')):
            r = run(OPEN + typed('f.dat'), files={'f.dat': content})
            self.assertEqual(r.row(25), failure_strip(message), content)
        r = run(OPEN + typed('nothere.dat'))
        self.assertEqual(r.row(25), failure_strip('To Αρχείο δεν βρέθηκε'))
        r = run(OPEN + typed('', 2, 1, ''))  # the save name is not tested before it is opened
        self.assertEqual(r.row(25), failure_strip('Λάθος διαδικασία  ( Error: 64 )'))
        r = run(OPEN + typed('o.dat', 'no/such/dir/rep.txt'), files={'o.dat': DOUBLING})
        self.assertEqual(r.row(25), failure_strip('To Path δεν βρέθηκε'))


# ---- the NIST Longley data -----------------------------------------------------

def f32(x):
    """x rounded to single precision: a double operation on single operands,
    rounded once, gives the correctly rounded single result."""
    return struct.unpack('f', struct.pack('f', x))[0]


def single_precision_fit(observations, nvar):
    """The normal equations, the elimination and the figures of the screen,
    every operation rounded to single precision."""
    last = nvar + 2
    a = [[0.0] * (last + 1) for _ in range(nvar + 2)]
    s = [0.0] * (last + 1)
    for obs in observations:
        v = [0.0, 1.0] + [f32(float(t)) for t in obs]
        for i in range(1, nvar + 2):
            for j in range(1, last + 1):
                a[i][j] = f32(f32(v[i] * v[j]) + a[i][j])
        for i in range(1, nvar + 2):
            s[i] = a[i][last]
        s[last] = f32(s[last] + f32(v[last] * v[last]))
    c = [0.0] + [a[1][k] for k in range(1, nvar + 2)]
    for k in range(1, nvar + 2):
        r = next(r for r in range(k, nvar + 2) if a[r][k] != 0)
        a[k], a[r] = a[r], a[k]
        piv = f32(1 / a[k][k])
        a[k] = [f32(x * piv) for x in a[k]]
        for i in range(1, nvar + 2):
            if i != k:
                f = -a[i][k]
                a[i] = [f32(f32(a[k][j] * f) + a[i][j]) for j in range(last + 1)]
    b = [a[i + 1][last] for i in range(nvar + 1)]
    nobs = len(observations)
    ssr = 0.0
    for k in range(2, nvar + 2):
        ssr = f32(ssr + f32(f32(s[k] - f32(f32(c[k] * s[1]) / nobs)) * b[k - 1]))
    sst = f32(s[last] - f32(f32(s[1] * s[1]) / nobs))
    df = nobs - nvar - 1
    return b, f32(ssr / sst), f32(math.sqrt(abs(f32(f32(sst - ssr) / df)))), df


def printed_numbers(equation):
    """The coefficients of the printed equation 'Y = b0 +b1 X1 …', in order."""
    return [float(t) for t in equation[len('Y ='):].split() if t != '+' and not t.startswith('X')]


class Longley(unittest.TestCase):
    def test_agrees_with_single_precision_arithmetic(self):
        with open(LONGLEY, encoding='ascii') as f:
            rows = [line.split() for line in f.read().splitlines()[60:76]]
        observations = [row[1:] + row[:1] for row in rows]  # X1 … X6, then Y
        content = '16\n6\n' + '\n'.join(' '.join(o) for o in observations) + '\n'
        r = run(OPEN + typed('longley.dat', 'rep.txt'), files={'longley.dat': content})
        report = r.files['rep.txt'].decode('utf-8').split('\r\n')
        b, r2, se, df = single_precision_fit(observations, 6)
        shown = printed_numbers(report[2])
        self.assertEqual(len(shown), 7)
        for got, want in zip(shown, b):
            self.assertAlmostEqual(got, want, delta=abs(want) * 6e-7)
        self.assertAlmostEqual(float(report[5].split(':')[1]), r2, delta=6e-7)
        self.assertAlmostEqual(float(report[6].split(':')[1]), se, delta=se * 6e-7)
        self.assertEqual(int(report[7].split(':')[1]), df)
        # single precision cannot reach the certified values from the normal
        # equations: R² = .9867052 against the certified .995479, and the
        # coefficients are not even of the right sign (B0 459043.5 against
        # -3482258.6)
        self.assertEqual(report[5], 'Συντελεστής Απόκλισης R²: .9867052 ')


if __name__ == '__main__':
    unittest.main()
