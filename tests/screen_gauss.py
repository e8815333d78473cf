"""The linear-systems screen: typed and read systems, the system file, the
display lines, the listed unknowns against exact rational solutions, the
singular message in every row order and the failures."""
import itertools
from decimal import Decimal
import random
import unittest

from exact import solve
from numtext import number_text
from harness import run
from screen_rows import KEY_STRIP, RULE, failure_strip, pad, snapshot_with, title_box, typed

TITLE = title_box('Επίλυση Γραμμικού Συστήματος ( Gauss Method )')
OPEN = '{Down}{Enter}e{Enter}'  # probability submenu, entry 5
TWO_BY_TWO = b' 2 \r\n 2  3  8 \r\n 1 -1 -1 \r\n'


class KeyboardPath(unittest.TestCase):
    def test_prompts_file_display_and_result(self):
        r = run(OPEN + typed('', 's.dat', 2, 2, 3, 8, 1, -1, -1))
        self.assertEqual(r.screen(4)[:5], TITLE + [pad(''), pad('> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):')])
        self.assertEqual(r.snaps[4]['cursor'], [5, 42])
        # each value asked on its own line, the variable's number first; the
        # title box has scrolled away
        self.assertEqual(r.screen()[:24], [pad(t) for t in [
            '', '> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):', '> Ονομα Αρχείου Αποθήκευσης:s.dat',
            '> Αριθμός Εξισώσεων:2', '',
            'X(1,1) = ? 2', 'X(2,1) = ? 3', '  C(1) = ? 8', '',
            'X(1,2) = ? 1', 'X(2,2) = ? -1', '  C(2) = ? -1', '',
            'Ok...!', '', RULE, '2*X(1) + 3*X(2) = 8 ', '1*X(1)-1*X(2) =-1 ', RULE,
            ' ' * 14 + 'Συντελεστές:', ' ' * 28 + 'X(1) = 1', ' ' * 28 + 'X(2) = 2', RULE, '']])
        self.assertEqual(r.files['s.dat'], TWO_BY_TWO)
        self.assertEqual(r.row(25), KEY_STRIP)
        self.assertEqual(r.attr(25, 1), 0xE0)
        self.assertEqual(r.last['end'], 'input')

    def test_key_returns_to_the_submenu_after_the_rule(self):
        r = run(OPEN + typed('', 's.dat', 2, 2, 3, 8, 1, -1, -1) + 'x')
        self.assertIn('Επίλυση Γραμμικών Συστημάτων', r.row(9))
        self.assertEqual(r.attr(9, 15), 0xE0)

    def test_empty_name_or_no_equations_returns_at_once(self):
        r = run(OPEN + typed('', '') + 'x')
        self.assertIn('Επίλυση Γραμμικών Συστημάτων', r.row(9))
        self.assertEqual(r.files, {})
        r = run(OPEN + typed('', 'empty.dat', 0) + 'x')
        self.assertIn('Επίλυση Γραμμικών Συστημάτων', r.row(9))
        self.assertEqual(r.files, {'empty.dat': b''})

    def test_typing_errors_are_asked_again(self):
        r = run(OPEN + typed('', 's.dat', 'two', 1, 'x', 4, 8))
        self.assertEqual(r.files['s.dat'], b' 1 \r\n 4  8 \r\n')
        self.assertIn(pad('4*X(1) = 8 '), r.screen())
        self.assertIn(pad(' ' * 28 + 'X(1) = 2'), r.screen())


