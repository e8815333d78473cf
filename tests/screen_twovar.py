"""Two-variable statistics through the headless device: the statistics
screen, the graph's pixels and text in modes 2, 3 and 11, the six regression
forms on the screen and in report files, the prediction loop, the failures and
the saved PNG. Expected figures come from a reference computed here to 50
digits on the doubles the program reads (Python decimal), the NIST linear sets
from their certified values."""
import math
import os
import tempfile
import unittest
from decimal import Decimal, Overflow, getcontext

from harness import run
import numtext
from png_rows import png_rows

getcontext().prec = 50
getcontext().traps[Overflow] = False  # e^w beyond any range: infinite, shown as beyond the doubles
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data')
STATS2 = '{Enter}{Down}{Enter}'
FIVE = '1,2 2,3 3,5 4,4 5,6'
YEARS = ' '.join(f'{x},{y}' for x, y in zip(range(1000, 1011),
                                           [3001, 3006, 3007, 3011, 3014, 3017, 3019, 3023, 3026, 3029, 3032]))
RISING = [[50 * i, 1 / i] for i in range(1, 9)]


# ---- number texts ----------------------------------------------------------------

def D(v):
    """The exact value of a double (or an int) as a Decimal."""
    return v if isinstance(v, Decimal) else Decimal(float(v)) if not isinstance(v, int) else Decimal(v)


OUT_OF_RANGE = 'εκτός ορίων'
# The magnitudes that round to a double: from above half the smallest
# subnormal to below the overflow threshold.
SMALLEST_HALF, OVERFLOW = Decimal(2) ** -1075, Decimal(2) ** 1024 * (1 - Decimal(2) ** -54)


def number_text(x, zero_below=Decimal('1e-40')):
    """The console's text of a value of the reference, which works to 50
    digits: below 1e-40 its own rounding, standing for 0. A figure without a
    number is its word after the sign's blank, and so is one beyond the
    doubles."""
    if isinstance(x, str):
        return ' ' + x
    if x != 0 and abs(x) >= zero_below and not SMALLEST_HALF < abs(x) < OVERFLOW:
        return ' ' + OUT_OF_RANGE
    return numtext.number_text(x, zero_below=zero_below)


def scaled_text(x):
    """number_text of data near the ends of the range, where the reference's
    50 digits hold at any magnitude and nothing stands for 0."""
    return number_text(x, zero_below=0)


def exponent_picture(v):
    """A value through "##.#^^^^"."""
    return numtext.exponent_field(v, 2, 1)


# ---- the reference: the line, the forms, the reports ----------------------------------

INFINITE = 'άπειρο'  # F of an exact line


def regression_f(ssr, sse, n):
    return ssr / (sse / (n - 2)) if sse != 0 else INFINITE


class Line:
    """The least-squares line V = a + b·U and its figures, to 50 digits."""
    def __init__(self, u, v):
        n = len(u)
        self.mu, self.mv = sum(u) / n, sum(v) / n
        suu = sum((p - self.mu) ** 2 for p in u)
        svv = sum((q - self.mv) ** 2 for q in v)
        suv = sum((p - self.mu) * (q - self.mv) for p, q in zip(u, v))
        self.sdu, self.sdv = (suu / (n - 1)).sqrt(), (svv / (n - 1)).sqrt()
        self.b = suv / suu
        self.a = self.mv - self.b * self.mu
        sse = sum((q - self.a - self.b * p) ** 2 for p, q in zip(u, v))
        ssr = self.b * suv
        self.r2 = ssr / svv
        self.r = self.r2.sqrt()
        self.correlation = suv / (suu * svv).sqrt()
        self.f = regression_f(ssr, sse, n)
        self.se = (sse / (n - 2)).sqrt()


def curve_r2(u, y, mean_y, estimate):
    """R², |R| and F of a curve against Y; 0 for a curve worse than the mean."""
    s2 = sum((yi - estimate(ui)) ** 2 for ui, yi in zip(u, y))
    s1 = sum((yi - mean_y) ** 2 for yi in y)
    explained = s1 - s2
    if explained <= 0:
        return Decimal(0), Decimal(0), Decimal(0)
    r2 = explained / s1
    return r2, r2.sqrt(), regression_f(explained, s2, len(y))


def exp_r2(u, y, a, b, m):
    return curve_r2(u, y, m, lambda ui: (ui * b + a).exp())


def recip_r2(u, y, a, b, m):
    # a pole at a point: the curve misses it without bound, worse than the mean
    if any(ui * b + a == 0 for ui in u):
        return Decimal(0), Decimal(0), Decimal(0)
    return curve_r2(u, y, m, lambda ui: 1 / (ui * b + a))


class Out:
    """A report channel without a line width: lines of text and its own
    column; `number` gives the texts of the figures."""
    def __init__(self, number=number_text):
        self.lines = ['']
        self.number = number

    def text(self, s): self.lines[-1] += s
    def num(self, v): self.text(self.number(v) + ' ')
    def end(self): self.lines.append('')

    def tab(self, n):
        if len(self.lines[-1]) > n - 1:
            self.end()
        self.text(' ' * (n - 1 - len(self.lines[-1])))

    def zone(self):
        self.text(' ' * (14 - len(self.lines[-1]) % 14))

    def to_zone(self, k):
        """To zone k's first column, or one blank on when the line has run into it."""
        start = 14 * (k - 1)
        self.text(' ' if len(self.lines[-1]) > start else ' ' * (start - len(self.lines[-1])))

    def rule(self, ch):
        self.text(ch * 79)
        self.end()

    def figure(self, label, v):
        self.tab(9)
        self.text(label)
        self.num(v)
        self.end()

    def equation(self, before, v1, middle, v2, after):
        self.tab(9)
        self.text(before)
        self.num(v1)
        self.text(middle)
        self.num(v2)
        self.text(after)
        self.end()

    def figures(self, r2, r, f):
        self.tab(9)
        self.text('R²=')
        self.num(r2)
        self.zone()
        self.text('│R│=')
        self.num(r)
        self.tab(60)
        self.text('F =')
        self.num(f)
        self.end()


