"""Data files from spreadsheets through the headless device: CSV tables in
English and Greek settings give the same screens as the same numbers in the
program's own form; the column question, the notice of the rows passed over,
the refusal that names the line and the item; and the CSV tables the screens
write, read back with the csv module and held to the figures on the screen."""
import csv
import io
import os
import re
import tempfile
import unittest

from harness import run
from screen_onevar import ENTRY, Reference, result_screens, table_row
from screen_twovar import STATS2, number_text

GAUSS = '{Down}{Enter}e{Enter}'  # probability submenu, entry 5
VALUES = [1.72, 1.8, 1.65, 1.9, 1.72, 1.58]
WEIGHTS = [70.5, 82, 61.25, 90, 68, 55.5]


def own_series(values):
    return ''.join(f'{v!r}\r\n' for v in values).encode()


def own_pairs(pairs):
    return ''.join(f'{x!r},{y!r}\r\n' for x, y in pairs).encode()


def greek(v):
    """A number as a Greek spreadsheet writes it: a comma for the point."""
    return repr(v).replace('.', ',')


def onevar(name, data, keys='abc'):
    return run(ENTRY + name + '{Enter}' + keys, files={name: data})


def two_variables(name, data, keys, device='rep.txt'):
    """The pairs read, their report on a file; no graphics, so no key waits."""
    return run(STATS2 + name + '{Enter}' + keys + device + '{Enter}', display='none', files={name: data})


def row_holding(r, text):
    """The snapshot and row (1-based) where a text first shows."""
    for i, s in enumerate(r.snaps):
        for n, row in enumerate(s['text']):
            if text in row:
                return i, n + 1
    raise AssertionError(f'never shown: {text}')


