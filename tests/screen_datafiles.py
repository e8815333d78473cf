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
from screen_multireg import STATS4
from screen_onevar import ENTRY, Reference, result_screens, table_row
from screen_twovar import STATS2, number_text

GAUSS = '{Down}{Enter}e{Enter}'  # probability submenu, entry 5
MULTILIN = '{Enter}{Down}{Down}{Enter}'  # statistics submenu, entry 3
LINPROG = '{Down}{Down}{Enter}g'
CPM = '{Down}{Down}{Enter}x'
KEY_PROMPT = ' ' * 29 + '* Πατήστε ενα πλήκτρο *' + ' ' * 28
STRIP = '>>> Λάθος Διάταξη Αρχείου <<<'
# (x1, x2, y): near y = 1 + 2·x1 + 3·x2
OBSERVATIONS = [(1, 2, 9.1), (2, 1, 7.9), (3, 4, 19.2), (4, 3, 17.8), (5, 5, 26.1), (6, 2, 19.2)]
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
            'commas, decimal commas quoted': '"Όνομα","Ύψος","Βάρος"\n' +
            ''.join(f'"{n}","{greek(h)}","{greek(w)}"\n' for n, h, w in rows),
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

    def test_a_dot_that_may_group_thousands_is_asked_about(self):
        data = b'a;b\r\n1.234;2\r\n2.000;3\r\n3.500;1\r\n'
        for answer, values in (('1', [1234, 2000, 3500]), ('2', [1.234, 2, 3.5])):
            with self.subTest(answer):
                r = onevar('g.csv', data, answer + '{Enter}1{Enter}abc')
                self.assertEqual(row_holding(r, "Στο αρχείο '1.234': η τελεία χωρίζει χιλιάδες ή δεκαδικά;")[1], 6)
                self.assertSameScreens(r, values)

    def test_a_greek_export_with_grouping_and_percentages(self):
        text = 'Έσοδα;Μερίδιο\r\n85.337;44,87%\r\n1.234,5;12,5%\r\n13.579;7%\r\n'
        self.assertSameScreens(onevar('e.csv', text.encode('utf-8'), '1{Enter}abc'), [85337, 1234.5, 13579])
        self.assertSameScreens(onevar('e.csv', text.encode('utf-8'), '2{Enter}abc'), [.4487, .125, .07])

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
            ('two percent signs under a header', 'p.csv', 'Τιμή\r\n1\r\n50%%\r\n'.encode('utf-8'),
             'Γραμμή 3: το \'50%%\' δεν είναι αριθμός'),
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


    def test_model_and_network_files_refuse_a_word_by_its_line(self):
        cases = [
            ('a count', LINPROG, b'MAX\ntwo 3', "Γραμμή 2: το 'two' δεν είναι αριθμός", 6),
            # the display stops at the bad item, the message on the next line
            ('a coefficient', LINPROG, b'MAX\n2 2 1 2 3 4 5x 6 1 1', "Γραμμή 2: το '5x' δεν είναι αριθμός", 5),
            ('a predecessor', CPM, b'5\n3 1 x', "Γραμμή 2: το 'x' δεν είναι αριθμός", 6),
        ]
        for what, opening, data, message, row in cases:
            with self.subTest(what):
                r = run(opening + 'in.dat{Enter}k', files={'in.dat': data})
                shown = next(s['text'] for s in r.snaps if message in s['text'][row - 1])
                self.assertEqual(shown[row - 1].rstrip(), message)
                self.assertEqual(shown[24], KEY_PROMPT)
                self.assertEqual(r.row(25).strip(), STRIP)
                if what == 'a coefficient':
                    self.assertEqual([t.rstrip() for t in shown[2:4]], ['1*X(1) + 2*X(2)   ≤ 3', '4*X(1)'])

    def test_model_and_network_files_are_read_whole_or_refused(self):
        cases = [
            # "1,5" for 1.5 is two items: the model ends at the 1, the 5 is left
            ('an item after the model', LINPROG, b'MAX\r\n1\r\n1\r\n2 4\r\n1,5\r\n',
             "Γραμμή 5: το '5' περισσεύει μετά το τέλος"),
            ('an underflow in a model', LINPROG, b'MAX\n1\n1\n2 1e-400\n1\n',
             "Γραμμή 4: ο αριθμός '1e-400' είναι εκτός ορίων"),
            ('an item after the network', CPM, b'3\n2 1 1\n4 1 2\n7\n', "Γραμμή 4: το '7' περισσεύει μετά το τέλος"),
            ('a negative duration', CPM, b'3\n-2 1 1\n4 1 2\n', ' λάθος σύνταξη: αρνητική διάρκεια του κόμβου 2'),
        ]
        for what, opening, data, message in cases:
            with self.subTest(what):
                r = run(opening + 'in.dat{Enter}k', files={'in.dat': data})
                row_holding(r, message)
                self.assertFalse(any('Υ.Χ.' in ''.join(s['text']) or 'Βέλτιστη' in ''.join(s['text'])
                                     for s in r.snaps), 'no solution shown')

    def test_a_model_from_a_greek_spreadsheet(self):
        own = run(LINPROG + 'm.dat{Enter}k', files={'m.dat': b'MAX\r\n 2 \r\n 2 \r\n 1  1  4 \r\n 1  3  6 \r\n 3  2.5 \r\n'})
        sheet = run(LINPROG + 'm.dat{Enter}k', files={'m.dat': b'MAX;;\r\n2;;\r\n2;;\r\n1;1;4\r\n1;3;6\r\n3;2,5;\r\n'})
        self.assertEqual([s['text'] for s in sheet.snaps], [s['text'] for s in own.snaps])
        row_holding(own, 'Βέλτιστη λύση της συνάρτησης')

    def test_observations_from_a_table_with_the_dependent_variable_chosen(self):
        table = 'y;x1;x2\r\n' + ''.join(f'{greek(y)};{a};{b}\r\n' for a, b, y in OBSERVATIONS)
        own = f' {len(OBSERVATIONS)} \r\n 2 \r\n' + ''.join(f' {a}  {b}  {y} \r\n' for a, b, y in OBSERVATIONS)
        keys = '{Enter}k0{Enter}'
        from_table = run(MULTILIN + 'o.csv{Enter}4{Enter}1{Enter}{Enter}rep.txt' + keys,
                         files={'o.csv': table.encode('utf-8')})
        i, row = row_holding(from_table, '> Στήλη της εξαρτημένης μεταβλητής Υ (1-3):4')
        self.assertEqual(from_table.row(row - 1, i).rstrip(), 'Στήλες: 1=y  2=x1  3=x2')
        self.assertEqual(row_holding(from_table, '> Στήλες των Χ (<CR> = 2-3):')[1], row + 2)
        from_own = run(MULTILIN + 'o.dat{Enter}rep.txt' + keys, files={'o.dat': own.encode()})
        # the table's report names the variables by their header words
        self.assertIn(b' x1 ', from_table.files['rep.txt'])
        self.assertEqual(from_table.files['rep.txt'].replace(b' x', b' X'), from_own.files['rep.txt'])
        self.assertIn(b'X2', from_own.files['rep.txt'])
        # the same report to a CSV file: the figures of the text report, every digit
        as_csv = run(MULTILIN + 'o.dat{Enter}Fit.csv' + keys, files={'o.dat': own.encode()})
        rows = list(csv.reader(io.StringIO(as_csv.files['Fit.csv'].decode('utf-8'), newline='')))
        self.assertEqual(rows[0], ['Όρος', 'Τιμή'])
        self.assertEqual([r[0] for r in rows[1:]], ['b(0)', 'b(1)', 'b(2)', 'R²', 'SE', 'dF'])
        named = run(MULTILIN + 'o.csv{Enter}1{Enter}{Enter}Fit.csv' + keys, files={'o.csv': table.encode('utf-8')})
        self.assertEqual(named.files['Fit.csv'].decode('utf-8').split('\r\n')[2:4], ['b(1) x1,' + rows[2][1],
                                                                                   'b(2) x2,' + rows[3][1]])
        report = from_own.files['rep.txt'].decode('utf-8')
        shown = numbers_of(report.replace('X1', 'X').replace('X2', 'X').replace('R²', 'R'))
        self.assertEqual([number_text(float(v)).strip() for _, v in rows[1:]], shown)

    def test_polynomial_report_as_csv_from_a_table(self):
        pairs = [(1, 2.1), (2, 3.9), (3, 6.2), (4, 7.8), (5, 10.1), (6, 12.2)]
        table = 'n,x,y\r\n' + ''.join(f'{n},{x},{y}\r\n' for n, (x, y) in enumerate(pairs))
        after = '2{Enter}kabc{Enter}x'
        text = run(STATS4 + 'd.dat{Enter}' + after + 'rep.txt{Enter}', display='none', files={'d.dat': own_pairs(pairs)})
        sheet = run(STATS4 + 'd.csv{Enter}2,3{Enter}' + after + 'Poly.csv{Enter}', display='none',
                    files={'d.csv': table.encode()})
        rows = list(csv.reader(io.StringIO(sheet.files['Poly.csv'].decode('utf-8'), newline='')))
        self.assertEqual([r[0] for r in rows], ['Όρος', 'a(0)', 'a(1)', 'a(2)', 'R²', 'F', '|R|', 'd.f. F1',
                                                'Σταθ.Απ', 'd.f. F2'])
        report = text.files['rep.txt'].decode('utf-8')
        coefficients = [numbers_of(l)[1] for l in report.split('\r\n') if l.strip().startswith('a(')]
        figures = [v for l in report.split('\r\n') if 'F :' in l or 'F1:' in l or 'F2:' in l
                   for v in numbers_of(l.replace('F1', 'F').replace('F2', 'F'))]
        self.assertEqual([number_text(float(v)).strip() for _, v in rows[1:4]], coefficients)
        # the report's pairs of figures, line by line: R², F; |R|, F1; SE, F2
        self.assertEqual([number_text(float(v)).strip() for _, v in rows[4:]], figures)

    def test_tables_of_the_solution_screens_kept_in_the_table_folder(self):
        cases = [
            ('linear system', GAUSS + 's.dat{Enter}x', b' 2 \r\n 2  3  8 \r\n 1 -1 -1 \r\n',
             [['Άγνωστος', 'Τιμή'], ['X(1)', '1'], ['X(2)', '2']]),
            ('linear program', LINPROG + 's.dat{Enter}k',
             b'MAX\r\n 2 \r\n 3 \r\n 1  0  4 \r\n 0  2  12 \r\n 3  2  18 \r\n 3  5 \r\n',
             [['Μεταβλητή', 'Τιμή'], ['X(1)', '2'], ['X(2)', '6'], ['MAX', '36']]),
            ('critical path', CPM + 's.dat{Enter}  ', b'5\r\n3 1 1\r\n2 1 1\r\n4 2 2 3\r\n0 1 4\r\n',
             [['α/α', 'Διάρκεια', 'Ε.Χ.', 'Υ.Χ.', 'Διαφορά'], ['2', '3', '0', '0', '0'], ['3', '2', '0', '1', '1'],
              ['4', '4', '3', '3', '0']]),
        ]
        for what, keys, data, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                run(keys, files={'s.dat': data}, env={'NUVRA_TABLE_DIR': folder})
                with open(os.path.join(folder, 'table-001.csv'), encoding='utf-8', newline='') as f:
                    self.assertEqual(list(csv.reader(f)), expected)


class KeptTableThatCannotBeWritten(unittest.TestCase):
    def test_the_result_stays_and_the_strip_says_why_once(self):
        r = run(GAUSS + 's.dat{Enter}x', files={'s.dat': b' 2 \r\n 2  3  8 \r\n 1 -1 -1 \r\n'},
                env={'NUVRA_TABLE_DIR': 'missing'})
        saying = [i for i, snap in enumerate(r.snaps)
                  if 'Ο πίνακας δεν γράφτηκε: To Path δεν βρέθηκε' in snap['text'][-1]]
        self.assertEqual(len(saying), 1)
        self.assertIn('X(2) = 2', ''.join(r.screen(saying[0])))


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
        # a name that cannot be written fails as every save does
        nowhere = two_variables('p.dat', pairs, '', device='nodir/m.csv')
        self.assertEqual(nowhere.row(25).strip(), '>>> To Path δεν βρέθηκε <<<')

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
