"""Polynomial regression through the headless device: the keyboard and file
paths, the order question, the report on the screen, in a file and on the
printer, the evaluation loop, the failures, the passes on the same data and the
accuracy of the fit. Expected numbers are the exact least-squares figures of
polymodel.py and NIST's certified values."""
import math
import re
from decimal import Decimal
import unittest
import zlib
from fractions import Fraction

import nist_regression as nist
import numtext
import polymodel as pm
from harness import ESC_HINT_ROW, run

STATS4 = '{Enter}{End}{Up}{Enter}'
TITLE = "║" + " " * 27 + "Πολυωνυμική Παλινδρόμηση" + " " * 27 + "║"
RULE = "─" * 70
SIX = [('1', '2.1'), ('2', '3.9'), ('3', '6.2'), ('4', '7.8'), ('5', '10.1'), ('6', '12.2')]
SQUARES = [('1', '1'), ('2', '4'), ('3', '9'), ('4', '16'), ('5', '25')]


def typed_pairs(pairs):
    return ''.join(f'{x},{y}{{Enter}}' for x, y in pairs)


def keyboard(pairs, order, save=''):
    """Statistics entry 4, the keyboard path up to the save name."""
    return STATS4 + '{Enter}' + f'{len(pairs)}{{Enter}}{order}{{Enter}}' + typed_pairs(pairs) + save + '{Enter}'


def from_file(order):
    return STATS4 + 'd.dat{Enter}' + f'{order}{{Enter}}'


def data_file(pairs):
    return ''.join(f'{x},{y}\r\n' for x, y in pairs)


def model(pairs, order):
    return pm.fit([x for x, _ in pairs], [y for _, y in pairs], order)


def zone(text):
    """Blanks up to the next print zone of 14 columns."""
    return text + ' ' * (14 - len(text) % 14)


def report_lines(fit):
    """The report as lines, from its two leading empty lines to the last rule."""
    lines = ['', '', "Εξίσωση:   Y = a(0) + a(1)*X + a(2)*X^2 + a(3)*X^3 + ... + a(n)*X^n", '',
             RULE, "Συντελεστές:", '']
    lines += [' ' * 11 + f'a({i}) =' + pm.printed(a) for i, a in enumerate(fit['a'])]
    lines += [RULE, "Συσχέτιση:", '',
              zone("     R²:" + pm.printed(fit['r2'])) + "     F :" + pm.printed(fit['f']),
              zone("    │R│:" + pm.printed(fit['r'])) + "d.f. F1:" + pm.printed(float(fit['m'])),
              zone("Σταθ.Απ:" + pm.printed(fit['se'])) + "d.f. F2:" + pm.printed(fit['df2']),
              RULE]
    return lines


def report_bytes(fit):
    return ''.join(line + '\r\n' for line in report_lines(fit)).encode('utf-8')


def find_row(r, text, i=-1):
    """The first row (1-based) of snapshot i that starts with text."""
    for n, row in enumerate(r.screen(i)):
        if row.startswith(text):
            return n + 1
    raise AssertionError(f'{text!r} not on the screen:\n' + '\n'.join(r.screen(i)))


def snapshot_with(r, text):
    """The index of the first snapshot showing text."""
    for i, s in enumerate(r.snaps):
        if any(text in row for row in s['text']):
            return i
    raise AssertionError(f'{text!r} never shown')


def at_submenu(r, i=-1):
    return r.row(9, i)[14:67] == "              Πολυωνυμική Παλινδρόμηση               " \
        and "Συσχέτιση με Πολυωνυμική Εξίσωση ν Βαθμού" in r.row(25, i)


class Report(unittest.TestCase):
    def assertReportAt(self, r, first, fit, i=-1):
        """The report's rows on the screen from row `first` (its first empty line)."""
        for n, line in enumerate(report_lines(fit)):
            self.assertEqual(r.row(first + n, i), line.ljust(80), f'row {first + n}')