class Model:
    """The reports (as screen pages) and the kept coefficients of the six
    forms, their figures shown by `number`."""
    def __init__(self, pairs, number=number_text):
        self.number = number
        x = [D(a) for a, _ in pairs]
        y = [D(b) for _, b in pairs]
        line = Line(x, y)
        self.line = line
        self.kept = [(line.a, line.b, line.r2)] + [(Decimal(0), Decimal(0), Decimal(0))] * 5
        o = Out(number)
        o.rule('═')
        o.figure('Μέσος Χ    :', line.mu)
        o.figure('Μέσος Υ    :', line.mv)
        o.rule('─')
        o.figure('Τυπ.Αποκλ.Χ:', line.sdu)
        o.figure('Τυπ.Αποκλ.Υ:', line.sdv)
        o.rule('═')
        o.end()
        o.end()
        o.rule('═')
        o.text('  Εξίσωση 1     (Γραμμική Παλινδρόμηση)')
        o.end()
        o.end()
        o.equation('Υ =', line.b, 'X +(', line.a, ')')
        o.tab(9), o.text('R²='), o.num(line.r2), o.zone(), o.zone(), o.text('│R│='), o.num(line.r), o.end()
        o.tab(9), o.text('Κλίση-Υ='), o.num(line.b), o.to_zone(4), o.text(' F ='), o.num(line.f), o.end()
        o.rule('═')
        o.end()
        self.page1 = o.lines[:-1]
        o.lines = ['']
        positive_x, positive_y = all(v > 0 for v in x), all(v > 0 for v in y)
        if positive_x:
            fit = Line([v.ln() for v in x], y)
            self.kept[1] = (fit.a, fit.b, fit.r2)
            self.heading(o, '  Εξίσωση 2     (Αντι-λογαριθμική Παλινδρόμηση)')
            o.equation('Υ =', fit.b, '* Ln(X) +(', fit.a, ')')
            o.figures(fit.r2, fit.r, fit.f)
        if positive_y:
            v = [b.ln() for b in y]
            fit = Line(x, v)
            r2, r, f = exp_r2(x, y, fit.a, fit.b, line.mv)
            self.kept[2] = (fit.a, fit.b, r2)
            self.heading(o, '  Εξίσωση  3    (Λογαριθμική Παλινδρόμηση)')
            o.equation('Υ = (', fit.a.exp(), ')* e^( X*', fit.b, ')')
            o.figures(r2, r, f)
            o.end()
            if positive_x:
                u = [a.ln() for a in x]
                fit = Line(u, v)
                r2, r, f = exp_r2(u, y, fit.a, fit.b, line.mv)
                self.kept[3] = (fit.a, fit.b, r2)
                o.equation('Y =(', fit.a.exp(), ')* X^', fit.b, '')
                o.figures(r2, r, f)
            v = [1 / b for b in y]
            fit = Line(x, v)
            r2, r, f = recip_r2(x, y, fit.a, fit.b, line.mv)
            self.kept[4] = (fit.a, fit.b, r2)
            self.heading(o, '  Εξίσωση  4    (Υπερβολική Παλινδρόμηση)')
            o.equation('Υ = 1 / (', fit.a, '+(', fit.b, '* X))')
            o.figures(r2, r, f)
            o.end()
            if positive_x:
                u = [1 / a for a in x]
                fit = Line(u, v)
                r2, r, f = recip_r2(u, y, fit.a, fit.b, line.mv)
                self.kept[5] = (fit.a, fit.b, r2)
                o.equation('Y = X / (', fit.b, '+(', fit.a, '* X))')
                o.figures(r2, r, f)
        o.rule('═')
        self.page2 = o.lines[:-1]

    @staticmethod
    def heading(o, title):
        o.rule('═')
        o.text(title)
        o.end()
        o.end()

    def file_bytes(self):
        return ''.join(line + '\r\n' for line in self.page1 + self.page2).encode('utf-8')

    LABELS = ['Γραμμική   :  Υ =', 'ΑντιΛογαριθ:  Υ =', 'Λογαριθ. #1:  Υ =',
              'Λογαριθ. #2:  Y =', 'Υπερβολ. #1:  Υ =', 'Υπερβολ. #2:  Y =']

    def prediction_rows(self, x, count=6):
        """The first `count` lines of the prediction loop at x."""
        x = D(x)
        values = [
            lambda a, b: b * x + a,
            lambda a, b: x.ln() * b + a,
            lambda a, b: (a + x * b).exp(),  # e^a · e^(x·b), whose factors may lie beyond any range
            lambda a, b: (a + b * x.ln()).exp(),
            lambda a, b: 1 / (x * b + a),
            lambda a, b: x / (x * a + b),
        ]
        rows = []
        for label, value, (a, b, r2) in list(zip(self.LABELS, values, self.kept))[:count]:
            left = label + self.number(value(a, b)) + ' '
            # the R² column, or one blank after a value that reaches it
            rows.append((left.ljust(29) if len(left) < 29 else left + ' ') + '(R²=' + self.number(r2) + ' )')
        return rows


def page_rows(lines):
    return [line.ljust(80) for line in lines]


def rows_of(r, i):
    return r.snaps[i]['text']


def first(r, predicate):
    """The index of the first snapshot for which predicate(snapshot) holds."""
    for i, s in enumerate(r.snaps):
        if predicate(s):
            return i
    raise AssertionError('no such snapshot')


def on_strip(s, text):
    return text in s['text'][24]


def run_file(pairs_text, keys_after_device, device='', display='none', env=None):
    """Statistics entry 2 over a data file p.dat, then the device answer and more keys."""
    return run(STATS2 + 'p.dat{Enter}' + device + '{Enter}' + keys_after_device, display=display,
               files={'p.dat': pairs_text}, env=env)


# ---- the statistics screen ----------------------------------------------------------------

