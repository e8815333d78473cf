"""The dialogue that forgives, across the screens: no existing file is
replaced without a yes, an empty save name saves nothing and the typed
values are still used, and Esc leaves every entry loop for its submenu
(asking first when more than a handful of values would go)."""
import os
import unittest

from harness import run
from screen_rows import typed

BUILD = os.environ.get('NUVRA_BUILD') or os.path.join(os.path.dirname(__file__), '..', 'build')
TABRIX = os.path.abspath(os.path.join(BUILD, 'tabrix'))
OLD = b'old\r\n'
QUESTION = 'Το αρχείο {} υπάρχει. Αντικατάσταση; (Ν/ο)'
YES, NO = 'Ν', 'ο'

DOUBLING = b' 3 \r\n 1 \r\n 1  2 \r\n 2  4 \r\n 3  6 \r\n'
PAIRS = b'1,2\r\n2,3\r\n3,5\r\n4,4\r\n5,6\r\n'
LP_KEYS = '1{Enter}0{Enter}4{Enter}0{Enter}2{Enter}12{Enter}3{Enter}2{Enter}18{Enter}3{Enter}5{Enter}'
CPM_KEYS = '5{Enter}3{Enter}1{Enter}1{Enter}2{Enter}1{Enter}1{Enter}4{Enter}2{Enter}2{Enter}3{Enter}1{Enter}4{Enter}'


# Each saving screen: the keys from the main menu up to the save name (with
# the name and its Enter), the keys that finish the file after a yes, the
# files the screen reads, and whether the name is asked on TABRIX's sheet.
SAVES = {
    'one variable': (lambda n: '{Enter}{Enter}{Enter}1{Enter}2{Enter}{Enter}' + n + '{Enter}', '', {}, False),
    'two variables': (lambda n: '{Enter}{Down}{Enter}{Enter}1,2{Enter}3,5{Enter}{F10}' + n + '{Enter}', '', {}, False),
    'two-variable report': (lambda n: '{Enter}{Down}{Enter}d.dat{Enter}' + n + '{Enter}', '  ', {'d.dat': PAIRS},
                            False),
    'polynomial pairs': (lambda n: '{Enter}{End}{Up}{Enter}{Enter}3{Enter}2{Enter}1,1{Enter}2,4{Enter}3,9{Enter}' + n +
                         '{Enter}', '', {}, False),
    'polynomial report': (lambda n: '{Enter}{End}{Up}{Enter}{Enter}3{Enter}2{Enter}1,1{Enter}2,4{Enter}3,9{Enter}'
                          '{Enter} x{Enter}ν' + n + '{Enter}', '', {}, False),
    'observations': (lambda n: '{Enter}{Down}{Down}{Enter}' + typed('', 3, 1, n), typed(1, 2, 2, 4, 3, 6), {}, False),
    'multiple-regression report': (lambda n: '{Enter}{Down}{Down}{Enter}' + typed('o.dat', n), '',
                                   {'o.dat': DOUBLING}, False),
    'linear system': (lambda n: '{Down}{Enter}e{Enter}' + typed('', n), typed(2, 2, 3, 8, 1, -1, -1), {}, False),
    'linear program': (lambda n: '{Down}{Down}{Enter}g{Enter}2{Enter}3{Enter}1' + n + '{Enter}', LP_KEYS, {}, False),
    'network': (lambda n: '{Down}{Down}{Enter}x{Enter}' + n + '{Enter}', CPM_KEYS, {}, False),
    'TABRIX /S': (lambda n: '+1{Enter}/S' + n + '{Enter}', '', {}, True),
    'TABRIX /W': (lambda n: '+1{Enter}/W' + n + '{Enter}', '', {}, True),
    'TABRIX /X': (lambda n: '+1{Enter}/XA1:A1{Enter}' + n + '{Enter}', '', {}, True),
}


def start(keys, files, sheet):
    if sheet:
        return run(keys, exe=TABRIX, env={'LINES': '25', 'COLUMNS': '80'}, files=files)
    return run(keys, files=files)


def asked(r, name):
    """The snapshots that show the replace question for the name."""
    return [s for s in r.snaps if any(QUESTION.format(name) in row for row in s['text'])]


def submenu(r):
    """The mark of the submenu on the last screen ("-1-", "-2-", "-3-"), or ''."""
    return r.row(3)[38:41].strip('═ ')


