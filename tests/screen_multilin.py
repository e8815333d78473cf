"""Multiple linear regression: typed and read observations, the observation
file, the report on the screen, in a file and on the printer, the evaluation
loop, the indeterminate message and the failures; the NIST Longley and Norris
data against their certified values, and decimal data against the exact
least-squares fit."""
import math
from decimal import Decimal
from fractions import Fraction
import unittest

import exact
import nist_regression as nist
import numtext
from harness import run
from screen_rows import KEY_STRIP, RULE, failure_strip, pad, snapshot_with, title_box, typed

TITLE = title_box('Πολλαπλή Γραμμική Παλινδρόμηση')
OPEN = '{Enter}{Down}{Down}{Enter}'  # statistics submenu, entry 3
DOUBLING = b' 3 \r\n 1 \r\n 1  2 \r\n 2  4 \r\n 3  6 \r\n'  # (1; 2), (2; 4), (3; 6)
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

    def test_a_fitted_value_beyond_the_doubles_shows_its_word_and_the_evaluations_go_on(self):
        # Y = 2·X1 fitted to X1 of .1 to .3: at 1E+308 the value is 2E+308
        r = run(OPEN + typed('o.dat', '') + 'x' + typed('1E308', 5, 0),
                files={'o.dat': b' 3 \r\n 1 \r\n .1  .2 \r\n .2  .4 \r\n .3  .6 \r\n'})
        evaluations = snapshot_with(r, 'X(1)=? 0')
        self.assertEqual(evaluations[17:24], [pad(t) for t in [
            'X(1)=? 1E308', '-----------   ==> Y = εκτός ορίων ', '', 'X(1)=? 5', '-----------   ==> Y = 10 ', '',
            'X(1)=? 0']])
        self.assertTrue(in_submenu(r))

    def test_any_zero_variable_ends_the_evaluations(self):
        # two variables: 0 for the second returns at once
        r = run(OPEN + typed('obs.dat', '') + 'x' + typed(1, 0),
                files={'obs.dat': '4 2  1 0 1  0 1 2  1 1 3  2 1 4'})
        self.assertTrue(in_submenu(r))
        self.assertNotIn('==>', ''.join(snapshot_with(r, 'X(2)=? 0')))

    def test_too_many_observations(self):
        # the count is a 16-bit integer: 32767 is taken, a larger one re-asked
        r = run(OPEN + typed('', 32767))
        self.assertEqual(r.row(7), pad('> Αριθμός Μεταβλητών  :'))
        r = run(OPEN + typed('', 32768))
        self.assertEqual(r.screen()[5:8], [pad('> Aριθμός Παρατηρήσεων:32768'), pad('Overflow'), pad('Redo from start')])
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
        r = run(OPEN + typed('big.dat'), files={'big.dat': '32768 1'})
        self.assertEqual(r.row(6), pad('Πολυ μεγάλος αριθμός (max= 32767 )'))
        self.assertEqual(r.row(25), KEY_STRIP)
        lines = ['5000', '1'] + [f'{i} {3 * i + 1}' for i in range(1, 5001)]
        r = run(OPEN + typed('ok.dat', ''), files={'ok.dat': '\n'.join(lines)})
        self.assertIn(pad('Y = 1 + 3 X1 '), r.screen())
        self.assertIn(pad('Βαθμοί Ελευθερίας (dF)  : 4998 '), r.screen())

    def test_more_variables_than_the_arrays_hold(self):
        # 99 variables fit; one more, or a negative count, is refused before
        # any observation instead of starting a fit of cubic cost
        def one_observation(nvar):
            return f'1 {nvar} ' + ' '.join(['1'] * (nvar + 1))
        r = run(OPEN + typed('v.dat'), files={'v.dat': one_observation(99)})
        self.assertEqual(r.row(6), pad('> Συσκευή Εξόδου? (<CR> = Οθόνη):'))
        for nvar in (100, 3000, -1):
            r = run(OPEN + typed('v.dat'), files={'v.dat': one_observation(nvar)}, timeout=20)
            self.assertEqual(r.row(25), failure_strip('Λάθος διαδικασία  ( Error: 9 )'), nvar)

    def test_a_variable_name_is_never_parted_at_the_lines_end(self):
        # ten variables, each coefficient 1 and the constant 123456: "X10"
        # would start in column 79 and goes whole to the next line
        obs = [[1 if j == i else 0 for j in range(10)] + [123457] for i in range(10)] + [[0] * 10 + [123456]]
        content = '11 10\n' + ''.join(' '.join(map(str, o)) + '\n' for o in obs)
        r = run(OPEN + typed('f.dat', ''), files={'f.dat': content})
        rows = [row.rstrip() for row in r.screen()]
        at = next(i for i, row in enumerate(rows) if row.startswith('Y ='))
        self.assertEqual(rows[at], 'Y = 123456' + ''.join(f' + 1 X{j}' for j in range(1, 10)) + ' + 1')
        self.assertEqual(rows[at + 1], 'X10')

    def test_ratios_of_two_zeros_show_their_word(self):
        cases = [
            # DF = 0: the SE has no residual to be estimated from
            ('2 1  1 2  2 5', ['Συντελεστής Απόκλισης R²: 1', 'Σταθερά Λάθους (SE)     : αόριστο',
                               'Βαθμοί Ελευθερίας (dF)  : 0']),
            # SST = 0: every Y the same, nothing to explain
            ('3 1  1 5  2 5  3 5', ['Συντελεστής Απόκλισης R²: αόριστο', 'Σταθερά Λάθους (SE)     : 0']),
        ]
        for content, shown in cases:
            r = run(OPEN + typed('f.dat', ''), files={'f.dat': content})
            rows = [row.rstrip() for row in r.screen()]
            for line in shown:
                self.assertIn(line, rows, content)
            self.assertNotIn('>>>', r.row(25))

    def test_file_errors(self):
        # a number beyond the double range is refused by its line, after a key
        for content, key in (('3 1  1 2  2 4  3', ''), ('2 1 1 1E309 2 2', 'k')):
            message = 'Λάθος Διάταξη Αρχείου'
            r = run(OPEN + typed('f.dat') + key, files={'f.dat': content})
            self.assertEqual(r.row(25), failure_strip(message), content)
        r = run(OPEN + typed('nothere.dat'))
        self.assertEqual(r.row(25), failure_strip('To Αρχείο δεν βρέθηκε'))
        r = run(OPEN + typed('', 2, 1, ''))  # no save name: nothing to solve, back to the submenu
        self.assertIn('Πολλαπλή Γραμμική Παλινδρόμηση', r.row(8))
        self.assertEqual(r.files, {})
        r = run(OPEN + typed('o.dat', 'no/such/dir/rep.txt'), files={'o.dat': DOUBLING})
        self.assertEqual(r.row(25), failure_strip('To Path δεν βρέθηκε'))