class KeyboardPath(Report):
    def test_six_pairs_entry_save_report_evaluation_and_report_file(self):
        keys = keyboard(SIX, 2) + ' ' + '0{Enter}7{Enter}-1.5{Enter}abc{Enter}' + 'x' + 'rep.txt{Enter}'
        r = run(keys, display='none')
        fit = model(SIX, 2)
        s = r.screen(snapshot_with(r, "> Ονομα Αρχείου Αποθήκευσης?"))
        self.assertEqual(s[1], TITLE)
        self.assertEqual(s[4].rstrip(), "> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):")
        self.assertEqual(s[5].rstrip(), "")
        self.assertEqual(s[6].rstrip(), "> Αριθμός παρατηρήσεων:6")
        self.assertEqual(s[7].rstrip(), "> Τάξη του πολυωνύμου:2")
        self.assertEqual(s[8].rstrip(), "")
        for i, (x, y) in enumerate(SIX):
            self.assertEqual(s[9 + i].rstrip(), f" X({i + 1}), Y({i + 1}) = ? {x},{y}")
        self.assertEqual(s[15].rstrip(), "")
        self.assertEqual(s[16], "> Ονομα Αρχείου Αποθήκευσης? Mr.Dat".ljust(80))  # the name offered
        self.assertEqual(r.files['Mr.Dat'], data_file(SIX).encode())
        report = snapshot_with(r, "* Πατήστε ενα πλήκτρο *")
        saved = find_row(r, "> Ονομα Αρχείου Αποθήκευσης?", report)
        self.assertEqual(r.row(saved, report).rstrip(), "> Ονομα Αρχείου Αποθήκευσης? Mr.Dat")
        self.assertEqual(r.row(saved - 2, report).rstrip(), " X(6), Y(6) = ? 6,12.2")
        # the report continues below, scrolling the screen; the strip waits on row 25
        self.assertReportAt(r, saved + 1, fit, report)
        self.assertEqual(r.row(25, report).strip(), "* Πατήστε ενα πλήκτρο *")
        # one empty line, then the loop: each value after the typed text
        done = snapshot_with(r, "Να δημιουργήσω")
        row = find_row(r, "Χ=? 0", done)
        self.assertEqual(r.row(row - 1, done), ' ' * 80)
        self.assertEqual(r.row(row - 2, done), RULE.ljust(80))
        for n, typed in enumerate(['0', '7', '-1.5']):
            self.assertEqual(r.row(row + n, done).rstrip(),
                             f"Χ=? {typed} ==> Υ=" + pm.number_text(pm.exact_value(fit['a'], typed)))
        self.assertEqual(r.row(row + 3, done).rstrip(), "Χ=? abc")
        # the line end before the question ends the open answer line; the one
        # after the key ends the question's line
        self.assertEqual(r.row(row + 4, done).rstrip(), "Να δημιουργήσω Αρχείο Αναφοράς? (Εnter=Οχι)")
        asked = find_row(r, "Να δημιουργήσω", -2)
        self.assertEqual(r.row(asked + 1, -2).rstrip(),
                         "> Ονομα αρχείου αναφοράς; ('LPT1' για εκτυπωτή):rep.txt")
        self.assertEqual(r.files['rep.txt'], report_bytes(fit))
        # without graphics the pass ends with a cleared screen; the next asks the order only
        self.assertEqual(r.screen()[1], TITLE)
        self.assertEqual(r.row(5).rstrip(), "> Τάξη του πολυωνύμου:")
        self.assertEqual(r.screen()[5:24], [' ' * 80] * 19)

    def test_typed_save_name_leaves_the_line_to_the_report(self):
        pairs = [('1', '2.5'), ('-3', '4'), ('2', '0')]
        r = run(keyboard(pairs, 2, 'pairs.dat'), display='none')
        self.assertEqual(r.files['pairs.dat'], b'1,2.5\r\n-3,4\r\n2,0\r\n')
        self.assertNotIn('Mr.Dat', r.files)
        row = find_row(r, "> Ονομα Αρχείου Αποθήκευσης? pairs.dat")
        # the first empty line of the report ends the open line
        self.assertEqual(r.row(row + 1), ' ' * 80)
        self.assertTrue(r.row(row + 2).startswith("Εξίσωση:"))

    def test_a_count_of_zero_leaves_for_the_submenu(self):
        r = run(STATS4 + '{Enter}0{Enter}', display='none')
        self.assertTrue(at_submenu(r))
        self.assertEqual(r.files, {})

    def test_order_zero_after_the_count_leaves_without_pairs(self):
        r = run(STATS4 + '{Enter}4{Enter}0{Enter}', display='none')
        self.assertTrue(at_submenu(r))
        self.assertEqual(r.files, {})

    def test_bad_pair_lines_are_asked_again(self):
        pairs = [('1', '1'), ('2', '4'), ('3', '8')]
        keys = STATS4 + '{Enter}3{Enter}2{Enter}' + '1{Enter}abc,1{Enter}' + typed_pairs(pairs) + '{Enter}'
        r = run(keys, display='none')
        s = r.screen(snapshot_with(r, "> Ονομα Αρχείου Αποθήκευσης?"))
        lines = [" X(1), Y(1) = ? 1", "Redo from start", " abc,1", "Redo from start", " 1,1",
                 " X(2), Y(2) = ? 2,4", " X(3), Y(3) = ? 3,8"]
        self.assertEqual([row.rstrip() for row in s[9:16]], lines)
        self.assertEqual(r.files['Mr.Dat'], data_file(pairs).encode())


