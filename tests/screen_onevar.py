"""One-variable statistics through the headless device: keyboard and file
entry, the three result screens against an exact reference computed here
(rational arithmetic on the values as read, square roots to 50 digits), the
NIST univariate sets against their certified values, the failures and the
32767-value limit."""
import math
import os
import re
import unittest
from decimal import Decimal, localcontext
from fractions import Fraction

from harness import run
from numtext import fixed_field, num
from zones import zone_row

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data')
ENTRY = '{Enter}{Enter}'  # statistics, entry 1
KEY_PROMPT = ' ' * 29 + '* Πατήστε ενα πλήκτρο *' + ' ' * 28
TABLE_HEADER = ' #    Τιμη    Συχν   Σχ.Συχν. Μεση Αποκλ      (Μεση.Αποκ)²'
MOMENTS_HEADER = 'Μεσος (μ)   Διασπορα (σ²)   Τυπ.Αποκλ.(σ)  Μεση Aποκλιση'

# ---- an exact reference ------------------------------------------------------------


def exact(x):
    """x (a Fraction, an int or a float) as a Decimal of 60 digits."""
    with localcontext() as c:
        c.prec = 60
        x = Fraction(x)
        return Decimal(x.numerator) / Decimal(x.denominator)


def root(x):
    """The square root of a Fraction to 60 digits."""
    with localcontext() as c:
        c.prec = 60
        return exact(x).sqrt()


def zones(*items):
    """The lines that items printed with NextZone between them fill: a zone
    that leaves less than 14 columns after it starts a new line."""
    lines = ['']
    for i, item in enumerate(items):
        if i:
            c = len(lines[-1])
            b = 14 - c % 14
            if 80 - c >= b + 14:
                lines[-1] += ' ' * b
            else:
                lines.append('')
        lines[-1] += item
    return lines


TABLE_FIELDS = [('', 4, 0), (' ', 4, 2), (' ', 4, 0), (' ', 4, 4), ('  ', 6, 3), ('     ', 7, 4)]


OUT_OF_RANGE = ' εκτός ορίων'
LARGEST, SMALLEST = Fraction(2) ** 1024, Fraction(2) ** -1075  # where a double overflows, or becomes 0


def in_range(x):
    return x == 0 or SMALLEST < abs(Fraction(x)) < LARGEST


def figure(x):
    """A figure as the screen prints it: its number and a blank, or the word
    of a value beyond the double range."""
    return num(x) if in_range(x) else OUT_OF_RANGE + ' '


def table_row(*values):
    """A row of the frequency table; a deviation or a square beyond the range
    is its word, from the start of its field."""
    row = TABLE_FIELDS[0][0]
    following = [lit for lit, _, _ in TABLE_FIELDS[1:]] + [' ']
    for (_, d, f), v, after in zip(TABLE_FIELDS, values, following):
        width = d + (f + 1 if f else 0) + len(after)
        row += fixed_field(v, d, f) + after if in_range(v) else OUT_OF_RANGE.ljust(width)
    return row


def scrolled(lines):
    """Rows 1 to 24 after printing the lines, each ended, from the top of a cleared screen."""
    rows = (lines + [''])[-24:]
    return [r.ljust(80) for r in rows + [''] * (24 - len(rows))]