class Tables(unittest.TestCase):
    def assertSameScreens(self, r, values):
        self.assertEqual(result_screens(r), Reference(values).screens())

    def test_spreadsheet_files_give_the_screens_of_the_same_numbers(self):
        rows = list(zip(['Α', 'Β', 'Γ', 'Δ', 'Ε', 'Ζ'], VALUES, WEIGHTS))
        files = {
            'English, comma, CR LF': 'name,height,weight\r\n' + ''.join(f'{n},{h},{w}\r\n' for n, h, w in rows),
            'Greek, semicolon, decimal comma, BOM': '\ufeffΌνομα;Ύψος;Βάρος\r\n' +
            ''.join(f'{n};{greek(h)};{greek(w)}\r\n' for n, h, w in rows),
            'tab, LF, quoted header': '"Όνομα"\t"Ύψος (m)"\t"Βάρος, kg"\n' +
            ''.join(f'{n}\t{greek(h)}\t{greek(w)}\n' for n, h, w in rows),
            'quoted cells, CR': '"n","h","w"\r' + ''.join(f'"{n}","{h}","{w}"\r' for n, h, w in rows),
        }
        own = onevar('own.dat', own_series(VALUES))
        self.assertSameScreens(own, VALUES)
        for what, text in files.items():
            with self.subTest(what):
                r = onevar('t.csv', text.encode('utf-8'), '2{Enter}abc')
                self.assertEqual(result_screens(r), result_screens(own))

    def test_the_column_question_names_the_columns(self):
        text = 'Όνομα;Ύψος;Βάρος\r\n' + ''.join(f'x;{greek(h)};{greek(w)}\r\n' for h, w in zip(VALUES, WEIGHTS))
        r = onevar('t.csv', text.encode('utf-8'), '7{Enter}3{Enter}abc')
        i, row = row_holding(r, '> Στήλη των τιμών (1-3):7')
        self.assertEqual(r.row(row - 1, i).rstrip(), 'Στήλες: 1=Όνομα  2=Ύψος  3=Βάρος')
        self.assertEqual(row_holding(r, '> Στήλη των τιμών (1-3):3')[1], row + 1)  # asked again below
        self.assertSameScreens(r, WEIGHTS)
        # without a header the columns go by number
        plain = onevar('n.csv', ''.join(f'{h},{w}\n' for h, w in zip(VALUES, WEIGHTS)).encode(), '1{Enter}abc')
        i, row = row_holding(plain, '> Στήλη των τιμών (1-2):1')
        self.assertNotIn('Στήλες', plain.row(row - 1, i))
        self.assertSameScreens(plain, VALUES)

    def test_missing_values_are_passed_over_with_a_notice(self):
        heights = ['1,72', '', '1,65', '1,9', '', '1,58']
        text = 'Ύψος;Βάρος\r\n' + ''.join(f'{h};70\r\n' for h in heights)
        r = onevar('m.csv', text.encode('utf-8'), '1{Enter}kabc')
        i, row = row_holding(r, 'Παραλείφθηκαν 2 κενές τιμές του αρχείου')
        self.assertEqual(r.row(row, i).rstrip(), 'Παραλείφθηκαν 2 κενές τιμές του αρχείου')
        self.assertSameScreens(r, [1.72, 1.65, 1.9, 1.58])

    def test_pair_rows_with_a_missing_value_are_passed_over_whole(self):
        pairs = list(zip(VALUES, WEIGHTS))
        cells = [(greek(x), greek(y)) for x, y in pairs]
        cells[1] = ('', cells[1][1])
        cells[4] = (cells[4][0], '')
        text = 'Έτος;Ύψος;Βάρος\r\n' + ''.join(f'{2000 + i};{x};{y}\r\n' for i, (x, y) in enumerate(cells))
        r = two_variables('p.csv', text.encode('utf-8'), '2,3{Enter}k')
        i, row = row_holding(r, 'Παραλείφθηκαν 2 γραμμές του αρχείου με κενή τιμή')
        self.assertEqual(r.row(row - 1, i).rstrip(), '> Στήλες των Χ,Υ (1-3):2,3')
        kept = [p for n, p in enumerate(pairs) if n not in (1, 4)]
        own = two_variables('p.dat', own_pairs(kept), '')
        self.assertEqual(r.files['rep.txt'], own.files['rep.txt'])

    def test_the_programs_own_pair_file_still_reads_as_pairs(self):
        pairs = list(zip(VALUES, WEIGHTS))
        r = two_variables('p.dat', own_pairs(pairs), '')
        blanks = two_variables('b.dat', ' '.join(f'{x} {y}' for x, y in pairs).encode(), '')
        self.assertEqual(r.files['rep.txt'], blanks.files['rep.txt'])
        self.assertFalse(any('Στήλ' in ''.join(s['text']) for s in r.snaps))  # no question

    def test_an_item_that_is_no_number_is_refused_by_its_line(self):
        cases = [
            ('own form', 'd.dat', b'1.5\r\n2\r\nabc\r\n4\r\n', 'Γραμμή 3: το \'abc\' δεν είναι αριθμός'),
            ('a header over a word', 'w.csv', 'Τιμή\r\n1\r\n2.5x\r\n'.encode('utf-8'),
             'Γραμμή 3: το \'2.5x\' δεν είναι αριθμός'),
            ('a percentage under a header', 'p.csv', 'Τιμή\r\n1\r\n50%\r\n'.encode('utf-8'),
             'Γραμμή 3: το \'50%\' δεν είναι αριθμός'),
            ('the old silent zero of a header', 'h.dat', b'x y\r\n1 2\r\n', None),
        ]
        for what, name, data, message in cases:
            with self.subTest(what):
                r = onevar(name, data, 'kx')
                if message is None:  # a header, not a zero: the series is 1, 2
                    self.assertEqual(result_screens(r)[0], Reference([1, 2]).screens()[0])
                    continue
                i, row = row_holding(r, message)
                self.assertEqual(r.row(row, i).rstrip(), message)
                strip = next(s for s in r.snaps if '>>>' in s['text'][24])
                self.assertEqual(strip['text'][24].strip(), '>>> Λάθος Διάταξη Αρχείου <<<')

    def test_a_system_file_from_a_spreadsheet(self):
        # padding after the count as spreadsheets write it, decimal commas
        padded = run(GAUSS + 's.dat{Enter}x', files={'s.dat': b'2;;\r\n2;3;8\r\n1;-1;-1\r\n'})
        own = run(GAUSS + 's.dat{Enter}x', files={'s.dat': b' 2 \r\n 2  3  8 \r\n 1 -1 -1 \r\n'})
        self.assertEqual([s['text'] for s in padded.snaps], [s['text'] for s in own.snaps])
        row_holding(own, 'X(2) = 2')
        gap = run(GAUSS + 'g.csv{Enter}kx', files={'g.csv': b'2;;\r\n2;;8\r\n1;-1;-1\r\n'})
        row_holding(gap, 'Γραμμή 2: κενό πεδίο, λείπει μια τιμή')