class OrderQuestion(unittest.TestCase):
    CASES = [
        # pairs in the file, orders typed before 0, the bound the message shows
        (6, ['1', '6', '-2'], 6),
        (10, ['10'], 10),
        (25, ['19', '1'], 19),
        (2, ['2'], 2),
        (0, ['2'], 0),
    ]

    def test_refused_orders_show_the_bound_in_bright_white_with_rising_tones(self):
        for n, orders, bound in self.CASES:
            with self.subTest(n=n, orders=orders):
                pairs = [(str(i), str(i * i % 7)) for i in range(1, n + 1)]
                keys = STATS4 + 'd.dat{Enter}' + ''.join(o + '{Enter}' for o in orders) + '0{Enter}'
                r = run(keys, display='none', files={'d.dat': data_file(pairs)})
                last = -3  # the snapshot before the 0 is typed
                for k, order in enumerate(orders):
                    row = 6 + 2 * k
                    self.assertEqual(r.row(row, last).rstrip(), "> Τάξη του πολυωνύμου:" + order)
                    self.assertEqual(r.row(row + 1, last), f"  1 < m < {bound} ".ljust(80))
                    self.assertEqual({r.attr(row + 1, c, last) for c in range(1, 12 + len(str(bound)))}, {0x0F})
                    self.assertEqual(r.attr(row, 1, last), 0x07)
                self.assertEqual(r.snaps[last]['tones'], [[50 * i, 1 / i] for i in range(1, 9)])
                self.assertTrue(at_submenu(r))

    def test_accepted_orders_run_to_the_report(self):
        for order in ('2', '5'):
            with self.subTest(order=order):
                r = run(from_file(order), display='none', files={'d.dat': data_file(SIX)})
                self.assertEqual(find_row(r, f"           a({order}) =") - find_row(r, "           a(0) ="), int(order))