class Reference:
    """The three screens for a series (the doubles the program reads), every
    figure computed exactly: the mean, the variance and the mean absolute
    deviation as fractions, the roots to 60 digits."""

    def __init__(self, values):
        x = [Fraction(float(v)) for v in values]
        n = len(x)
        s = sum(x)
        mean = s / n
        variance = sum((v - mean) ** 2 for v in x) / (n - 1)
        sigma = root(variance)
        absolute = sum(abs(v - mean) for v in x) / n
        with localcontext() as c:
            c.prec = 60
            coefficient = figure(sigma / exact(mean)) if mean else ''
            probable = Decimal('0.6745') * sigma
            mean_error = sigma / root(n)
        self.n, self.sum, self.mean, self.sigma = n, s, mean, sigma
        self.moments = scrolled(
            ['', '', '▀' * 80, ''] +
            zones('Πλ.Τιμων', 'Αρθροισμα Τιμων') + [zone_row(num(n), figure(s))] + ['', '',
             MOMENTS_HEADER, '─' * 80] +
            [zone_row(num(mean), figure(variance), figure(sigma), figure(absolute))] + ['', ''] +
            zones('Πιθανο Σφαλμα', '     Συντελεστης Διακυμανσης') +
            [zone_row(figure(probable), '', coefficient)] + ['',
             'Τυπικο Σφαλμα για το ΜΕΣΟ = ' + figure(mean_error),
             '▀' * 80, ''])
        ordered = sorted(x)
        rows, q, j = [], Fraction(0), 0
        while j < n:
            f = 1
            while j + f < n and ordered[j + f] == ordered[j]:
                f += 1
            v = ordered[j]
            rows.append(table_row(len(rows) + 1, v, f, Fraction(f, n), mean - v, (mean - v) ** 2))
            q += f * v * v
            j += f
        self.table = scrolled([TABLE_HEADER, '▀' * 80] + rows + [''])
        self.extremes = scrolled(
            ['═' * 80, ''] +
            zones('Μεγιστη τιμη', 'Ελαχιστη τιμη') + [zone_row(num(ordered[-1]), num(ordered[0]))] + ['',
             '(ΜΕΣΗ ΑΠΟΚΛΙΣΗ)²=' + figure(root(q)) + '<==>  X = ' + num(mean) + ' ± ' + figure(mean_error),
             '═' * 80, '', ''])

    def screens(self):
        return [self.moments, self.table, self.extremes]


# ---- running the screen -----------------------------------------------------------


def typed(values):
    return ''.join(f'{v}{{Enter}}' for v in values)


def by_keyboard(values, save='s.dat'):
    return ENTRY + '{Enter}' + typed(values) + '{Enter}' + save + '{Enter}'


def result_screens(r):
    """Rows 1 to 24 of each snapshot that waits at the key prompt."""
    return [s['text'][:24] for s in r.snaps if s['text'][24] == KEY_PROMPT]


def data_lines(name):
    """The data of a NIST univariate file (lines 61 on), with its CR LF ends."""
    with open(os.path.join(DATA, name), 'rb') as f:
        return f.read().split(b'\r\n')[60:]


def strip_of(r, i):
    return r.row(25, i).strip()


class ScreenCase(unittest.TestCase):
    def assertScreens(self, r, reference):
        """The three result screens of the run, row by row, against the reference."""
        got = result_screens(r)
        self.assertEqual(len(got), 3)
        for screen, (rows, want) in enumerate(zip(got, reference.screens()), 1):
            for n, (row, expected) in enumerate(zip(rows, want), 1):
                self.assertEqual(row, expected, f'screen {screen}, row {n}')