def statistics_rows(pairs, number=number_text):
    """The statistics screen of the pairs, rows 1 to 20, from the reference,
    its figures shown by `number`."""
    x = [D(a) for a, _ in pairs]
    y = [D(b) for _, b in pairs]
    line = Line(x, y)
    figures = [('Συντελεστής Σφαλματος       =', line.se),
               ('Σταθερά Απόκλισης του X     =', line.sdu),
               ('Σταθερά Απόκλισης του Y     =', line.sdv),
               ('Συντελεστής Συσχέτισης      =', line.correlation)]
    count = 'Αριθμός στοιχείων του αρχείου  =' + number(len(x))
    centred = round(40 - len(count) / 2)
    pair = lambda l, a, r, b: (l + number(a) + ' ').ljust(39) + r + number(b) + ' '
    rows = ['═' * 80, ' ' * (centred - 1) + count, '',
            pair('X Ελάχιστο       =', min(x), 'Y Ελάχιστο       =', min(y)),
            pair('X Μέγιστο        =', max(x), 'Y Μέγιστο        =', max(y)),
            pair('Πλάτος του X     =', max(x) - min(x), 'Πλάτος του Y     =', max(y) - min(y)),
            pair('Μέση τιμή του X  =', line.mu, 'Mέση τιμή του Y  =', line.mv), '', '═' * 80,
            'Εξίσωση της Παλινδρομικής Γραμμής ═════> Y = ' + number(line.b) + ' * X + (' +
            number(line.a) + ' )', '═' * 80, '', ' ' * 9 + 'Αλλα Στατιστικά στοιχεία :', '']
    rows += [label + number(v) + ' ' for label, v in figures] + ['', '═' * 80]
    return page_rows(rows)


class StatisticsScreen(unittest.TestCase):
    def test_three_typed_pairs_are_saved_and_shown(self):
        r = run(STATS2 + '{Enter}1,2{Enter}2,4{Enter}3,6{Enter}{F10}{Enter}{Enter}')
        self.assertEqual(r.files['2VAR.DAT'], b'1,2\r\n2,4\r\n3,6\r\n')
        i = first(r, lambda s: s['text'][1].strip().startswith('Αριθμός'))
        self.assertEqual(rows_of(r, i)[:20], statistics_rows([(1, 2), (2, 4), (3, 6)]))
        # the worked figures: the line Y = 2 * X + 0, se 0, sx 1, sy 2, r 1
        self.assertIn('Y =  2 * X + ( 0 )', rows_of(r, i)[9])
        self.assertEqual([row.split('=')[1].strip() for row in rows_of(r, i)[14:18]], ['0', '1', '2', '1'])
        self.assertEqual(rows_of(r, i)[24].strip(), '* Πατήστε ενα πλήκτρο *')
        self.assertEqual({r.attr(25, c, i) for c in range(1, 80)}, {0xE0})

    def test_five_pairs_from_a_file(self):
        r = run_file(FIVE, '', display='vga')
        rows = rows_of(r, -1)
        self.assertEqual(rows[:20], statistics_rows([(1, 2), (2, 3), (3, 5), (4, 4), (5, 6)]))
        self.assertIn('Y =  .9 * X + ( 1.3 )', rows[9])
        # the standard error of estimate √(SSE / (n - 2)) = √(1.9 / 3)
        self.assertEqual(rows[14].split('=')[1].strip(), '.7958224')
        self.assertEqual(rows[17].split('=')[1].strip(), '.9')

    def test_without_graphics_the_reports_begin_at_once(self):
        r = run_file(FIVE, '')
        self.assertEqual(r.last['mode'], 0)
        model = Model([(1, 2), (2, 3), (3, 5), (4, 4), (5, 6)])
        self.assertEqual(rows_of(r, -1)[:len(model.page1)], page_rows(model.page1))


# ---- the graph ---------------------------------------------------------------------------

def lit_pixels(snapshot):
    """The set of lit (x, y) pixels of a snapshot's hex rows."""
    lit = set()
    for y, row in enumerate(snapshot['pixels']):
        for d, digit in enumerate(row):
            bits = int(digit, 16)
            for k in range(4):
                if bits & (8 >> k):
                    lit.add((4 * d + k, y))
    return lit


def rint(v):
    """A real pixel coordinate rounded to the nearest pixel (halves to even)."""
    return round(float(v))


# The tables of the graph for each mode: plot size, X tick columns (first
# pixel), X number columns, Y tick rows, Y number rows (the text row that holds
# the tick's pixel row), caption and X-number rows.
MODES = {
    'cga': dict(mode=2, W=530, H=176, xticks=[79, 184.8, 290.6, 396.4, 502.2, 608],
                xcols=[6, 17, 29, 40, 52, 63], yticks=[3, 38.2, 73.4, 108.6, 143.8, 179],
                ynumbers=[1, 5, 10, 14, 19, 23], caption=25, numbers=24),
    'hercules': dict(mode=3, W=630, H=313, xticks=[79, 204.8, 330.6, 456.4, 582.2, 708],
                     xcols=[6, 19, 33, 46, 60, 73], yticks=[3, 65.6, 128.2, 190.8, 253.4, 316],
                     ynumbers=[1, 5, 10, 14, 19, 23], caption=25, numbers=24),
    'vga': dict(mode=11, W=530, H=456, xticks=[79, 184.8, 290.6, 396.4, 502.2, 608],
                xcols=[6, 19, 33, 46, 59, 72], yticks=[3, 94.2, 185.4, 276.6, 367.8, 459],
                ynumbers=[1, 6, 12, 18, 24, 29], caption=30, numbers=30),
}
CROSS = {(dx, dy) for dx in (-1, 0) for dy in range(-2, 3)} | {(dx, 0) for dx in range(-4, 4)}


def rounded_range(low, high):
    """A range rounded outward in its unit: 1, or the power of ten of a width below 1."""
    width = high - low
    unit = 10.0 ** math.floor(math.log10(width)) if 0 < width < 1 else 1
    return math.floor(low / unit - 0.999) * unit, math.floor(high / unit + 0.999) * unit


def graph_run(display, pairs_text=FIVE, env=None):
    r = run_file(pairs_text, 'xx', display=display, env=env)
    return r, first(r, lambda s: s['mode'] != 0)


# The line of the statistics screen for the worked example, from the means 3
# and 4 and the sums of products about them, 9 and 10.
FIVE_SLOPE = 9 / 10
FIVE_INTERCEPT = 4 - FIVE_SLOPE * 3