class Overwrite(unittest.TestCase):
    def test_every_saving_screen_asks_before_it_replaces_a_file(self):
        for screen, (to_name, finish, files, sheet) in SAVES.items():
            with self.subTest(screen):
                fresh = start(to_name('f.out') + finish, files, sheet)
                self.assertEqual(asked(fresh, 'f.out'), [])  # a new name: no question
                written = fresh.files['f.out']
                self.assertNotEqual(written, b'')

                kept = start(to_name('f.out') + NO + '{Enter}', {**files, 'f.out': OLD}, sheet)
                self.assertEqual(kept.files['f.out'], OLD)
                self.assertNotEqual(asked(kept, 'f.out'), [])

                replaced = start(to_name('f.out') + YES + finish, {**files, 'f.out': OLD}, sheet)
                self.assertEqual(replaced.files['f.out'], written)

    def test_a_no_asks_the_name_again_for_another_file(self):
        r = run(SAVES['one variable'][0]('f.out') + NO + 'g.out{Enter}', files={'f.out': OLD})
        self.assertEqual((r.files['f.out'], r.files['g.out']), (OLD, b'1\r\n2\r\n'))
        rows = [row.rstrip() for row in r.screen(-2)]
        self.assertEqual(rows[14:16], ['> Ονομα Αρχειου Αποθηκευσης:f.out', '> Ονομα Αρχειου Αποθηκευσης:g.out'])
        # the default names are asked about too, and Esc is a no
        r = run('{Enter}{Down}{Enter}{Enter}1,2{Enter}{F10}{Enter}{Esc}{Enter}', files={'2VAR.DAT': OLD})
        self.assertEqual(r.files, {'2VAR.DAT': OLD})
        self.assertIn('> Συσκευή Εξόδου (ENTER=Οθόνη)? ', r.row(r.last['cursor'][0]))

    def test_the_question_stands_on_the_strip_and_other_keys_beep(self):
        r = run(SAVES['one variable'][0]('f.out') + 'x' + YES, files={'f.out': OLD})
        at = r.snaps.index(asked(r, 'f.out')[0])
        self.assertEqual(r.row(25, at).strip(), QUESTION.format('f.out'))
        self.assertEqual(r.attr(25, 20, at), 0xE0)
        self.assertEqual(r.snaps[at + 1]['beeps'], 1)
        self.assertEqual(r.files['f.out'], b'1\r\n2\r\n')

    def test_tabrix_saves_its_own_file_again_and_a_csv_name_as_csv(self):
        r = start('/Ls.tbx{Enter}+2{Enter}/S{Enter}', {'s.tbx': 'A1 1\r\n'}, True)
        self.assertEqual((r.files['s.tbx'], asked(r, 's.tbx')), (b'A1 2\r\n', []))
        r = start('+1{Enter}{Down}=A1*2{Enter}/Sv.csv{Enter}', {}, True)
        self.assertEqual(r.files, {'v.csv': b'1\r\n2\r\n'})
        self.assertTrue(r.row(2).startswith('Οι τιμές γράφτηκαν στο v.csv ως CSV'))


class EmptyName(unittest.TestCase):
    def test_no_name_after_a_no_saves_nothing_and_the_screen_goes_on(self):
        cases = {  # screen: a text the screen shows next
            'one variable': '* Πατήστε ενα πλήκτρο *',
            'two variables': '> Συσκευή Εξόδου (ENTER=Οθόνη)?',
            'polynomial pairs': 'Συντελεστές:',
        }
        for screen, shown in cases.items():
            with self.subTest(screen):
                r = run(SAVES[screen][0]('f.out') + NO + '{Enter}', files={'f.out': OLD})
                self.assertEqual(r.files, {'f.out': OLD})
                self.assertTrue(any(shown in row for s in r.snaps[-3:] for row in s['text']), screen)


class OfferedName(unittest.TestCase):
    def test_an_offered_name_is_replaced_by_typing_or_edited(self):
        pairs = '{Enter}{Down}{Enter}{Enter}1,2{Enter}3,5{Enter}{F10}'
        cases = {  # keys at the save prompt: the file written (None: nothing)
            '{Enter}': '2VAR.DAT',
            'x.dat{Enter}': 'x.dat',
            '{End}2{Enter}': '2VAR.DAT2',
            '{Right}{Bksp}{Bksp}{Bksp}{Bksp}{Enter}': '2VAR',
            '{Bksp}{Enter}': '2VAR.DA',
            '{Home}X{Enter}': '2VAR.DATX',
            '{Del}1{Enter}': '2VAR.DAT1',
            '{Esc}{Enter}': None,
        }
        for keys, name in cases.items():
            with self.subTest(keys):
                r = run(pairs + keys)
                self.assertEqual(list(r.files), [name] if name else [])
                if name:
                    self.assertEqual(r.files[name], b'1,2\r\n3,5\r\n')
        r = run(pairs + '{End}')
        row = r.last['cursor'][0]
        self.assertEqual({r.attr(row, c, -2) for c in range(29, 37)}, {0xE0})  # offered: reverse video
        self.assertEqual({r.attr(row, c) for c in range(29, 37)}, {0x07})  # being edited: as typed