class Failures(Report):
    def test_no_solution_message_and_back_to_the_submenu(self):
        for pairs in ([('2', '1'), ('2', '2'), ('2', '3')],
                      # two distinct X in decimals: X² depends on X, yet not exactly in binary
                      [('.1', '1'), ('.3', '2'), ('.1', '3'), ('.3', '1.5')]):
            with self.subTest(pairs=pairs):
                self.assertIsNone(model(pairs, 2))
                r = run(from_file(2) + ' ', display='none', files={'d.dat': data_file(pairs)})
                wait = snapshot_with(r, "* Πατήστε ενα πλήκτρο *")
                self.assertEqual(r.row(7, wait), ' ' * 80)
                self.assertEqual(r.row(8, wait).rstrip(), "*** Δεν υπάρχει λύση ***")
                self.assertEqual(r.row(25, wait).strip(), "* Πατήστε ενα πλήκτρο *")
                self.assertTrue(at_submenu(r))

    def test_figures_without_a_number_show_their_word(self):
        # an exact fit: F is infinite; no residual degrees of freedom: F and
        # SE are ratios of two zeros; a constant Y: R² and |R| too. No
        # stand-in number, in the report's file or its CSV table
        cases = [(SQUARES, 2, dict(f=pm.INFINITE, se=0)),
                 ([('1', '1'), ('2', '1'), ('3', '2')], 2, dict(f=pm.UNDEFINED, se=pm.UNDEFINED, df2=0)),
                 ([(str(i), '4.5') for i in range(1, 7)], 3, dict(r2=pm.UNDEFINED, r=pm.UNDEFINED,
                                                                   f=pm.UNDEFINED, se=0))]
        for pairs, order, words in cases:
            with self.subTest(pairs=pairs):
                fit = model(pairs, order)
                self.assertEqual({k: fit[k] for k in words}, words)
                r = run(from_file(order) + ' {Enter}yrep.txt{Enter}', display='none',
                        files={'d.dat': data_file(pairs)})
                lines = r.files['rep.txt'].decode('utf-8').split('\r\n')
                self.assertEqual(lines[-6:-2], report_lines(fit)[-5:-1])
                r = run(from_file(order) + ' {Enter}yrep.csv{Enter}', display='none',
                        files={'d.dat': data_file(pairs)})
                cells = dict(row.split(',') for row in r.files['rep.csv'].decode('utf-8').split('\r\n')[1:] if row)
                names = {'r2': 'R²', 'r': '|R|', 'f': 'F', 'se': 'Σταθ.Απ', 'df2': 'd.f. F2'}
                for k, v in words.items():
                    self.assertEqual(cells[names[k]], '' if isinstance(v, str) else str(v), k)

    def test_a_value_beyond_the_doubles_in_the_evaluation_loop_shows_its_word(self):
        # Y = X² at 1E+200 is 1E+400; the loop goes on to the next X
        r = run(from_file(2) + ' 1E200{Enter}3{Enter}{Esc}', display='none', files={'d.dat': data_file(SQUARES)})
        i = snapshot_with(r, 'Χ=? 3 ==>')
        at = find_row(r, 'Χ=? 1E200', i)
        self.assertEqual([r.row(at + k, i).rstrip() for k in range(2)],
                         ['Χ=? 1E200 ==> Υ= εκτός ορίων', 'Χ=? 3 ==> Υ= 9'])

    def test_coefficients_beyond_the_doubles_show_their_word(self):
        # a(2) of X near 1E+150 and Y near 1E-150 is near 1E-451, of X near
        # 1E-150 and Y near 1E+150 near 1E+451, of X near 1E-320 (below the
        # normal doubles, so that the reciprocal of their reach is beyond
        # them) near 1E+640; the other figures stand
        ys = ('1.6', '1.1', '1.2', '3.1', '5.4', '9.2')
        for xe, ye in (('150', '-150'), ('-150', '150'), ('-320', '0')):
            with self.subTest(x='1E' + xe):
                pairs = [(f'{i}E{xe}', f'{y}E{ye}') for i, y in enumerate(ys, 1)]
                fit = model(pairs, 2)
                self.assertEqual(fit['a'][2], pm.OUT_OF_RANGE)
                r = run(from_file(2) + ' {Enter}yrep.txt{Enter}', display='none', files={'d.dat': data_file(pairs)})
                self.assertEqual(r.files['rep.txt'], report_bytes(fit))

    def test_r2_stays_in_zero_to_one_when_the_fit_explains_almost_nothing(self):
        # nearly flat data: the sums of squares are split by an orthogonal
        # transformation, never formed as a difference that rounds below 0
        pairs = [('6', '1000.1'), ('1', '1000.1'), ('7', '999.9'), ('2', '1000')]
        r = run(from_file(2) + ' {Enter}yrep.txt{Enter}', display='none', files={'d.dat': data_file(pairs)})
        self.assertEqual(r.files['rep.txt'], report_bytes(model(pairs, 2)))

    def test_a_missing_data_file_goes_to_the_failure_path(self):
        r = run(STATS4 + 'd.dat{Enter}', display='none')
        self.assertEqual(r.row(25).strip(), ">>> To Αρχείο δεν βρέθηκε <<<")