class FilePath(unittest.TestCase):
    def test_any_layout_reads_like_the_written_file(self):
        for layout in (TWO_BY_TWO, b'2,2,3,8,1,-1,-1', b'2\n2 3\n8,1\n\n-1 -1\n'):
            r = run(OPEN + typed('sys.dat'), files={'sys.dat': layout})
            self.assertEqual(r.screen()[6:13], [
                RULE, pad('2*X(1) + 3*X(2) = 8 '), pad('1*X(1)-1*X(2) =-1 '), RULE,
                pad(' ' * 14 + 'Συντελεστές:'), pad(' ' * 28 + 'X(1) = 1'), pad(' ' * 28 + 'X(2) = 2'),
            ], layout)
            self.assertEqual(r.row(14), RULE)

    def test_terms_fractions_and_negative_results(self):
        r = run(OPEN + typed('s.dat'), files={'s.dat': '2 0.5 -0.25 1 0 4 -8'})
        self.assertEqual(r.row(8), pad('.5*X(1)-.25*X(2) = 1 '))
        self.assertEqual(r.row(9), pad('0*X(1) + 4*X(2) =-8 '))
        self.assertEqual(r.row(12), pad(' ' * 28 + 'X(1) = 1'))
        self.assertEqual(r.row(13), pad(' ' * 28 + 'X(2) =-2'))

    def test_singular_system_then_the_next_file_works(self):
        r = run(OPEN + typed('sing.dat') + 'x' + typed('', 'sys.dat'),
                files={'sing.dat': '2\n1 2 5\n2 4 10\n', 'sys.dat': TWO_BY_TWO})
        first = snapshot_with(r, 'Σφάλμα - Ανώμαλος Πίνακας')
        self.assertEqual(first[6:12], [
            RULE, pad('1*X(1) + 2*X(2) = 5 '), pad('2*X(1) + 4*X(2) = 10 '), RULE,
            pad(' ' * 14 + 'Συντελεστές:'), pad('Σφάλμα - Ανώμαλος Πίνακας'),
        ])
        self.assertEqual(first[12:24], [pad('')] * 12)
        self.assertEqual(first[24], KEY_STRIP)
        self.assertEqual(r.screen()[11:13], [pad(' ' * 28 + 'X(1) = 1'), pad(' ' * 28 + 'X(2) = 2')])

    def test_failures_show_their_strip(self):
        cases = [
            ('2 1 2 3 4 5', 'Λάθος Διάταξη Αρχείου'),    # fewer numbers than 1 + N(N + 1)
            ('-1', 'Λάθος διαδικασία  ( Error: 9 )'),     # negative count
            ('100000 1 2', 'Υπερχείληση'),               # beyond a 16-bit count
            ('2 .5 0 1.7E308 0 1 1', 'Υπερχείληση'),     # a solution beyond it
        ]
        for content, message in cases:
            r = run(OPEN + typed('bad.dat'), files={'bad.dat': content})
            self.assertEqual(r.row(25), failure_strip(message), content)
        r = run(OPEN + typed('missing.dat'))
        self.assertEqual(r.row(25), failure_strip('To Αρχείο δεν βρέθηκε'))
        # numbers beyond the double range either way, and items after the
        # system, are refused by their line after a key
        for content, message in (('1 2 1E309', "Γραμμή 1: ο αριθμός '1E309' είναι εκτός ορίων"),
                                 ('1\r\n2 1e-400', "Γραμμή 2: ο αριθμός '1e-400' είναι εκτός ορίων"),
                                 ('1\r\n2 4\r\n5', "Γραμμή 3: το '5' περισσεύει μετά το τέλος")):
            r = run(OPEN + typed('bad.dat') + 'k', files={'bad.dat': content})
            self.assertTrue(any(message in ''.join(s['text']) for s in r.snaps), content)
            self.assertEqual(r.row(25), failure_strip('Λάθος Διάταξη Αρχείου'), content)

    def test_count_too_large_for_memory_fails_cleanly(self):
        r = run(OPEN + typed('huge.dat'), files={'huge.dat': '30000 1 2 3'})
        self.assertEqual(r.row(25), failure_strip('Λάθος Διάταξη Αρχείου'))

    def test_long_equations_wrap_by_items_and_large_systems_solve(self):
        n = 120
        rng = random.Random(5)
        x = [(j % 5) - 2 for j in range(1, n + 1)]
        lines = [str(n)]
        for i in range(n):
            row = [rng.randint(-9, 9) + (60 if i == j else 0) for j in range(n)]
            lines.append(' '.join(map(str, row)) + ' ' + str(sum(a * b for a, b in zip(row, x))))
        r = run(OPEN + typed('big.dat'), files={'big.dat': '\n'.join(lines)})
        results = [row for row in r.screen() if row.startswith(' ' * 28 + 'X(')]
        self.assertEqual(len(results), 22)  # the end of the list, above the rule
        for row in results:
            index = int(row[30:row.index(')')])
            self.assertAlmostEqual(float(row[row.index('=') + 1:]), x[index - 1], delta=1e-4)
        self.assertEqual(r.screen()[21:23], [pad(' ' * 28 + f'X({n}) =-2'), RULE])
        # each piece of a term is an item: ")" finds no room left in column 81
        r = run(OPEN + typed('w.dat'), files={'w.dat': '9 ' + ' '.join(['1234.5'] * 10 * 9)})
        self.assertEqual(r.screen()[6:8], [
            '1234.5*X(1) + 1234.5*X(2) + 1234.5*X(3) + 1234.5*X(4) + 1234.5*X(5) + 1234.5*X(6',
            pad(') + 1234.5*X(7) + 1234.5*X(8) + 1234.5*X(9) = 1234.5 ')])

    def test_a_system_file_larger_than_a_data_file_is_read_whole(self):
        # 620 equations written with 11-digit numbers: 4.6 MB, more than a
        # data file of one or two variables may hold
        n = 620
        items = lambda i: ['2.000000000' if i == j else '0.000000000' for j in range(n)] + ['2.000000000']
        text = f'{n}\r\n' + ''.join(' '.join(items(i)) + '\r\n' for i in range(n))
        self.assertGreater(len(text), 4 << 20)
        r = run(OPEN + typed('big.dat'), files={'big.dat': text})
        self.assertEqual(listed_unknowns(r)[-1], ' 1')
        self.assertEqual(r.screen()[21], pad(' ' * 28 + f'X({n}) = 1'))