class Escape(unittest.TestCase):
    def test_esc_on_an_empty_field_leaves_every_entry_loop_for_its_submenu(self):
        loops = {  # screen: keys into its entry loop, the submenu it returns to
            'data source': ('{Enter}{Enter}', '-1-'),
            'series': ('{Enter}{Enter}{Enter}1{Enter}', '-1-'),
            'pairs': ('{Enter}{Down}{Enter}{Enter}1,2{Enter}', '-1-'),
            'polynomial pairs': ('{Enter}{End}{Up}{Enter}{Enter}3{Enter}2{Enter}1,1{Enter}', '-1-'),
            'observations': ('{Enter}{Down}{Down}{Enter}' + typed('', 3, 1, 'o.dat', 1), '-1-'),
            'normal distribution': ('{Down}{Enter}{Enter}100{Enter}', '-2-'),
            'system coefficients': ('{Down}{Enter}e{Enter}' + typed('', 's.dat', 2, 2), '-2-'),
            'model coefficients': ('{Down}{Down}{Enter}g{Enter}2{Enter}3{Enter}1{Enter}1{Enter}', '-3-'),
            'network tasks': ('{Down}{Down}{Enter}x{Enter}n.dat{Enter}5{Enter}3{Enter}', '-3-'),
        }
        for screen, (keys, mark) in loops.items():
            with self.subTest(screen):
                r = run(keys + '{Esc}')
                self.assertEqual(submenu(r), mark)
                self.assertEqual(r.files, {})  # a file being written is given up

    def test_esc_clears_a_field_holding_text(self):
        r = run('{Enter}{Enter}{Enter}12{Esc}3{Enter}')
        self.assertEqual(r.row(12).rstrip(), ' 1 ? 3')
        self.assertEqual(r.row(13).rstrip(), ' 2 ?')

    def test_more_than_a_handful_of_values_ask_before_they_go(self):
        six = '{Enter}{Enter}{Enter}' + typed(1, 2, 3, 4, 5, 6)
        r = run(six + '{Esc}' + NO + '7{Enter}{Esc}')
        self.assertEqual(r.row(25, -5).strip(), 'Να χαθούν οι 6 τιμές που δώσατε; (Ν/ο)')
        self.assertEqual(r.row(18, -2).rstrip(), ' 7 ? 7')  # a no goes on with the entry
        self.assertEqual(r.row(25).strip(), 'Να χαθούν οι 7 τιμές που δώσατε; (Ν/ο)')
        self.assertEqual(submenu(run(six + '{Esc}' + YES)), '-1-')
        self.assertEqual(submenu(run('{Enter}{Enter}{Enter}' + typed(1, 2, 3, 4, 5) + '{Esc}')), '-1-')  # a handful
        # typed pairs that no file keeps are asked about at the output device as well; saved ones are not
        pairs = '{Enter}{Down}{Enter}{Enter}' + typed('1,1', '2,2', '3,3') + '{F10}'
        r = run(pairs + '{Esc}{Enter}{Esc}')
        self.assertEqual(r.row(25).strip(), 'Να χαθούν οι 6 τιμές που δώσατε; (Ν/ο)')
        r = run(pairs + '{Enter}{Esc}')
        self.assertEqual((submenu(r), list(r.files)), ('-1-', ['2VAR.DAT']))

    def test_the_strip_shows_the_esc_hint_while_a_line_is_typed(self):
        r = run('{Enter}{Enter}1')
        self.assertEqual(r.row(25).rstrip(), ' ' * 68 + ' Esc: πίσω')
        self.assertEqual(r.attr(25, 70), 0xE0)