def numbers_of(line):
    return re.findall(r'-?\d*\.?\d+(?:E[+-]\d+)?', line.replace('= 1 / (', '= / ('))


class TablesOut(unittest.TestCase):
    def test_the_two_variable_report_as_csv(self):
        pairs = '1,2\r\n2,3\r\n3,5\r\n4,4\r\n5,6\r\n'
        text = two_variables('p.dat', pairs, '')
        table = two_variables('p.dat', pairs, '', device='Models.CSV')
        self.assertNotIn('Models.CSV', text.files)
        raw = table.files['Models.CSV']
        rows = list(csv.reader(io.StringIO(raw.decode('utf-8'), newline='')))
        self.assertEqual(rows[0], ['Εξίσωση', 'Τύπος', 'A', 'B', 'R²', '|R|', 'F'])
        self.assertEqual([r[0] for r in rows[1:]], ['Γραμμική', 'Αντι-λογαριθμική', 'Λογαριθμική #1',
                                                    'Λογαριθμική #2', 'Υπερβολική #1', 'Υπερβολική #2'])
        # the figures of the report's lines (headings aside), in their order
        lines = text.files['rep.txt'].decode('utf-8').split('\r\n')
        start = next(n for n, l in enumerate(lines) if 'Εξίσωση 1' in l)
        shown = [v for l in lines[start:] if 'Εξίσωση' not in l for v in numbers_of(l)]
        a, b, r2, r, f = rows[1][2:]
        written = [a, b, r2, r, a, f] + [v for row in rows[2:] for v in row[2:]]
        self.assertEqual([number_text(float(v)).strip() for v in written], shown)
        # every digit: the cells read back as the doubles, not as 7 digits
        self.assertTrue(any(len(v.replace('-', '').replace('.', '')) > 7 for v in written))

    def test_the_frequency_table_kept_in_the_table_folder(self):
        values = [3, 1.5, 3, -2, 1e-9, 3]
        with tempfile.TemporaryDirectory() as folder:
            open(os.path.join(folder, 'table-001.csv'), 'w').close()  # an earlier run's table is kept
            r = run(ENTRY + 'v.dat{Enter}abc', files={'v.dat': own_series(values)},
                    env={'NUVRA_TABLE_DIR': folder})
            with open(os.path.join(folder, 'table-002.csv'), encoding='utf-8', newline='') as f:
                rows = list(csv.reader(f))
            self.assertEqual(os.path.getsize(os.path.join(folder, 'table-001.csv')), 0)
        self.assertEqual(rows[0], ['#', 'Τιμη', 'Συχν', 'Σχ.Συχν.', 'Μεση Αποκλ', '(Μεση.Αποκ)²'])
        screen = result_screens(r)[1]
        self.assertEqual([float(row[1]) for row in rows[1:]], sorted(set(values)))
        for n, row in enumerate(rows[1:]):
            self.assertEqual(table_row(*map(float, row)).rstrip(), screen[2 + n].rstrip())

    def test_no_table_folder_no_file(self):
        r = run(ENTRY + 'v.dat{Enter}abc', files={'v.dat': own_series([1, 2])})
        self.assertEqual(sorted(r.files), ['v.dat'])


if __name__ == '__main__':
    unittest.main()