# ---- the figures against certified and exact values ---------------------------

def observation_file(observations):
    return f'{len(observations)}\r\n{len(observations[0]) - 1}\r\n' + \
        ''.join(' '.join(map(str, o)) + '\r\n' for o in observations)


def report_figures(report):
    """The coefficients, R², SE and dF of a report file's text."""
    lines = report.decode('utf-8').split('\r\n')
    equation = next(line for line in lines if line.startswith('Y ='))
    b = [float(t) for t in equation[len('Y ='):].split() if t != '+' and not t.startswith('X')]
    value = {label: float(next(line for line in lines if line.startswith(label)).split(':')[1])
             for label in ('Συντελεστής Απόκλισης R²', 'Σταθερά Λάθους (SE)', 'Βαθμοί Ελευθερίας (dF)')}
    return b, value['Συντελεστής Απόκλισης R²'], value['Σταθερά Λάθους (SE)'], int(value['Βαθμοί Ελευθερίας (dF)'])


def fitted_report(observations):
    r = run(OPEN + typed('obs.dat', 'rep.txt'), files={'obs.dat': observation_file(observations)})
    return report_figures(r.files['rep.txt'])


def power_observations(c, order):
    """X, X², … X^order and Y of a NIST set of one predictor, every digit exact."""
    return [[str(Decimal(x) ** k) for k in range(1, order + 1)] + [y] for x, y in c.pairs()]