class Passes(Report):
    def test_report_file_question_keys(self):
        files = {'d.dat': data_file(SIX)}
        for answer in ('{Esc}', '{Enter}', 'x{Enter}'):
            with self.subTest(answer=answer):
                r = run(from_file(2) + ' {Enter}' + answer, display='none', files=files)
                self.assertEqual(set(r.files), {'d.dat'})
                self.assertEqual(r.row(5).rstrip(), "> Τάξη του πολυωνύμου:")

    def test_next_pass_fits_another_order_to_the_same_data(self):
        r = run(from_file(2) + ' {Enter}{Esc}' + '3{Enter} {Enter}y' + 'three.txt{Enter}' + '0{Enter}',
                display='none', files={'d.dat': data_file(SIX)})
        self.assertEqual(r.files['three.txt'], report_bytes(model(SIX, 3)))
        second = snapshot_with(r, "           a(3) =")
        self.assertEqual(r.screen(second)[1], TITLE)
        self.assertFalse(any("Αρχείο Δεδομένων" in row for row in r.screen(second)))
        self.assertTrue(at_submenu(r))

    def test_hand_over_from_the_two_variable_screen_asks_the_order_first(self):
        # statistics entry 2 reads the file; after its prediction loop the
        # hand-over question, answered with any key but O or o
        keys = '{Enter}{Down}{Enter}d.dat{Enter}{Enter} {Enter}abc{Enter}' + 'ν' + \
            '2{Enter} {Enter}yhand.txt{Enter}' + '0{Enter}'
        r = run(keys, display='none', files={'d.dat': data_file(SIX)})
        first = r.screen(snapshot_with(r, "Να μεταφέρω") + 1)
        self.assertEqual(first[1], TITLE)
        self.assertEqual(first[4].rstrip(), "> Τάξη του πολυωνύμου:")
        self.assertEqual(r.files['hand.txt'], report_bytes(model(SIX, 2)))

    def test_report_to_the_printer(self):
        r = run(from_file(2) + ' {Enter}pLPT1{Enter}', display='none',
                files={'d.dat': data_file(SIX)}, env={'NUVRA_PRINTER': 'cat > printed.txt'})
        self.assertEqual(r.files['printed.txt'], report_bytes(model(SIX, 2)))


# display: mode, plot width and height, the row of the X numbers, their columns
MODES = {
    'cga': (2, 530, 176, 24, [6, 19, 33, 46, 59, 72]),
    'hercules': (3, 630, 313, 24, [6, 19, 33, 46, 60, 73]),
    'vga': (11, 530, 456, 30, [6, 19, 33, 46, 59, 72]),
}
PARABOLA = [('-3', '9.2'), ('-1', '1.1'), ('0', '.1'), ('1', '.9'), ('2', '4.2'), ('3', '8.8')]


def exponent_picture(v):
    """A value through the picture "##.#^^^^"."""
    return numtext.exponent_field(v, 2, 1)


def graph_frame(pairs, fit, width, height):
    """The rounded ranges of the graph, widened by the curve at the extreme X."""
    xs, ys = pm.doubles(x for x, _ in pairs), pm.doubles(y for _, y in pairs)
    imin, imax = xs.index(min(xs)), xs.index(max(xs))
    rounding = 0.999
    ymin, ymax = min(ys), max(ys)
    for v in (pm.value(fit['a'], xs[imin]), pm.value(fit['a'], xs[imax])):
        ymin, ymax = min(ymin, v), max(ymax, v)
    return dict(xmin=math.floor(xs[imin] - rounding), xmax=math.floor(xs[imax] + rounding),
                ymin=math.floor(ymin - rounding), ymax=math.floor(ymax + rounding),
                first=xs[imin], last=xs[imax], width=width, height=height)


def curve_vertices(fit, g):
    """The pixels the curve joins: from X(imin) in steps of four pixels."""
    dx = (g['xmax'] - g['xmin']) / g['width']
    dy = (g['ymax'] - g['ymin']) / g['height']
    step = 4 * dx
    x, points = g['first'], []
    while x <= g['last']:
        px = (x - g['xmin']) / dx + 80
        py = (g['ymax'] - pm.value(fit['a'], x)) / dy + 4
        points.append((round(px), round(py)))
        x = x + step
    return points


def pdf_characters(pdf):
    """Every character the text of a PDF (as cairo writes it) can show: the
    targets of its fonts' ToUnicode maps."""
    chars = set()
    for stream in re.findall(rb'stream\r?\n(.*?)\r?\nendstream', pdf, re.S):
        try:
            text = zlib.decompress(stream)
        except zlib.error:
            continue
        for block in re.findall(rb'beginbfchar(.*?)endbfchar', text, re.S):
            chars |= {chr(int(u, 16)) for u in re.findall(rb'<[0-9a-f]+>\s*<([0-9a-f]+)>', block)}
    return chars