class Graph(unittest.TestCase):
    POINTS = [(1, 2), (2, 3), (3, 5), (4, 4), (5, 6)]
    # the ranges after rounding, and the ends of the line β·X + α at X = 1 and X = 5
    XMIN, XMAX, YMIN, YMAX = 0, 5, 1, 6
    ENDS = [(x, FIVE_SLOPE * x + FIVE_INTERCEPT) for x in (1, 5)]

    def plot(self, t, x, y, top):
        px = (x - self.XMIN) / (self.XMAX - self.XMIN) * t['W'] + 80
        py = (self.YMAX - y) / (self.YMAX - self.YMIN) * t['H'] + top
        return rint(px), rint(py)

    def test_frame_ticks_numbers_markers_and_line(self):
        for display, t in MODES.items():
            with self.subTest(display=display):
                r, i = graph_run(display)
                s = r.snaps[i]
                self.assertEqual(s['mode'], t['mode'])
                lit = lit_pixels(s)
                W, H = t['W'], t['H']
                # the X axis on row H + 3 from 80 to W + 79, with the lowest Y tick 73..80
                self.assertEqual({x for x, y in lit if y == H + 3}, set(range(73, W + 80)))
                # the Y axis in column 80 from row 3 down, with the first X tick below it
                self.assertEqual({y for x, y in lit if x == 80 and y <= H + 6}, set(range(3, H + 7)))
                # X ticks two pixels wide on rows H + 4 to H + 6, and nothing else there
                ticks = {c for p in t['xticks'] for c in (rint(p), rint(p + 1))}
                for row in (H + 4, H + 5, H + 6):
                    self.assertEqual({x for x, y in lit if y == row}, ticks, row)
                # Y ticks from 73 to 80
                for p in t['yticks']:
                    self.assertEqual({x for x, y in lit if y == rint(p) and x <= 80}, set(range(73, 81)), p)
                # the numbers, the caption and the title in the text grid
                text = s['text']
                for c, v in zip(t['xcols'], range(6)):
                    self.assertEqual(text[t['numbers'] - 1][c - 1:c + 7], exponent_picture(v), c)
                for row, v in zip(t['ynumbers'], [6, 5, 4, 3, 2, 1]):
                    self.assertEqual(text[row - 1][:8], exponent_picture(v), row)
                self.assertEqual(text[t['caption'] - 1][:6], 'Y / X ')
                self.assertEqual(text[0][32:49], '** Nuvra-Graph **')
                # a cross at every point; the line's ends one pixel lower than the points'
                for x, y in self.POINTS:
                    px, py = self.plot(t, x, y, 3)
                    self.assertLessEqual({(px + dx, py + dy) for dx, dy in CROSS}, lit, (x, y))
                for x, y in [(1, 2), (4, 4)]:  # markers away from the line: nothing else near them
                    px, py = self.plot(t, x, y, 3)
                    window = {(a, b) for a, b in lit if abs(a - px) <= 6 and abs(b - py) <= 4}
                    self.assertEqual(window, {(px + dx, py + dy) for dx, dy in CROSS}, (x, y))
                for x, y in self.ENDS:
                    px, py = self.plot(t, x, y, 4)
                    self.assertIn((px, py), lit, (x, y))
                px, py = self.plot(t, *self.ENDS[1], 4)
                self.assertNotIn((px, py - 1), lit)
                self.assertEqual(s['tones'], RISING)
                # the key ends the graph: back in text mode 0 with the reports
                self.assertEqual(r.snaps[i + 1]['mode'], 0)
                self.assertNotIn('pixels', r.snaps[i + 1])

    def test_points_of_large_x_keep_their_own_places(self):
        # X 100000000.2 ... 100000001: a single precision value has steps of 8
        # there, which put every point on the same column
        xs = [100000000 + k / 5 for k in range(1, 6)]
        r, i = graph_run('vga', ' '.join(f'{x!r},{y}' for x, y in zip(xs, [2, 3, 5, 4, 6])))
        lit = lit_pixels(r.snaps[i])
        t = MODES['vga']
        xmin, xmax = rounded_range(xs[0], xs[-1])  # a width of 0.8: rounded in tenths
        self.assertEqual((round(xmin, 6), xmax), (100000000.1, 100000001))
        for x, y in zip(xs, [2, 3, 5, 4, 6]):
            px = rint((x - xmin) / (xmax - xmin) * t['W'] + 80)
            py = rint((6 - y) / (6 - 1) * t['H'] + 3)
            self.assertLessEqual({(px + dx, py + dy) for dx, dy in CROSS}, lit, (x, y))

    def test_small_data_fill_the_frame(self):
        # data between 0 and 0.01 are rounded in thousandths, not to -1 … 1
        pairs = [(0.001, 0.002), (0.004, 0.005), (0.009, 0.0081)]
        r, i = graph_run('vga', ' '.join(f'{x!r},{y!r}' for x, y in pairs))
        lit = lit_pixels(r.snaps[i])
        t = MODES['vga']
        (xmin, xmax) = rounded_range(0.001, 0.009)
        self.assertEqual((round(xmin, 12), round(xmax, 12)), (0, 0.009))
        n = len(pairs)
        mx, my = sum(x for x, _ in pairs) / n, sum(y for _, y in pairs) / n
        b = sum((x - mx) * (y - my) for x, y in pairs) / sum((x - mx) ** 2 for x, _ in pairs)
        ends = [my + b * (x - mx) for x in (0.001, 0.009)]
        ymin, ymax = rounded_range(min(0.002, *ends), max(0.0081, *ends))
        self.assertLess(ymax - ymin, 0.01)
        for x, y in pairs:
            px = rint((x - xmin) / (xmax - xmin) * t['W'] + 80)
            py = rint((ymax - y) / (ymax - ymin) * t['H'] + 3)
            self.assertLessEqual({(px + dx, py + dy) for dx, dy in CROSS}, lit, (x, y))
        numbers = r.snaps[i]['text'][t['numbers'] - 1]
        self.assertIn(' 9.0E-03', numbers)

    def test_tick_numbers_that_would_read_alike_get_more_digits(self):
        # X from 189 to 192 in steps of 0.6: "1.9E+02" six times in the picture
        pairs = [(190.2, 1), (190.9, 3), (191.8, 2)]
        r, i = graph_run('vga', ' '.join(f'{x!r},{y!r}' for x, y in pairs))
        t = MODES['vga']
        row = r.snaps[i]['text'][t['numbers'] - 1]
        shown = [row[c - 1:c + 7] for c in t['xcols']]
        self.assertEqual(shown, ['   189.0', '   189.6', '   190.2', '   190.8', '   191.4', '   192.0'])
        # Y from 0 to 3 reads apart in the picture and keeps it
        self.assertEqual(r.snaps[i]['text'][0][:8], ' 3.0E+00')

    def test_three_pairs_in_mode_2(self):
        r, i = graph_run('cga', '1,2 2,4 3,6')
        text = r.snaps[i]['text']
        self.assertEqual([text[23][c - 1:c + 7] for c in MODES['cga']['xcols']],
                         [' 0.0E+00', ' 6.0E-01', ' 1.2E+00', ' 1.8E+00', ' 2.4E+00', ' 3.0E+00'])
        self.assertEqual([text[r_ - 1][:8] for r_ in MODES['cga']['ynumbers']],
                         [' 6.0E+00', ' 5.0E+00', ' 4.0E+00', ' 3.0E+00', ' 2.0E+00', ' 1.0E+00'])

    def test_graph_saved_as_png(self):
        with tempfile.TemporaryDirectory() as folder:
            r, i = graph_run('vga', env={'NUVRA_GRAPH_DIR': folder})
            # the screen's PNG, with the report graph beside it (tests/screen_graphs.py)
            self.assertEqual(sorted(os.listdir(folder)),
                             ['graph-001-report.png', 'graph-001.pdf', 'graph-001.png', 'graph-001.svg'])
            with open(os.path.join(folder, 'graph-001.png'), 'rb') as f:
                width, height, black = decode_png(f.read())
        self.assertEqual((width, height), (640, 480))
        lit = lit_pixels(r.snaps[i])
        self.assertLessEqual(lit, black)
        # the text grid is drawn over the pixels: the title's glyphs in row 1, columns 33 to 49
        self.assertTrue(any(32 * 8 <= x < 49 * 8 and y < 16 for x, y in black - lit))