class Condition(unittest.TestCase):
    # The sets whose condition leaves fewer than 6 digits vouched for: Filip
    # (its ten powers of X) and Wampler5 (a residual 20 times what the fit
    # explains); the digits shown are in fact right to 6 and 5.9.
    SETS = {'Norris': 0, 'Longley': 0, 'Pontius': 2, 'Filip': 10, **{f'Wampler{i}': 5 for i in range(1, 6)}}
    WARNINGS = {'Filip': 5, 'Wampler5': 4}

    def report_lines(self, observations):
        r = run(OPEN + typed('obs.dat', 'rep.txt'), files={'obs.dat': observation_file(observations)})
        return r.files['rep.txt'].decode('utf-8').split('\r\n') if 'rep.txt' in r.files else None

    def test_only_the_sets_of_bad_condition_warn(self):
        for name, order in self.SETS.items():
            with self.subTest(name):
                c = nist.Certified(name)
                lines = self.report_lines(power_observations(c, order) if order else c.observations())
                warned = [line for line in lines if line.startswith('Προσοχή')]
                digits = self.WARNINGS.get(name)
                self.assertEqual(warned, [f'Προσοχή: κακή κατάσταση ─ αξιόπιστα περίπου {digits} ψηφία'] if digits else [])
                if digits:
                    self.assertEqual(lines[lines.index(warned[0]) - 1], '')

    def test_nearly_collinear_regressors_warn(self):
        # X2 = X1 + 1E-13·e: the coefficients of some 1E+12 are right to 3
        # digits (against the exact fit), and the warning vouches for 2
        e = [1, -1, 0, 1, 1, -1, 0, -1, 1, 0, -1, 1]
        noise = ['.3', '-.2', '.1', '.4', '-.5', '.2', '-.1', '.3', '-.4', '.1', '.2', '-.3']
        obs = [[str(Decimal(i + 1) / 10), str(Decimal(i + 1) / 10 + Decimal(ei) * Decimal('1E-13')),
                str(3 + 2 * (i + 1) + Decimal(n))] for i, (ei, n) in enumerate(zip(e, noise))]
        lines = self.report_lines(obs)
        b, _, _, _ = report_figures('\r\n'.join(lines).encode('utf-8'))
        b_exact, _, _ = exact.least_squares([[o[0] for o in obs], [o[1] for o in obs]], [o[2] for o in obs])
        self.assertGreater(nist.lre(b[1], float(b_exact[1])), 2)
        self.assertIn('Προσοχή: κακή κατάσταση ─ αξιόπιστα περίπου 2 ψηφία', lines)


class Certified(unittest.TestCase):
    def test_every_figure_of_longley_and_norris_to_six_digits(self):
        for name in ('Longley', 'Norris'):
            with self.subTest(name):
                c = nist.Certified(name)
                b, r2, se, df = fitted_report(c.observations())
                self.assertEqual(len(b), len(c.b))
                shown = b + [r2, se]
                certified = c.b + [c.r2, c.residual_sd]
                self.assertGreaterEqual(min(nist.lre(v, w) for v, w in zip(shown, certified)), 6,
                                        list(zip(shown, certified)))
                self.assertEqual(df, c.df)