def system_file(rows, rhs):
    return f'{len(rows)}\r\n' + ''.join(' '.join(map(str, row + [b])) + '\r\n' for row, b in zip(rows, rhs))


def listed_unknowns(r):
    """The texts after "X(i) =" of the listed unknowns, in order."""
    return [row.rstrip()[row.index('=') + 1:] for row in r.screen() if row.startswith(' ' * 28 + 'X(')]


class Exactness(unittest.TestCase):
    SYSTEMS = [
        # decimals that binary cannot hold, a solution in thirds
        ([[.1, .2, .3], [.4, .5, .6], [.7, .8, 1.0]], [1, 2, 4]),
        # the largest element off the diagonal: pivots in every column order
        ([[1, 7, 2, 0], [3, 1, 9, 4], [8, 2, 1, 1], [0, 5, 3, 6]], [1, -2, 3, .5]),
        # coefficients of very different sizes
        ([[1e-6, 3], [2, 5e5]], [1, 7]),
        # Hilbert's matrix of order 5 (condition 5E+05), in decimals
        ([[round(1 / (i + j + 1), 12) for j in range(5)] for i in range(5)], [1, 0, 0, 0, 1]),
    ]

    def test_unknowns_are_the_exact_solution_to_every_digit_shown(self):
        for rows, rhs in self.SYSTEMS:
            with self.subTest(rows=rows):
                x = solve(rows, rhs)
                r = run(OPEN + typed('s.dat'), files={'s.dat': system_file(rows, rhs)})
                self.assertEqual(listed_unknowns(r), [number_text(v) for v in x])

    def test_singular_in_every_order_of_the_rows(self):
        singular = [
            [[1, 2, 3], [2, 4, 6], [1, 1, 1]],
            [[0, 0, 0], [1, 2, 0], [3, 1, 4]],
            [[.1, .2, .7], [.3, .6, 1.1], [.4, .8, 1.8]],  # row 3 = row 1 + row 2, not exact in binary
            [[0, 0], [0, 0]],
            [[0]],
        ]
        for rows in singular:
            self.assertIsNone(solve(rows, [1] * len(rows)))
            for order in itertools.permutations(rows):
                with self.subTest(rows=order):
                    r = run(OPEN + typed('s.dat'), files={'s.dat': system_file(list(order), [1] * len(rows))})
                    shown = [row.rstrip() for row in r.screen()]
                    at = shown.index(' ' * 14 + 'Συντελεστές:')
                    self.assertEqual(shown[at + 1], 'Σφάλμα - Ανώμαλος Πίνακας')
                    self.assertEqual(r.row(25), KEY_STRIP)

    def test_scaled_rows_are_solved_and_bad_condition_is_told(self):
        # a regular 6 x 6 system with rows of 1E-200 and 1E+200 is solved to
        # every digit; Hilbert's matrix of order 8 (condition 3E+10) is solved
        # with the digits its condition vouches for told under the rule; of
        # order 12 (condition 4E+16) not one digit can be trusted
        regular = [[(10 if i == j else 0) + (i + 2 * j) % 5 for j in range(6)] for i in range(6)]
        x = [1, -2, 3, 5, -1, 2]
        scales = [Decimal(t) for t in ('1E-200', '1E+200', '1', '1E-200', '1E+200', '3')]
        scaled = [[str(v * scale) for v in row] for row, scale in zip(regular, scales)]
        scaled_rhs = [str(sum(v * xj for v, xj in zip(row, x)) * scale) for row, scale in zip(regular, scales)]
        cases = [
            (scaled, scaled_rhs, [number_text(v) for v in x], None),
            ([[str(round(1 / (i + j + 1), 17)) for j in range(8)] for i in range(8)], ['1'] * 8, None,
             'Προσοχή: κακή κατάσταση ─ αξιόπιστα περίπου 5 ψηφία'),
            ([[str(round(1 / (i + j + 1), 17)) for j in range(12)] for i in range(12)], ['1'] * 12, [], None),
        ]
        for rows, b, unknowns, warning in cases:
            with self.subTest(n=len(rows)):
                text = f'{len(rows)}\r\n' + ''.join(' '.join(row + [v]) + '\r\n' for row, v in zip(rows, b))
                r = run(OPEN + typed('s.dat'), files={'s.dat': text}, env={'NUVRA_TABLE_DIR': '.'})
                shown = [row.rstrip() for row in r.screen()]
                table = r.files.get('table-001.csv', b'').decode('utf-8').split('\r\n')
                self.assertEqual(bool(warning) and f'Αξιόπιστα ψηφία,{warning.split()[-2]}' in table, bool(warning))
                if unknowns is not None:
                    self.assertEqual(listed_unknowns(r), unknowns)
                if unknowns == []:
                    self.assertIn('Σφάλμα - Ανώμαλος Πίνακας', shown)
                warned = [row for row in shown if row.startswith('Προσοχή')]
                self.assertEqual(warned, [warning] if warning else [])
                if warning:
                    self.assertEqual(shown[shown.index(warning) - 1], RULE.rstrip())

    def test_typed_digits_reach_the_file_and_the_solution(self):
        # 1000000.1 needs eight digits: the file keeps them all
        r = run(OPEN + typed('', 's.dat', 2, 1000000.1, 1, 2000000.3, 1, -1, 0))
        self.assertEqual(r.files['s.dat'], b' 2 \r\n 1000000.1  1  2000000.3 \r\n 1 -1  0 \r\n')
        x = solve([[1000000.1, 1], [1, -1]], [2000000.3, 0])
        self.assertEqual(listed_unknowns(r), [number_text(v) for v in x])


if __name__ == '__main__':
    unittest.main()