class ResultScreens(ScreenCase):

    def test_example_series_blank_for_blank(self):
        r = run(by_keyboard([2, 4, 4, 4, 5, 5, 7, 9]) + 'abc')
        moments, table, extremes = [[row.rstrip() for row in s] for s in result_screens(r)]
        self.assertEqual(moments[:18], [
            '', '', '▀' * 80, '',
            'Πλ.Τιμων      Αρθροισμα Τιμων',
            ' 8             40', '', '',
            MOMENTS_HEADER, '─' * 80,
            ' 5             4.571429      2.13809       1.5', '', '',
            'Πιθανο Σφαλμα      Συντελεστης Διακυμανσης',
            ' 1.442142                    .427618', '',
            'Τυπικο Σφαλμα για το ΜΕΣΟ =  .7559289',
            '▀' * 80])
        self.assertEqual(moments[18:], [''] * 6)
        self.assertEqual(table[:9], [
            TABLE_HEADER, '▀' * 80,
            '   1    2.00    1    0.1250       3.000           9.0000',
            '   2    4.00    3    0.3750       1.000           1.0000',
            '   3    5.00    2    0.2500       0.000           0.0000',
            '   4    7.00    1    0.1250      -2.000           4.0000',
            '   5    9.00    1    0.1250      -4.000          16.0000', '', ''])
        self.assertEqual(extremes[:10], [
            '═' * 80, '',
            'Μεγιστη τιμη  Ελαχιστη τιμη',
            ' 9             2', '',
            '(ΜΕΣΗ ΑΠΟΚΛΙΣΗ)²= 15.23155 <==>  X =  5  ±  .7559289',
            '═' * 80, '', '', ''])
        self.assertScreens(r, Reference([2, 4, 4, 4, 5, 5, 7, 9]))  # the reference agrees
        # the key prompt in reverse video over columns 1 to 79
        s = [i for i, snap in enumerate(r.snaps) if snap['text'][24] == KEY_PROMPT][0]
        self.assertEqual({r.attr(25, c, s) for c in range(1, 80)}, {0xE0})
        # back to the submenu with the bar on entry 1
        self.assertEqual(r.row(6)[14:67].strip(), 'Στατιστικές για 1 Μεταβλητή')
        self.assertEqual(r.attr(6, 15), 0xE0)
        self.assertEqual(r.attr(7, 15), 0x07)

    def test_series_shapes(self):
        cases = {
            'descending order of entry': [10000000, .5, .5, .5, .5],
            # the sum does not depend on the order of entry: 1, not 0
            'a value lost beside large ones': ['1E16', 1, '-1E16'],
            # spread far beyond the leading digits: σ = .1
            'offset values': ['1000000000.1', '1000000000.2', '1000000000.3'],
            'years': [1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010],
            'largest value 0': [-3, -1, 0],
            'identical values': [2.5, 2.5, 2.5, 2.5],
            'values beyond the table fields': [123456.7, -98765.4, 0.001, 12000],
            'tiny and negative': ['-1E-8', '3.3E-5', '-.25', '7E-3'],
        }
        for name, values in cases.items():
            with self.subTest(name):
                self.assertScreens(run(by_keyboard(values) + 'abc'), Reference(values))
        r = run(by_keyboard(['1E16', 1, '-1E16']) + 'abc')
        self.assertEqual(result_screens(r)[0][5][:17], ' 3             1 ')

    def test_data_file_with_mixed_separators(self):
        r = run(ENTRY + 'mix.dat{Enter}abc', files={'mix.dat': b'1 2,3\r\n4\n\n  5.5 ,\t-1E1\r\n'})
        self.assertEqual(r.row(5, 2).rstrip(), '> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):')
        self.assertEqual(r.snaps[2]['cursor'], [5, 42])
        self.assertScreens(r, Reference([1, 2, 3, 4, 5.5, -10]))
        self.assertEqual(sorted(r.files), ['mix.dat'])  # nothing written


class KeyboardEntry(ScreenCase):
    def test_refused_answers_the_save_question_and_the_saved_file(self):
        r = run(by_keyboard([5, 'abc', 0], save='k.dat') + 'abc')
        before_save = next(i for i, s in enumerate(r.snaps) if s['text'][15].startswith('> Ονομα'))
        rows = [row.rstrip() for row in r.screen(before_save)]
        self.assertEqual(rows[7:16], [
            '▀' * 52,
            'Δωστε τις τιμες και μετα την τελευταια πατηστε Enter',
            '▄' * 52, '',
            ' 1 ? 5', ' 2 ? abc', ' 2 ? 0', ' 3 ?',
            '> Ονομα Αρχειου Αποθηκευσης:'])
        self.assertEqual(rows[5:7], ['', ''])
        self.assertEqual(r.files['k.dat'], b'5\r\n0\r\n')
        self.assertScreens(r, Reference([5, 0]))

    def test_no_data_returns_to_the_submenu(self):
        r = run(ENTRY + '{Enter}{Enter}x')
        self.assertEqual(result_screens(r), [])
        self.assertEqual(r.files, {})
        self.assertEqual(r.row(6)[14:67].strip(), 'Στατιστικές για 1 Μεταβλητή')
        self.assertNotIn('> Ονομα', ''.join(r.screen()))

    def test_no_save_name_saves_nothing_and_shows_the_statistics(self):
        r = run(by_keyboard([1, 2], save='') + 'abc')
        self.assertScreens(r, Reference([1, 2]))
        self.assertEqual(r.files, {})

    def test_saved_file_reads_back_as_the_same_series(self):
        values = ['-.25', '1234567', '12345678', '1E-8', '.5', '1000000.1']
        r = run(by_keyboard(values, save='w.dat') + 'abc')
        self.assertEqual(r.files['w.dat'],
                         b'-.25\r\n1234567\r\n12345678\r\n1E-08\r\n.5\r\n1000000.1\r\n')
        back = run(ENTRY + 'w.dat{Enter}abc', files={'w.dat': r.files['w.dat']})
        self.assertScreens(back, Reference(values))