class Exact(unittest.TestCase):
    # twelve observations of three variables in decimals, X3 nearly X1 + X2
    OBSERVATIONS = [[round(.1 * i, 1), (i * 7) % 5 + .25, round(.1 * i + (i * 7) % 5 + .01 * (i % 3), 2),
                     round(3 + .5 * i - .2 * ((i * 7) % 5) + .03 * (i % 4), 2)] for i in range(1, 13)]

    def test_coefficients_r2_and_se_are_the_exact_least_squares_figures(self):
        columns = [[o[j] for o in self.OBSERVATIONS] for j in range(3)]
        b_exact, ssr, sse = exact.least_squares(columns, [o[3] for o in self.OBSERVATIONS])
        b, r2, se, df = fitted_report(self.OBSERVATIONS)
        self.assertEqual(df, 8)
        self.assertEqual([numtext.number_text(v) for v in b], [numtext.number_text(v) for v in b_exact])
        self.assertEqual(numtext.number_text(r2), numtext.number_text(ssr / (ssr + sse)))
        self.assertEqual(numtext.number_text(se), numtext.number_text(math.sqrt(sse / 8)))

    def test_units_far_from_one_give_the_exact_figures_or_the_word_of_one_beyond_the_doubles(self):
        # X1 near 1E-200 beside Y near 1E+200 (or the reverse): its coefficient
        # is near 1E+400 (1E-400); the constant, the other coefficient, R², SE
        # and the evaluation are the exact figures
        x1 = (23, 95, 9, 66, 31, 48, 12, 80)
        x2 = (12, 3, 77, 41, 5, 60, 28, 9)
        ys = (61, 17, 88, 9, 40, 73, 25, 52)
        for e in (200, -200):
            with self.subTest(y=f'1E{e}'):
                observations = [[f'{a}E{-e}', str(b), f'{y}E{e}'] for a, b, y in zip(x1, x2, ys)]
                columns = [[o[0] for o in observations], [o[1] for o in observations]]
                b, ssr, sse = exact.least_squares(columns, [o[2] for o in observations])
                r = run(OPEN + typed('obs.dat', 'rep.txt') + ' ' + typed(f'3E{-e}', 5),
                        files={'obs.dat': observation_file(observations)})
                lines = r.files['rep.txt'].decode('utf-8').split('\r\n')
                sign = '+' if b[2] > 0 else ''
                self.assertEqual(lines[2], f'Y ={numtext.number_text(b[0])}  εκτός ορίων X1 {sign}'
                                           f'{numtext.number_text(b[2])} X2 ')
                self.assertEqual(lines[5], f'Συντελεστής Απόκλισης R²:{numtext.number_text(ssr / (ssr + sse))} ')
                se = Fraction(math.sqrt(sse / 5 / Fraction(10) ** (2 * e))) * Fraction(10) ** e
                self.assertEqual(lines[6], f'Σταθερά Λάθους (SE)     :{numtext.number_text(se)} ')
                fitted = b[0] + b[1] * Fraction(f'3E{-e}') + b[2] * 5
                self.assertIn(f'-----------   ==> Y ={numtext.number_text(fitted)} '.ljust(80), r.screen())

    def test_dependence_left_inexact_by_rounding_is_indeterminate(self):
        cases = [
            # X3 = X1 + X2 in decimals: binary rounding leaves no exact zero
            [[.1 * i, .3 * i * i % 1.7, .1 * i + .3 * i * i % 1.7, i % 4 + .5] for i in range(1, 9)],
            # X2 = X1 + 1000000: X2 is held to some 1E-10, a difference that
            # is large beside X2's spread but not beside its values
            [[f'.{37 * i % 97:02d}', f'1000000.{37 * i % 97:02d}', i % 4 + .5] for i in range(1, 9)],
        ]
        for observations in cases:
            observations = [[str(v) for v in o] for o in observations]
            r = run(OPEN + typed('obs.dat', ''), files={'obs.dat': observation_file(observations)})
            self.assertIn(pad('*** Αόριστη Λύση ***'), r.screen(), observations)

    def test_typed_digits_are_kept_in_the_file(self):
        r = run(OPEN + typed('', 3, 1, 'o.dat', 1000000.1, 1, 1000000.2, 3, 1000000.4, 6.5, ''))
        self.assertEqual(r.files['o.dat'], b' 3 \r\n 1 \r\n 1000000.1  1 \r\n 1000000.2  3 \r\n 1000000.4  6.5 \r\n')
        b_exact, _, _ = exact.least_squares([[1000000.1, 1000000.2, 1000000.4]], [1, 3, 6.5])
        self.assertIn(pad('Y =' + numtext.number_text(b_exact[0]) + ' +' + numtext.number_text(b_exact[1]) + ' X1 '),
                      r.screen())


if __name__ == '__main__':
    unittest.main()