def decode_png(data):
    """Width, height and the set of black pixels of a 1-bit grey PNG."""
    width, height, depth, colour, rows = png_rows(data)
    assert (depth, colour) == (1, 0)
    black = {(x, y) for y, row in enumerate(rows) for x in range(width) if not row[x // 8] & (0x80 >> (x % 8))}
    return width, height, black


# ---- the reports ---------------------------------------------------------------------------

PAIR_SETS = {
    'worked example': FIVE,
    'an X of 0: forms 2, 3 #2 and 4 #2 left out': '0,1.5 1,2.5 2,2 3,4.5 4,5',
    'a negative Y: equations 3 and 4 left out': '1,-1 2,3 3,5 4,4 5,6.5',
    'both: only equation 1': '0,-2 1,3 2,5.5 3,4',
    'scattered decimals': '0.5,7.25 1.25,6.5 2.75,5.125 3.5,5.5 6,2.75 7.125,1.5',
    'an outlier: both hyperbolic curves fit worse than the mean': '1,1 2,1.2 3,1 4,1.1 5,30',
}


def pairs_of(text):
    numbers = [float(v) for v in text.replace(',', ' ').split()]
    return list(zip(numbers[::2], numbers[1::2]))


class Reports(unittest.TestCase):
    def test_report_files_byte_by_byte(self):
        for what, text in PAIR_SETS.items():
            with self.subTest(what):
                r = run_file(text, '', device='rep.txt')
                self.assertEqual(r.files['rep.txt'], Model(pairs_of(text)).file_bytes())
                # nothing of the reports on the screen, no key wait, no loop: the hand-over question
                self.assertEqual(r.last['text'][0].rstrip(),
                                 '> Να μεταφέρω τα στοιχεία στην Πολυωνυμική Παλινδρόμηση (Ν/ο):')
                self.assertEqual(''.join(r.last['text'][1:]).strip(), '')

    def test_f_stands_under_r_however_wide_the_slope(self):
        # a slope of 14 characters ended on a zone's edge, and F went a zone on
        for text in ('1,2.0000123457 2,2.0000276913 3,2.000035037 4,2.0000503827 5,2.0000597284', FIVE):
            with self.subTest(text=text):
                lines = run_file(text, '', device='rep.txt').files['rep.txt'].decode('utf-8').split('\r\n')
                r_line = next(line for line in lines if line.startswith('        R²='))
                slope_line = next(line for line in lines if line.startswith('        Κλίση-Υ='))
                self.assertEqual(r_line.index('│R│='), 42)
                self.assertEqual(slope_line.index(' F ='), 42)

    def test_worked_example_figures(self):
        lines = Model(pairs_of(FIVE)).file_bytes().decode('utf-8').split('\r\n')
        printed = '\n'.join(lines)
        for figure in ['Υ = .9 X +( 1.3 )', 'F = 12.78947', 'Υ = 2.243495 * Ln(X) +( 1.851858 )',
                       'Υ = ( 1.768936 )* e^( X* .2484907 )', 'Y =( 2.017931 )* X^ .6410219',
                       'Y = X / ( .3967793 +( .1088041 * X))']:
            self.assertIn(figure, printed)

    def test_every_f_goes_with_the_r2_beside_it(self):
        # F = (n - 2) · R² / (1 - R²), never negative; an R² of 0 has an F of 0
        for what, text in PAIR_SETS.items():
            n = len(pairs_of(text))
            lines = run_file(text, '', device='rep.txt').files['rep.txt'].decode('utf-8').split('\r\n')
            r2s = [float(line.split('R²=')[1].split()[0]) for line in lines if 'R²=' in line]
            fs = [float(line.split('F =')[1]) for line in lines if 'F =' in line]
            self.assertEqual(len(r2s), len(fs), what)
            for r2, f in zip(r2s, fs):
                with self.subTest(what, r2=r2):
                    self.assertGreaterEqual(f, 0)
                    self.assertAlmostEqual(f, (n - 2) * r2 / (1 - r2), delta=f * 2e-6)
        self.assertIn(0.0, r2s)  # the outlier's hyperbolic forms

    def test_on_the_screen_with_key_waits(self):
        model = Model(pairs_of(FIVE))
        r = run_file(FIVE, 'xx')
        page1 = first(r, lambda s: on_strip(s, 'Πατήστε'))
        self.assertEqual(rows_of(r, page1)[:len(model.page1)], page_rows(model.page1))
        self.assertEqual(rows_of(r, page1)[len(model.page1):24], [' ' * 80] * (24 - len(model.page1)))
        self.assertEqual(rows_of(r, page1 + 1)[:len(model.page2)], page_rows(model.page2))
        self.assertTrue(on_strip(r.snaps[page1 + 1], 'Πατήστε'))
        self.assertEqual(r.last['text'][1][:4], 'X=? ')

    def test_small_letters_scrn_skip_the_waits_and_the_loop(self):
        model = Model(pairs_of(FIVE))
        r = run_file(FIVE, '', device='scrn:')
        rows = rows_of(r, -1)
        self.assertEqual(rows[:len(model.page2)], page_rows(model.page2))
        self.assertEqual(rows[len(model.page2)].rstrip(),
                         '> Να μεταφέρω τα στοιχεία στην Πολυωνυμική Παλινδρόμηση (Ν/ο):')
        self.assertEqual(rows[24].strip(), '')

    def test_left_out_forms_print_nothing_on_the_screen(self):
        text = PAIR_SETS['both: only equation 1']
        r = run_file(text, 'x')
        self.assertEqual(rows_of(r, -1)[0], '═' * 79 + ' ')
        self.assertEqual(''.join(rows_of(r, -1)[1:24]).strip(), '')


# ---- the prediction loop --------------------------------------------------------------------

class PredictionLoop(unittest.TestCase):
    def loop(self, text, typed):
        return run_file(text, 'xx' + typed)

    def test_the_six_forms_at_typed_values(self):
        model = Model(pairs_of(FIVE))
        r = self.loop(FIVE, '2.5{Enter}1.5e1{Enter}')
        rows = rows_of(r, -1)
        self.assertEqual(rows[1].rstrip(), 'X=? 2.5')
        self.assertEqual(rows[2], ('─' * 45).ljust(80))
        self.assertEqual(rows[3:9], page_rows(model.prediction_rows(2.5)))
        self.assertEqual(rows[9], ('─' * 45).ljust(80))
        self.assertEqual(rows[11].rstrip(), 'X=? 1.5e1')
        self.assertEqual(rows[13:19], page_rows(model.prediction_rows(15)))
        # the worked example's values at 2.5, to four decimals
        values = [float(row.split('=')[1].split('(')[0]) for row in rows[3:9]]
        for value, known in zip(values, [3.55, 3.9076, 3.2924, 3.6307, 3.0534, 3.7381]):
            self.assertAlmostEqual(value, known, delta=5e-5)

    def test_values_far_from_zero(self):
        # X about 1E15 and Y about 10: b·x + a cancels in its sixteenth digit
        # (13.0625 for 13.00326), and e^(x·b) of the forms in X overflows
        pairs = [(1000000000000000 + i, 10 + .3 * i + ((i * 7919) % 11 - 5) * .01) for i in range(20)]
        text = ' '.join(f'{x!r},{y!r}' for x, y in pairs)
        r = self.loop(text, '1000000000000010{Enter}')
        self.assertEqual(rows_of(r, -1)[3:9], page_rows(Model(pairs_of(text)).prediction_rows(1000000000000010)))

    def test_empty_and_non_numeric_answers_end_the_loop(self):
        for typed in ['', 'abc', '0.0']:
            with self.subTest(typed=typed):
                r = self.loop(FIVE, typed + '{Enter}')
                self.assertEqual(r.last['text'][2].rstrip(),
                                 '> Να μεταφέρω τα στοιχεία στην Πολυωνυμική Παλινδρόμηση (Ν/ο):')

    def test_forms_without_a_value_say_so_and_the_loop_goes_on(self):
        # ln 0 has no value; with a negative Y the curved forms were not fitted
        cases = [
            ('an X of 0', FIVE, '0', [1, 3]),
            ('a negative Y: equations 3 and 4 left out', PAIR_SETS['a negative Y: equations 3 and 4 left out'],
             '2', [2, 3, 4, 5]),
        ]
        for what, text, typed, undefined in cases:
            with self.subTest(what):
                model = Model(pairs_of(text))
                r = self.loop(text, typed + '{Enter}7{Enter}')
                rows = rows_of(r, -1)
                self.assertEqual(rows[1].rstrip(), 'X=? ' + typed)
                self.assertEqual(rows[3], page_rows(model.prediction_rows(float(typed), 1))[0])
                for k in undefined:
                    self.assertTrue(rows[3 + k].startswith(Model.LABELS[k] + ' δεν ορίζεται'), rows[3 + k])
                self.assertEqual(rows[11].rstrip(), 'X=? 7')
                self.assertNotIn('>>>', rows[24])


# ---- bad input ------------------------------------------------------------------------------

class Failures(unittest.TestCase):
    def test_the_failure_path(self):
        cases = [
            ('an empty file', '', '>>> Διαίρεση με το Μηδέν <<<'),
            ('every X equal', '2,1 2,3 2,5', '>>> Διαίρεση με το Μηδέν <<<'),
        ]
        for what, text, strip in cases:
            with self.subTest(what):
                r = run_file(text, '')
                i = first(r, lambda s: on_strip(s, '>>>'))
                self.assertEqual(r.snaps[i]['text'][24].strip(), strip)
                self.assertNotIn('inf', ''.join(r.snaps[i]['text']).lower())
                self.assertNotIn('nan', ''.join(r.snaps[i]['text']).lower())

    def test_pairs_near_the_ends_of_the_range_give_their_figures(self):
        # the sums of squares of such pairs leave the double range; a slope
        # may itself lie beyond it (Y near 1E+200 over X near 1E-200: about
        # 1.5E+400; 1/Y over X for pairs near 1E-200) and shows its word while
        # the figures that exist are shown: the whole report, the loop's
        # values and the graph, against the 50-digit reference
        base = [('1', '1.5'), ('2', '3.2'), ('3', '4.4'), ('4', '6.1')]
        # with an X far beyond the data, where e^w or 1/Y - 1/Y(1) leaves the
        # range on the way while the value does not
        cases = [('E-200', 'E-200', '2E-197'), ('E+200', 'E+200', '1E+150'), ('E-200', 'E+200', '1E+150'),
                 ('E+200', 'E-200', '1E+250')]
        for ex, ey, far in cases:
            with self.subTest(x=ex, y=ey):
                text = ' '.join(f'{x}{ex},{y}{ey}' for x, y in base)
                model = Model(pairs_of(text), scaled_text)
                r = run_file(text, 'xxxx2.5' + ex + '{Enter}1{Enter}', display='vga')  # keys: screen, graph, pages
                statistics = first(r, lambda s: s['text'][1].strip().startswith('Αριθμός'))
                self.assertEqual(rows_of(r, statistics)[:20], statistics_rows(pairs_of(text), scaled_text))
                self.assertEqual(r.snaps[first(r, lambda s: s['mode'] != 0) + 1]['mode'], 0)  # the graph, then on
                report = first(r, lambda s: on_strip(s, 'Πατήστε') and s['text'][1].startswith('        Μέσος Χ'))
                self.assertEqual(rows_of(r, report)[:len(model.page1)], page_rows(model.page1))
                self.assertEqual(rows_of(r, report + 1)[:len(model.page2)], page_rows(model.page2))
                rows = rows_of(r, -1)
                self.assertEqual(rows[3:9], page_rows(model.prediction_rows(float('2.5' + ex))))
                self.assertEqual(rows[13:19], page_rows(model.prediction_rows(1)))
                far_rows = rows_of(run_file(text, 'xxxx' + far + '{Enter}', display='vga'), -1)[3:9]
                self.assertEqual(far_rows, page_rows(model.prediction_rows(float(far))))
                self.assertNotIn('>>>', rows[24])
        self.assertIn('Υ = εκτός ορίων X +(', '\n'.join(Model(pairs_of(text), scaled_text).page1))

    def test_a_graph_beyond_its_scale_says_so_and_the_screen_goes_on(self):
        # X = 1, 2, 3 times 5E-324: a range with no unit to round to, and 1/X
        # beyond the doubles. In fractions: slope .75 · 2^1074, intercept 1/3,
        # sd X 2^-1074, R² 27/28, F 27.
        # the second key ends the notice, the others turn the pages
        r = run_file('5E-324,1 1E-323,2 1.5E-323,2.5', 'xx{Wait 1}xx', display='vga')
        notice = first(r, lambda s: on_strip(s, 'Το γράφημα δεν σχεδιάζεται σε αυτή την κλίμακα'))
        self.assertEqual(r.snaps[notice]['mode'], 0)
        page1 = rows_of(r, notice + 1)
        self.assertEqual([row.rstrip() for row in page1[4:6] + page1[12:15]],
                         ['        Τυπ.Αποκλ.Χ: 4.940656E-324', '        Τυπ.Αποκλ.Υ: .7637626',
                          '        Υ = εκτός ορίων X +( .3333333 )',
                          '        R²= .9642857                      │R│= .9819805',
                          '        Κλίση-Υ= εκτός ορίων               F = 27'])
        self.assertIn('        Υπερχείληση' + ' ' * 61, rows_of(r, notice + 2))  # form 4 #2: 1/X
        self.assertEqual(r.last['text'][1][:4], 'X=? ')

    def test_a_slope_beyond_the_doubles_leaves_its_csv_cell_empty(self):
        # in exact fractions: slope 1.5E+400, intercept 5E+198, R² 225/226, F 450
        text = '1E-200,1.5E+200 2E-200,3.2E+200 3E-200,4.4E+200 4E-200,6.1E+200'
        rows = run_file(text, '', device='f.csv').files['f.csv'].decode('utf-8').split('\r\n')
        linear = rows[1].split(',')
        self.assertEqual(linear[:3], ['Γραμμική', 'Y = A*X + B', ''])  # A: the slope
        for cell, exact in zip([linear[3]] + linear[4:], [5e198, 225 / 226, math.sqrt(225 / 226), 450]):
            self.assertAlmostEqual(float(cell) / exact, 1, delta=1e-14)

    def test_figures_without_a_number_show_their_word(self):
        # the exact line: F infinite; two pairs: the line through them, F and
        # SE without a residual degree of freedom; every Y equal: slope 0
        cases = [
            ('1,3 2,5 3,7', ['Υ = 2 X +( 1 )', 'R²= 1 ', 'F = άπειρο']),
            ('1,2 2,5', ['Υ = 3 X +(-1 )', 'R²= 1 ', 'F = αόριστο']),
            ('1,3 2,3 3,3', ['Υ = 0 X +( 3 )', 'R²= αόριστο', '│R│= αόριστο', 'F = αόριστο']),
        ]
        for text, shown in cases:
            with self.subTest(text):
                r = run_file(text, '', device='rep.txt')
                report = r.files['rep.txt'].decode('utf-8')
                for part in shown:
                    self.assertIn(part, report)
                self.assertNotIn('E+3', report)


def nist_pairs(name):
    """The pairs of a NIST linear file as the text "x,y" lines (its data are y x)."""
    with open(os.path.join(DATA, name + '.dat'), encoding='ascii') as f:
        lines = f.read().split('\n')
    start = max(i for i, line in enumerate(lines) if line.startswith('Data:')) + 1
    rows = [line.split() for line in lines[start:] if line.strip()]
    return ''.join(f'{x},{y}\r\n' for y, x in rows)


def nist_certified(name):
    """B0, B1, the residual standard deviation, R² and F certified for a NIST linear file."""
    with open(os.path.join(DATA, name + '.dat'), encoding='ascii') as f:
        words = {line.split()[0]: line.split() for line in f if line.split()}
    return {'b0': Decimal(words['B0'][1]), 'b1': Decimal(words['B1'][1]),
            'se': Decimal(words['Standard'][2]), 'r2': Decimal(words['R-Squared'][1]),
            'f': Decimal(words['Regression'][4])}


def lre(shown, value):
    """The correct significant digits of a shown text (99 when it is exact)."""
    shown = Decimal(shown.strip())
    if shown == value:
        return 99
    return float(-((shown - value).copy_abs() / value.copy_abs()).log10())


class ReferenceData(unittest.TestCase):
    def figures_run(self, text):
        """The statistics screen and the report file of the pairs."""
        r = run_file(text, 'xx', device='rep.txt', display='vga')
        screen = rows_of(r, first(r, lambda s: s['text'][1].strip().startswith('Αριθμός')))
        return screen, r.files['rep.txt'].decode('utf-8').split('\r\n')

    def test_norris_against_its_certified_values(self):
        text = nist_pairs('Norris')
        screen, report = self.figures_run(text)
        model = Model(pairs_of(text))
        self.assertEqual(screen[:20], statistics_rows(pairs_of(text)))
        self.assertEqual('\r\n'.join(report).encode('utf-8'), model.file_bytes())
        c = nist_certified('Norris')
        slope, intercept = report[12].split('=')[1].replace('X +(', ' ').replace(')', ' ').split()
        shown = {'b1': slope, 'b0': intercept, 'r2': report[13].split('R²=')[1].split()[0],
                 'f': report[14].split('F =')[1], 'se': screen[14].split('=')[1]}
        for key, text_ in shown.items():
            self.assertGreater(lre(text_, c[key]), 6, key)
        self.assertEqual(screen[9].split('Y = ')[1].split('*')[0].strip(), slope)
        self.assertEqual(screen[9].split('(')[1].split(')')[0].strip(), intercept)

    def test_no_intercept_sets_against_the_exact_reference(self):
        # The screen fits Y = b·X + a; the certified no-intercept figures of these
        # sets have no counterpart among its figures, so every figure is held to
        # the exact reference of the line with intercept.
        for name in ('NoInt1', 'NoInt2'):
            with self.subTest(name):
                text = nist_pairs(name)
                screen, report = self.figures_run(text)
                self.assertEqual(screen[:20], statistics_rows(pairs_of(text)))
                self.assertEqual('\r\n'.join(report).encode('utf-8'), Model(pairs_of(text)).file_bytes())

    def test_years_as_x(self):
        screen, report = self.figures_run(YEARS)
        self.assertEqual(screen[:20], statistics_rows(pairs_of(YEARS)))
        self.assertEqual('\r\n'.join(report).encode('utf-8'), Model(pairs_of(YEARS)).file_bytes())
        # Sxx = 110, Sxy = 333, mean Y = 33185/11: slope 333/110, intercept 33185/11 - 1005 · 333/110
        self.assertIn('Υ = 3.027273 X +(-25.59091 )', report[12])
        self.assertIn('R²= .9964863', report[13])
        self.assertIn('Y =  3.027273 * X + (-25.59091 )', screen[9])

    def test_close_values_far_from_zero(self):
        # X a few units apart about 1E9, Y about 5E8: ln X, ln Y, 1/X and 1/Y of
        # such values differ only beyond their eighth digit, and the curved
        # forms kept their figures only to five or six digits
        pairs = [(1000000000 + 37 * i, 500000003 + 18.5 * i + ((i * 7919) % 11 - 5) * .37) for i in range(20)]
        text = ' '.join(f'{x!r},{y!r}' for x, y in pairs)
        screen, report = self.figures_run(text)
        self.assertEqual(screen[:20], statistics_rows(pairs_of(text)))
        self.assertEqual('\r\n'.join(report).encode('utf-8'), Model(pairs_of(text)).file_bytes())

    def test_typed_pairs_are_saved_digit_for_digit(self):
        typed = ['1000000.1,-.30000000000000004', '.5,2.5E-10', '3.25,1234567.89']
        keys = STATS2 + '{Enter}' + ''.join(p + '{Enter}' for p in typed) + '{F10}{Enter}rep.txt{Enter}'
        r = run(keys, display='none')
        self.assertEqual(r.files['2VAR.DAT'], ''.join(p + '\r\n' for p in typed).encode())
        back = run_file(r.files['2VAR.DAT'], '', device='rep.txt')
        self.assertEqual(back.files['rep.txt'], r.files['rep.txt'])
        self.assertEqual(r.files['rep.txt'], Model(pairs_of(' '.join(typed))).file_bytes())


class Capacity(unittest.TestCase):
    def test_pairs_up_to_the_data_entry_limit(self):
        text = ''.join('%d,%d\r\n' % (i % 100 + 1, i * 7 % 50 + 1) for i in range(32767))
        r = run(STATS2 + 'p.dat{Enter}rep.txt{Enter}xx', display='vga', files={'p.dat': text}, timeout=30)
        statistics = first(r, lambda s: on_strip(s, 'Πατήστε'))
        self.assertIn('Αριθμός στοιχείων του αρχείου  = 32767', rows_of(r, statistics)[1])
        self.assertEqual(r.files['rep.txt'], Model(pairs_of(text)).file_bytes())
        self.assertEqual(r.last['text'][0].rstrip(),
                         '> Να μεταφέρω τα στοιχεία στην Πολυωνυμική Παλινδρόμηση (Ν/ο):')


# ---- the hand-over -------------------------------------------------------------------------

POLY_TITLE = 'Πολυωνυμική Παλινδρόμηση'


class HandOver(unittest.TestCase):
    def test_the_four_o_letters_decline_other_keys_hand_over(self):
        handed = run_file(FIVE, '', device='rep.txt').snaps  # the question waits for its key
        self.assertIn('(Ν/ο):', handed[-1]['text'][0])
        over = run_file(FIVE, '{Enter}', device='rep.txt')
        if not any(POLY_TITLE in s['text'][1] for s in over.snaps):
            self.skipTest('the polynomial regression is not built in this tree')
        for key in ['N', 'x']:
            self.assertTrue(any(POLY_TITLE in s['text'][1] for s in run_file(FIVE, key, device='rep.txt').snaps))
        for key in ['O', 'o', 'Ο', 'ο']:
            r = run_file(FIVE, key, device='rep.txt')
            self.assertFalse(any(POLY_TITLE in s['text'][1] for s in r.snaps), key)


if __name__ == '__main__':
    unittest.main()