class Failures(unittest.TestCase):
    MAIN_FIRST_ENTRY = 9  # the row of the main menu's first entry

    def assertStrip(self, r, text):
        i = next(i for i, s in enumerate(r.snaps) if '>>>' in s['text'][24])
        self.assertEqual(strip_of(r, i), f'>>> {text} <<<')
        return i

    def test_file_errors_reach_the_strip_and_the_main_menu(self):
        cases = [
            ('missing.dat', {}, 'To Αρχείο δεν βρέθηκε'),
            ('nodir/x.dat', {}, 'To Path δεν βρέθηκε'),
            ('.', {}, 'Σφάλμα στο Path ή/και στο Αρχείο'),  # a folder
            ('blank.dat', {'blank.dat': b' \r\n,\r\n'}, 'Λάθος Διάταξη Αρχείου'),  # no number
            ('empty.dat', {'empty.dat': b''}, 'Λάθος Διάταξη Αρχείου'),
        ]
        for name, files, text in cases:
            with self.subTest(name):
                r = run(ENTRY + name + '{Enter}x', files=files)
                i = self.assertStrip(r, text)
                self.assertEqual(r.row(5, i).rstrip(), '> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):' + name)
                self.assertIn('Στατιστικά Δεδομένων', r.row(self.MAIN_FIRST_ENTRY))
                self.assertEqual(r.attr(self.MAIN_FIRST_ENTRY, 22), 0xE0)

    def test_a_save_name_that_cannot_be_created(self):
        r = run(by_keyboard([1, 2], save='nodir/s.dat') + 'x')
        self.assertStrip(r, 'To Path δεν βρέθηκε')
        self.assertEqual(r.files, {})

    def test_arithmetic_failures_after_the_lines_printed_before_them(self):
        # a single value: the divisor n - 1 of the deviation is 0
        r = run(ENTRY + 'one.dat{Enter}x', files={'one.dat': b'5\r\n'})
        i = self.assertStrip(r, 'Διαίρεση με το Μηδέν')
        rows = [row.rstrip() for row in r.screen(i)]
        self.assertEqual(rows[2:8], ['▀' * 80, '', 'Πλ.Τιμων      Αρθροισμα Τιμων', ' 1             5', '', ''])
        self.assertEqual(rows[8:24], [''] * 16)
        r = run(ENTRY + 'big.dat{Enter}abc', files={'big.dat': b'3E38\r\n4E38\r\n'})
        self.assertEqual(result_screens(r)[0][5].rstrip(), ' 2             7E+38')


class Statistics(ScreenCase):
    def test_values_near_the_ends_of_the_range_give_every_figure_a_double_holds(self):
        # their squares leave the range: the sums are taken scaled, and the
        # figures that a double cannot hold (a sum of 3E+308, a variance of
        # some 1E+600 or 1E-600, a deviation from the mean of 2.5E+308) show
        # their word
        cases = [
            ['1.5E308', '1.5E308'],
            ['1.7E308', '1.6E308', '1.5E308', '-1.7E308'],
            ['1E300', '3E300', '2.5E300', '-4E299'],
            ['1E-300', '3E-300', '2.5E-300', '-4E-299'],
        ]
        for values in cases:
            with self.subTest(values=values):
                r = run(ENTRY + 'v.dat{Enter}abc', files={'v.dat': '\r\n'.join(values)})
                self.assertScreens(r, Reference(values))
                self.assertIn(OUT_OF_RANGE.strip(), ''.join(result_screens(r)[0]))


    def test_a_mean_of_zero_leaves_the_coefficient_of_variation_empty(self):
        r = run(ENTRY + 'zero.dat{Enter}abc', files={'zero.dat': b'-1,1'})
        self.assertScreens(r, Reference([-1, 1]))
        rows = [row.rstrip() for row in result_screens(r)[0]]
        self.assertEqual(rows[10], ' 0             2             1.414214      1')
        self.assertEqual(rows[13:17], ['Πιθανο Σφαλμα      Συντελεστης Διακυμανσης', ' .953887', '',
                                       'Τυπικο Σφαλμα για το ΜΕΣΟ =  1'])

    def test_labelled_statistics_by_their_textbook_definitions(self):
        # mean absolute deviation Σ|x - μ| / n, coefficient of variation σ / μ
        # with the σ shown beside it (divisor n - 1), standard error σ / √n
        values = [3, -1, 4, 1, -5, 9, 2, 6]
        x = [Fraction(v) for v in values]
        n, mean = len(x), Fraction(sum(values), len(values))
        sigma = math.sqrt(sum((v - mean) ** 2 for v in x) / (n - 1))
        shown = result_screens(run(by_keyboard(values) + 'abc'))[0]
        zone = lambda row, k: float(shown[row][14 * k:14 * k + 14])
        self.assertAlmostEqual(zone(10, 3), float(sum(abs(v - mean) for v in x) / n), places=6)
        self.assertAlmostEqual(zone(14, 2), sigma / float(mean), places=6)
        self.assertAlmostEqual(float(shown[16].split('=')[1]), sigma / math.sqrt(n), places=6)
        negative = result_screens(run(by_keyboard([-2, -4, -6]) + 'abc'))[0]
        self.assertEqual(negative[14].split(), ['1.349', '-.5'])  # σ = 2, μ = -4