class Slips(unittest.TestCase):
    def test_a_number_beyond_the_range_is_asked_again_and_the_values_before_it_stay(self):
        cases = {  # screen: keys into the entry with two values typed, the slip and the value meant
            'series': ('{Enter}{Enter}{Enter}' + typed(1, 2), '1E999', '3'),
            'pairs': ('{Enter}{Down}{Enter}{Enter}' + typed('1,2', '2,3'), '1D400,1', '3,5'),
        }
        for screen, (keys, slip, meant) in cases.items():
            with self.subTest(screen):
                r = run(keys + typed(slip, meant))
                rows = [row.rstrip() for row in r.screen()]
                at = rows.index(' 3 ? ' + slip)
                self.assertEqual(rows[at + 1:at + 4], ['Overflow', ' 3 ? ' + meant, ' 4 ?'])
                self.assertFalse(any('>>>' in s['text'][24] for s in r.snaps))  # not the failure path


class LongTables(unittest.TestCase):
    LP = b"MAX\r\n30\r\n1\r\n" + b"1 " * 30 + b"10\r\n" + b"1 " * 30 + b"\r\n"
    NET = b" 30 \r\n" + b"".join(b" 1  1  %d \r\n" % (k - 1) for k in range(2, 30)) + b" 0  1  29 \r\n"
    TABLES = {  # screen: keys to its key prompt, its files, a row that scrolled away
        'frequency table': ('{Enter}{Enter}d.dat{Enter} ', {'d.dat': ' '.join(map(str, range(1, 61)))},
                            '   1    1.00    1'),
        'linear-programming solution': ('{Down}{Down}{Enter}glp.dat{Enter}', {'lp.dat': LP}, 'X(1) ='),
        'critical-path table': ('{Down}{Down}{Enter}xn.dat{Enter} ', {'n.dat': NET}, ' 2             1 '),
    }

    def test_the_key_prompt_pages_back_through_what_scrolled_away(self):
        for screen, (keys, files, early) in self.TABLES.items():
            with self.subTest(screen):
                r = run(keys + '{PgUp}' * 3 + '{Down}{PgDn}' * 3 + '{Up}x', files=files)
                at = len(r.snaps) - 12  # the prompt, before the first of the 11 keys
                prompt = r.screen(at)
                self.assertFalse(any(early in row for row in prompt[:24]))
                top = r.screen(at + 3)  # three pages up: the table's beginning
                self.assertTrue(any(early in row for row in top[:24]), top)
                self.assertEqual(top[24], prompt[24])  # the prompt stays
                self.assertEqual(r.screen(at + 9), prompt)  # back down again
                self.assertNotEqual(r.screen(at + 10), prompt)  # one row up, then x goes on
                self.assertNotEqual(r.screen(), prompt)


class KeysPage(unittest.TestCase):
    def test_f1_shows_the_keys_of_the_screen_and_gives_it_back(self):
        pages = {  # keys to the screen, a line of its page
            'main menu': ('', 'Esc             πίσω· στο κύριο μενού: έξοδος'),
            'one variable': ('{Enter}{Enter}', 'κενό όνομα      καμία αποθήκευση· τα στατιστικά δίνονται'),
            'two variables': ('{Enter}{Down}{Enter}{Enter}', 'F10 ή .,.       τέλος των ζευγών'),
            'binomial': ('{Down}{Enter}{Down}{Down}{Enter}', 'λ, κ, p         τρεις τιμές με κόμμα· F10 (0,0,0): τέλος'),
            'network': ('{Down}{Down}{Enter}x', 'Κόμβος #        η διάρκεια και οι προηγούμενοι κόμβοι του'),
        }
        for screen, (keys, line) in pages.items():
            with self.subTest(screen):
                r = run(keys + '{F1}x')
                page = [row[4:76].strip('║ ') for row in r.screen(-2)]  # the box, columns 5 to 76
                self.assertIn(line, page)
                self.assertEqual(r.screen(), r.screen(-3))  # the key gives the screen back, and is used up
                self.assertEqual(r.last['cursor'], r.snaps[-3]['cursor'])


class FileNames(unittest.TestCase):
    def test_a_leading_tilde_is_the_home_folder(self):
        def home(d):
            os.mkdir(os.path.join(d, 'home'))
            with open(os.path.join(d, 'home', 'h.dat'), 'w') as f:
                f.write('4 6')
        r = run('{Enter}{Enter}~/h.dat{Enter}', prepare=home, env={'HOME': 'home'})
        self.assertIn('Πατήστε ενα πλήκτρο', r.row(25))
        self.assertIn(' 2 ', ''.join(r.screen()))  # two values read


if __name__ == '__main__':
    unittest.main()