def pixel(snap, x, y):
    return (int(snap['pixels'][y][x // 4], 16) >> (3 - x % 4)) & 1


class Graph(unittest.TestCase):
    def graph_run(self, pairs, display, env=None, timeout=60):
        r = run(from_file(2) + ' {Enter}{Esc} 0{Enter}', display=display, files={'d.dat': data_file(pairs)},
                env=env, timeout=timeout)
        shown = [i for i, snap in enumerate(r.snaps) if snap['mode'] != 0]
        self.assertEqual(len(shown), 1)
        return r, shown[0]

    def test_x_numbers_by_the_cell_rule_and_back_to_the_80_column_text_screen(self):
        fit = model(SIX, 2)
        for display, (mode, width, height, row, columns) in MODES.items():
            with self.subTest(display):
                r, i = self.graph_run(SIX, display, env={'NUVRA_GRAPH_DIR': '.'})
                self.assertEqual(r.snaps[i]['mode'], mode)
                g = graph_frame(SIX, fit, width, height)
                step = (g['xmax'] - g['xmin']) / 5
                text = r.row(row, i)
                for t, column in enumerate(columns):
                    number = exponent_picture(g['xmin'] + step * t)
                    self.assertEqual(text[column - 1:column + 7], number, f'tick {t}')
                self.assertEqual(r.row(row + 1 if mode != 11 else row, i)[:5], "Y / X")
                self.assertTrue(r.files['graph-001.png'].startswith(b'\x89PNG'))
                # the key ends the graph; the next pass starts on the text screen
                after = r.snaps[i + 1]
                self.assertEqual((after['mode'], after['rows'], after['cols']), (0, 25, 80))
                self.assertEqual(r.screen(i + 1)[1], TITLE)
                self.assertEqual(r.row(5, i + 1).rstrip(), "> Τάξη του πολυωνύμου:")

    def test_curve_joins_points_four_pixels_apart_below_the_markers(self):
        fit = model(PARABOLA, 2)
        for display in ('cga', 'vga'):
            with self.subTest(display):
                mode, width, height, _, _ = MODES[display]
                r, i = self.graph_run(PARABOLA, display)
                g = graph_frame(PARABOLA, fit, width, height)
                vertices = curve_vertices(fit, g)
                self.assertGreater(len(vertices), 100)
                self.assertEqual([pixel(r.snaps[i], x, y) for x, y in vertices], [1] * len(vertices))
                # a curve, not the segment between its ends: the chord's middle stays dark
                (x1, y1), (x2, y2) = vertices[0], vertices[-1]
                self.assertEqual(pixel(r.snaps[i], (x1 + x2) // 2, (y1 + y2) // 2), 0)

    def test_curve_ends_where_the_step_no_longer_advances_x(self):
        # X near 2^53, where doubles are 2 apart and a step of four pixels is far less
        pairs = [(str(2 ** 53 + 2 * k), y) for k, y in enumerate(['2', '5', '5', '2', '3', '5'])]
        fit = model(pairs, 2)
        mode, width, height, _, _ = MODES['vga']
        g = graph_frame(pairs, fit, width, height)
        self.assertEqual(g['first'] + 4 * (g['xmax'] - g['xmin']) / width, g['first'])
        r, i = self.graph_run(pairs, 'vga', timeout=20)
        self.assertEqual(r.row(5, i + 1).rstrip(), "> Τάξη του πολυωνύμου:")

    def test_report_graph_names_its_axes_by_the_header_words(self):
        # the letters of "Ύψος (cm)" and "Βάρος" that the title and the figures lack
        named = 'Ύψος (cm);Βάρος\r\n' + ''.join(f'{x};{y.replace(".", ",")}\r\n' for x, y in SIX)
        letters = set('ΎψςΒ')
        graph = ' {Enter}{Esc} 0{Enter}'
        # (what, keys, file, the PDF of the polynomial's graph, the letters it shows)
        cases = (('table read here', STATS4 + 'd.csv{Enter}2{Enter}' + graph, named, 'graph-001.pdf', letters),
                 ('handed over by the two-variable screen, after its own graph',
                  '{Enter}{Down}{Enter}d.csv{Enter}{Enter} {Enter} abc{Enter}' + 'ν' + '2{Enter}' + graph, named,
                  'graph-002.pdf', letters),
                 ('no header', STATS4 + 'd.csv{Enter}2{Enter}' + graph, data_file(SIX), 'graph-001.pdf', set()))
        for what, keys, content, pdf, shown in cases:
            with self.subTest(what):
                r = run(keys, display='vga', files={'d.csv': content}, env={'NUVRA_GRAPH_DIR': '.'})
                self.assertEqual(letters & pdf_characters(r.files[pdf]), shown)

    def test_a_graph_beyond_its_scale_says_so_and_the_screen_goes_on(self):
        # Y = 1 … 4 times 5E-324: a range with no unit to round to. The notice
        # stands on the strip of the text screen, the key after it is used
        # up, nothing is kept and the next pass asks the order.
        pairs = [('1', '5E-324'), ('2', '1E-323'), ('3', '1.5E-323'), ('4', '2E-323')]
        notice = 'Το γράφημα δεν σχεδιάζεται σε αυτή την κλίμακα: Διαίρεση με το Μηδέν'
        for display in ('cga', 'vga'):
            with self.subTest(display):
                r = run(from_file(2) + ' {Enter}{Esc}{Wait 1} 0{Enter}', display=display,
                        files={'d.dat': data_file(pairs)}, env={'NUVRA_GRAPH_DIR': '.'})
                i = snapshot_with(r, notice)
                self.assertEqual(r.snaps[i]['mode'], 0)
                self.assertEqual(r.row(25, i), ' ' * 6 + notice + ' ' * 6)
                self.assertEqual(r.snaps[i]['attr'][24], 'E0' * 79 + '07')
                self.assertEqual(r.screen(i + 1)[1], TITLE)
                self.assertEqual(r.row(5, i + 1).rstrip(), "> Τάξη του πολυωνύμου:")
                self.assertTrue(at_submenu(r))
                self.assertFalse(any('>>>' in row for snap in r.snaps for row in snap['text']))
                self.assertEqual([name for name in r.files if name.startswith('graph')], [])

    def test_no_graphics_only_clears_the_screen(self):
        r = run(from_file(2) + ' {Enter}{Esc}', display='none', files={'d.dat': data_file(SIX)})
        self.assertTrue(all(snap['mode'] == 0 for snap in r.snaps))
        self.assertEqual(r.screen()[5:], [' ' * 80] * 19 + [ESC_HINT_ROW])


class Certified(unittest.TestCase):
    def test_x_far_from_zero_gives_the_exact_figures(self):
        # years as X: the powers of X agree in their first nine digits
        pairs = [(str(1000 + i), str(round(3 * i + .05 * i * i - (i % 3) * .4, 2))) for i in range(11)]
        for order in (2, 3):
            with self.subTest(order=order):
                r = run(from_file(order) + ' {Enter}yrep.txt{Enter}', display='none', files={'d.dat': data_file(pairs)})
                self.assertEqual(r.files['rep.txt'], report_bytes(model(pairs, order)))

    def test_values_at_x_far_from_zero_are_the_fitted_values(self):
        # in the powers of X near 1000000 the terms cancel in their first
        # eleven digits: the values are taken in the variable of the fit
        pairs = [(str(1000000 + i), y) for i, y in enumerate(['2.1', '2.5', '2.4', '3.3', '3.1', '3.9', '4.6', '4.2'])]
        fit = model(pairs, 3)
        typed = ['1000000', '1000003.5', '1000007', '1000012']
        r = run(from_file(3) + ' ' + ''.join(x + '{Enter}' for x in typed) + '{Enter}',
                display='none', files={'d.dat': data_file(pairs)})
        rows = [row.rstrip() for row in r.screen()]
        for x in typed:
            self.assertIn(f"Χ=? {x} ==> Υ=" + pm.number_text(pm.exact_value(fit['a'], x)), rows)

    def test_y_far_below_or_above_one_gives_the_figures_scaled(self):
        # the squares of such Y leave the double range; the figures do not
        fit = model(SIX, 2)
        for e in (-170, 160):
            with self.subTest(e=e):
                scale = Fraction(10) ** e
                pairs = [(x, y + f'E{e:+d}') for x, y in SIX]
                scaled = dict(fit, a=[c * scale for c in fit['a']], se=Fraction(fit['se']) * scale)
                r = run(from_file(2) + ' {Enter}yrep.txt{Enter}', display='none', files={'d.dat': data_file(pairs)})
                self.assertEqual(r.files['rep.txt'], report_bytes(scaled))

    SETS = [('Pontius', 2), ('Filip', 10)] + [(f'Wampler{i}', 5) for i in range(1, 6)]

    def shown_report(self, c, order):
        """The coefficients, the figures (a word where there is no number) and
        the warning line, or None, of the report of a set."""
        r = run(from_file(order) + ' {Enter}yrep.txt{Enter}', display='none',
                files={'d.dat': data_file(c.pairs())})
        lines = r.files['rep.txt'].decode('utf-8').split('\r\n')
        a = [float(next(l for l in lines if f'a({i}) =' in l).split('=')[1]) for i in range(order + 1)]
        labels = {'r2': 'R²:', 'f': 'F :', 'r': '│R│:', 'df1': 'F1:', 'se': 'Απ:', 'df2': 'F2:'}
        text = '\n'.join(lines)
        figures = {}
        for key, label in labels.items():
            word = text.split(label, 1)[1].split()[0]
            figures[key] = word if word in (pm.INFINITE, pm.UNDEFINED) else float(word)
        warning = next((l for l in lines if l.startswith('Προσοχή')), None)
        return a, figures, warning

    def test_every_figure_shown_to_six_digits(self):
        for name, order in self.SETS:
            with self.subTest(name):
                c = nist.Certified(name)
                a, shown, _ = self.shown_report(c, order)
                # an exact fit's F is certified as infinite, and shown as its word
                self.assertEqual(shown['f'] == pm.INFINITE, c.f is None)
                pairs = list(zip(a, c.b)) + [(shown['r2'], c.r2), (shown['r'], math.sqrt(c.r2)),
                                             (shown['se'], c.residual_sd)]
                if c.f is not None:
                    pairs.append((shown['f'], c.f))
                self.assertGreaterEqual(min(nist.lre(v, w) for v, w in pairs), 6, pairs)
                self.assertEqual((shown['df1'], shown['df2']), (order, c.df))

    # Order 10 on X = 1 … 20, Y an integer polynomial (values near 1E+13)
    # with and without a residual of .1 to .9: the residual is real and
    # shown, the exact one is exact; either way the coefficients' condition
    # is told. The Y read near 1E+13 are doubles 0.002 apart: the figures
    # are those of the exact fit to those doubles, to every digit shown.
    ORDER10 = [-1, 3, -2, 5, -4, 1, 2, -3, 1, -1, 1]
    NOISE = '37195284613972584637'

    def test_exact_only_when_exact(self):
        for noise in ('0' * 20, self.NOISE):
            with self.subTest(noise=noise):
                pairs = [(str(x), str(sum(c * x ** i for i, c in enumerate(self.ORDER10))) + '.' + e)
                         for x, e in zip(range(1, 21), noise)]
                held = [(x, str(Decimal(float(y)))) for x, y in pairs]
                fit = model(held, 10)
                _, shown, warning = self.shown_report(type('Set', (), {'pairs': lambda self: pairs})(), 10)
                if fit['se'] == 0:
                    self.assertEqual((shown['se'], shown['f'], shown['r2']), (0, pm.INFINITE, 1))
                else:
                    for key in ('se', 'f', 'r2'):
                        self.assertEqual(pm.number_text(shown[key]), pm.number_text(fit[key]), key)
                self.assertTrue(warning.startswith('Προσοχή: κακή κατάσταση ─ αξιόπιστα περίπου '), warning)
                # and in a CSV report
                r = run(from_file(10) + ' {Enter}yrep.csv{Enter}', display='none', files={'d.dat': data_file(pairs)})
                self.assertIn(f'Αξιόπιστα ψηφία,{warning.split()[-2]}', r.files['rep.csv'].decode('utf-8').split('\r\n'))

    # The sets whose condition leaves fewer than 6 digits vouched for: only
    # Wampler5, whose residual is 20 times what the fit explains (the bound
    # holds 5 digits; the digits shown are in fact right to 6).
    WARNINGS = {'Wampler5': 'Προσοχή: κακή κατάσταση ─ αξιόπιστα περίπου 5 ψηφία'}

    def test_only_the_sets_of_bad_condition_warn(self):
        for name, order in self.SETS:
            with self.subTest(name):
                _, _, warning = self.shown_report(nist.Certified(name), order)
                self.assertEqual(warning, self.WARNINGS.get(name))


if __name__ == '__main__':
    unittest.main()