class Capacity(ScreenCase):
    def test_a_longer_file_is_read_up_to_the_limit(self):
        values = [(i * 7919) % 13 - 6.5 for i in range(32770)]
        data = ''.join(f'{v}\r\n' for v in values).encode()
        r = run(ENTRY + 'long.dat{Enter}kabc', files={'long.dat': data})
        notice = next(i for i, s in enumerate(r.snaps) if 'Χρησιμοποιήθηκαν' in s['text'][5])
        self.assertEqual(r.row(6, notice).rstrip(), 'Χρησιμοποιήθηκαν μόνο οι πρώτες 32767 τιμές του αρχείου')
        self.assertEqual(r.snaps[notice]['cursor'], [7, 1])
        self.assertScreens(r, Reference(values[:32767]))

    def test_exactly_the_limit_has_no_notice(self):
        data = b'1\r\n2\r\n' * (32767 // 2) + b'3\r\n'
        r = run(ENTRY + 'full.dat{Enter}abc', files={'full.dat': data})
        self.assertEqual(result_screens(r)[0][5][:7], ' 32767 ')
        self.assertFalse(any('Χρησιμοποιήθηκαν' in ''.join(s['text']) for s in r.snaps))


def certified(name, label):
    """A certified value from the header of a NIST univariate file."""
    with open(os.path.join(DATA, name + '.dat'), encoding='ascii') as f:
        for line in f:
            if line.startswith(label):
                return Decimal(line.split(':')[-1].split()[0])
    raise AssertionError(label)


def lre(shown, value):
    """The number of correct significant digits of a shown text."""
    shown, value = Decimal(shown.strip()), Decimal(value)
    if shown == value:
        return 99
    return float(-((shown - value).copy_abs() / value.copy_abs()).log10())


# Every figure of the three screens of the NIST StRD univariate sets against
# the exact reference, and the mean and the standard deviation against the
# certified values: the shown 7 digits agree (log relative error above 6) on
# every set, NumAcc3 and NumAcc4 included, whose values differ only in the 8th
# and 9th digits.
class ReferenceData(ScreenCase):
    SETS = ['PiDigits', 'Lottery', 'Lew', 'Mavro', 'Michelso', 'NumAcc1', 'NumAcc2', 'NumAcc3', 'NumAcc4']

    def test_nist_univariate_sets(self):
        for name in self.SETS:
            with self.subTest(name):
                lines = data_lines(name + '.dat')
                r = run(ENTRY + 'y.dat{Enter}abc', files={'y.dat': b'\r\n'.join(lines)})
                self.assertScreens(r, Reference([v.decode() for v in lines if v.strip()]))
                mean, _, sigma = result_screens(r)[0][10].split()[:3]
                self.assertGreater(lre(mean, certified(name, 'Sample Mean')), 6, mean)
                self.assertGreater(lre(sigma, certified(name, 'Sample Standard Deviation')), 6, sigma)
                self.assertEqual(result_screens(r)[2][5].split()[6], mean)


if __name__ == '__main__':
    unittest.main()
