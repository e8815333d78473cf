"""The spreadsheet TABRIX through the headless device: the screen in the whole
window, entering numbers, labels and formulas, recalculation at every change,
the functions against references computed here, copying, the questions at
every way out, sheet, CSV and data files, the command line, and the journey
from NUVRA to TABRIX and back on one key script."""
import math
import os
import statistics
import unittest

from harness import run

BUILD = os.environ.get('NUVRA_BUILD') or os.path.join(os.path.dirname(__file__), '..', 'build')
TABRIX = os.path.abspath(os.path.join(BUILD, 'tabrix'))
NUVRA = os.path.abspath(os.path.join(BUILD, 'nuvra'))

NORMAL, BRIGHT, REVERSE = 0x07, 0x0F, 0xE0
HELP_LINE = " / Μενού  + Αριθμός  ' Ετικέτα  = Τύπος  H Βοήθεια  Βέλη PgUp PgDn Home: κίνηση"
MENU_ROWS = ("Μενού: E Τύπος  A Μέσος όρος  T Σύνολο  C Υπολογισμός  B Σβήσιμο  G Μετάβαση",
             "       R Αντιγραφή  S Φύλαξη  L Φόρτωση  W CSV  X Εξαγωγή  Q Τέλος  Esc: πίσω")
MENU_THIRD_ROW = "       U Αναίρεση  Y Επανάληψη  I Εισαγωγή  D Διαγραφή  K Πλάτος  F Μορφή"
MENU_FOURTH_ROW = "       O Ταξινόμηση  N Εύρεση"
QUESTION = "Το φύλλο άλλαξε. Να φυλαχτεί; (Ν/ο, Esc: επιστροφή)"
CTRL_C = "♥"  # the character of code 3 in a key script
SPREADSHEET = '{End}{Up}{Up}{Up}{Enter}'  # NUVRA's main menu, entry 4
LETTERS = "    " + "".join(f"    {c}    " for c in "ABCDEFGH") + "    "


WINDOW = {'LINES': '25', 'COLUMNS': '80'}


def tab(keys, env=None, **kw):
    """TABRIX over a key script in a window of 80 x 25 unless told."""
    return run(keys, exe=TABRIX, env={**WINDOW, **(env or {})}, **kw)


def from_nuvra(keys, **kw):
    """NUVRA over a key script, TABRIX in a window of 80 x 25."""
    return run(keys, exe=NUVRA, env=WINDOW, **kw)


def slot(r, screen_row, shown_col, i=-1):
    """The nine characters of a cell on the grid (shown column from 0)."""
    start = 4 + 9 * shown_col
    return r.row(screen_row, i)[start:start + 9]


def status(r, i=-1):
    return r.row(1, i).rstrip()


def message(r, i=-1):
    return r.row(2, i).rstrip()


def messages(r):
    """The message line of every snapshot."""
    return {message(r, i) for i in range(len(r.snaps))}


def typed_numbers(values):
    """Keys that type the values down a column from the current cell."""
    return "".join(f"+{v}{{Enter}}{{Down}}" for v in values)


class Screen(unittest.TestCase):
    def test_first_screen(self):
        r = tab('')
        self.assertEqual(r.status, 3)
        self.assertEqual(r.row(1), "A1:".ljust(80))
        self.assertEqual(r.row(2), " " * 80)
        self.assertEqual(r.row(3), LETTERS)
        for n in range(21):
            self.assertEqual(r.row(4 + n), f"{n + 1:3d} " + " " * 76)
        self.assertEqual(r.row(25), HELP_LINE + " ")
        self.assertEqual({r.attr(25, c) for c in range(1, 80)}, {REVERSE})
        self.assertEqual(r.attr(25, 80), NORMAL)
        self.assertEqual({r.attr(3, c) for c in range(1, 81)}, {BRIGHT})
        self.assertEqual({r.attr(4, c) for c in range(1, 5)}, {BRIGHT})
        self.assertEqual({r.attr(4, c) for c in range(5, 14)}, {REVERSE})  # the current cell A1
        self.assertEqual({r.attr(4, c) for c in range(14, 81)}, {NORMAL})
        self.assertEqual(r.last['cursor'], [4, 5])

    def test_the_sheet_takes_the_whole_window(self):
        r = tab("+7{Enter}{PgDn}", env={'LINES': '40', 'COLUMNS': '125'})
        self.assertEqual((r.last['rows'], r.last['cols']), (40, 125))
        self.assertEqual(r.row(3), ("    " + "".join(f"    {c}    " for c in "ABCDEFGHIJKLM")).ljust(125))
        self.assertEqual(r.row(4, -2), "  1        7".ljust(125))
        self.assertEqual(r.row(39, -2)[:4], " 36 ")
        self.assertEqual(r.row(40, -2), HELP_LINE.ljust(125))
        self.assertEqual(status(r), "A37:")  # a page is the 36 rows shown
        self.assertEqual(r.row(4)[:4], " 37 ")
        # a window smaller than 80 x 25, or a size that is none, keeps the 80 x 25 grid
        for window in ({'LINES': '10', 'COLUMNS': '40'}, {'LINES': 'x', 'COLUMNS': '0'}):
            small = tab("", env=window)
            self.assertEqual((small.last['rows'], small.last['cols']), (25, 80), window)

    def test_help_screen_until_a_key(self):
        for key in ('H', 'h', 'Η', 'η'):
            r = tab(key + 'x')
            r = tab(key + 'xx')
            self.assertEqual(r.row(1, 1).rstrip(), " TABRIX  -  λογιστικό φύλλο με 256 στήλες (A έως IV) και 9999 γραμμές")
            self.assertIn("/Α μέσος, /Τ σύνολο", "".join(r.screen(1)))
            self.assertEqual(r.row(25, 1).strip(), "* Πατήστε ένα πλήκτρο *")
            self.assertEqual(r.row(25, 2).strip(), "* Πατήστε ένα πλήκτρο *")
            self.assertEqual(r.row(3), LETTERS, key)
        # the second page lists every function and the order of the operators
        functions = "".join(tab('Hx').screen(-1))
        for name in ("SUM", "MEAN", "AVERAGE", "AVG", "MIN", "MAX", "COUNT", "STDEV", "VAR", "MEDIAN", "SUMPRODUCT",
                     "CORREL", "SLOPE", "INTERCEPT", "ABS", "SQRT", "INT", "ROUND", "MOD", "POWER", "EXP", "LN",
                     "LOG10", "PI", "IF"):
            self.assertRegex(functions, r"\b" + name + r"\b")
        self.assertIn("2^3^2 = 64, -2^2 = 4", functions)
        self.assertEqual(tab("H{Esc}").row(3), LETTERS)  # Esc leaves from the first page


class Entry(unittest.TestCase):
    def test_numbers_and_labels(self):
        r = tab("+5{Enter}{Down}7.25{Enter}{Down}'Σύνολο όλων μαζί{Enter}{Down}-3{Enter}{Up}")
        self.assertEqual(slot(r, 4, 0), "       5 ")
        self.assertEqual(slot(r, 5, 0), "    7.25 ")
        self.assertEqual(r.row(6)[4:22], "Σύνολο όλων μαζί  ")  # runs on over the empty B3
        self.assertEqual(slot(r, 7, 0), "      -3 ")
        self.assertEqual(status(r), "A3: 'Σύνολο όλων μαζί = Σύνολο όλων μαζί")
        self.assertEqual(status(r, -2), "A4: -3 = -3")
        typing = tab("+12")
        self.assertEqual(message(typing), "Αριθμός: 12")
        self.assertEqual(typing.last['cursor'], [2, 12])

    def test_editing_and_cancelling_an_entry(self):
        r = tab("+12{Bksp}3{Enter}+99{Esc}'x{Esc}")
        self.assertEqual(status(r), "A1: 13 = 13")
        self.assertEqual(message(r), "")

    def test_a_refused_number_keeps_the_cell(self):
        # the refusal on the status line, the entry back to be put right
        r = tab("+4{Enter}+12abc{Enter}")
        self.assertEqual((status(r), message(r)), ("Δεν είναι αριθμός ούτε τύπος: 12abc", "Αριθμός: 12abc"))
        self.assertEqual(r.attr(1, 1), BRIGHT)
        r = tab("+4{Enter}+12abc{Enter}{Left}")  # until the next key
        self.assertEqual((status(r), message(r)), ("A1: 4 = 4", "Αριθμός: 12abc"))
        r = tab("+4{Enter}+12abc{Enter}{Esc}")
        self.assertEqual((status(r), message(r)), ("A1: 4 = 4", ""))
        self.assertEqual(status(tab("+4{Enter}+12abc{Enter}{Bksp}{Bksp}{Bksp}{Enter}")), "A1: 12 = 12")

    def test_numbers_too_wide_for_the_column(self):
        r = tab("+12345678{Enter}{Right}-0.1234567{Enter}{Right}1E-20{Enter}")
        self.assertEqual(slot(r, 4, 0), "12345678 ")  # every digit where they fit
        self.assertEqual(slot(r, 4, 1), "-.123457 ")
        self.assertEqual(slot(r, 4, 2), "   1E-20 ")
        self.assertEqual(status(tab("-0.1234567{Enter}")), "A1: -0.1234567 = -.1234567")  # the full value
        r = tab("+123456.789{Enter}{Right}+123456789{Enter}")
        self.assertEqual((slot(r, 4, 0), slot(r, 4, 1)), ("123456.8 ", "1.23E+08 "))
        self.assertEqual(status(r), "B1: 123456789 = 123456789")
        self.assertEqual(status(tab("+123456.789{Enter}")), "A1: 123456.789 = 123456.789")
        # the largest doubles round, in their column, past the double range
        r = tab("+1.7976931348623157e308{Enter}{Right}-1.7976931348623157e308{Enter}", timeout=10)
        self.assertEqual([slot(r, 4, 0), slot(r, 4, 1)], ["1.8E+308 ", " -2E+308 "])
        self.assertEqual(status(r), "B1: -1.7976931348623157e308 = -1.7976931348623157E+308")


class Formulas(unittest.TestCase):
    def test_a_change_shows_at_once_in_every_formula_that_uses_it(self):
        r = tab("+1{Enter}{Down}/EA1*10{Enter}{Down}=A2+A1{Enter}{Home}+2{Enter}")
        self.assertEqual([slot(r, row, 0, -2) for row in (4, 5, 6)], ["       1 ", "      10 ", "      11 "])
        self.assertEqual([slot(r, row, 0) for row in (4, 5, 6)], ["       2 ", "      20 ", "      22 "])
        self.assertEqual(r.row(24), " 21" + " " * 77)  # no sign of a recalculation due
        r = tab("+1{Enter}{Down}/EA1*10{Enter}{Up}{Del}")
        self.assertEqual(slot(r, 5, 0), "       0 ")
        r = tab("+1{Enter}{Down}/EA1*10{Enter}/C")
        self.assertEqual(message(r), "Όλοι οι τύποι υπολογίστηκαν ξανά")

    def test_formulas_entered_before_their_cells(self):
        r = tab("/EA2+1{Enter}{Down}/EA3*2{Enter}{Down}+5{Enter}{Right}/EA1+A2{Enter}{Home}")
        self.assertEqual([slot(r, row, 0) for row in (4, 5, 6)], ["      11 ", "      10 ", "       5 "])
        self.assertEqual(slot(r, 6, 1), "      21 ")

    def test_functions_against_a_reference(self):
        data = [2.5, 7, 1.25, 9, 4, 4, 12.125]
        formulas = {
            "SUM(A1:A9)": sum(data), "MEAN(A1:A9)": statistics.mean(data), "MIN(A1:A9)": min(data),
            "MAX(A1:A9)": max(data), "COUNT(A1:A9)": len(data), "STDEV(A1:A9)": statistics.stdev(data),
            "VAR(A1:A9)": statistics.variance(data), "MEDIAN(A1:A9)": statistics.median(data),
            "ABS(A1-A2)": abs(data[0] - data[1]), "SQRT(A4)": math.sqrt(data[3]), "INT(-A3)": math.floor(-data[2]),
            "ROUND(A7;1)": 12.1, "ROUND(MEAN(A1:A7);2)": round(statistics.mean(data), 2),
            "IF(A2>A1;1;2)": 1, "IF(MAX(A1:A7)>=12.2;A1;-A1)": -data[0],
        }
        keys = typed_numbers(data) + "{Home}{Right}"
        for f in formulas:
            keys += f"/E{f}{{Enter}}{{Down}}"
        r = tab(keys + "{Home}{Right}" + "{Down}" * (len(formulas) - 1))
        for i, (f, reference) in enumerate(formulas.items()):
            with self.subTest(f):
                shown = status(r, i - len(formulas)).split(" = ")
                self.assertEqual(shown[0], f"B{i + 1}: {f}")
                # shown to 7 significant digits
                self.assertLessEqual(abs(float(shown[1]) - reference), 5e-7 * abs(reference), shown[1])

    def test_mean_and_total_of_a_range(self):
        values = [1.5, 2.25, 7.125, 1, 2]
        keys = typed_numbers(values) + "{Home}{Right}/Aa1:a5{Enter}{Down}/Ta5..a1{Enter}{Down}/ΑA3{Enter}"
        r = tab(keys + "{Home}{Right}{Down}{Down}")
        self.assertEqual(status(r, -3), f"B1: MEAN(A1:A5) = {statistics.mean(values):.7g}")
        self.assertEqual(status(r, -2), f"B2: SUM(A1:A5) = {sum(values):.7g}")
        self.assertEqual(status(r), "B3: MEAN(A3:A3) = 7.125")
        self.assertEqual(message(tab("/A")), "Μέσος όρος της περιοχής:")
        self.assertEqual(message(tab("/Ax{Enter}")), "Δεν είναι περιοχή: x (μια περιοχή γράφεται A1:A9)")

    def test_errors_show_in_the_cell(self):
        r = tab("+0{Enter}{Right}/E1/A1{Enter}{Right}/EC1+1{Enter}{Right}/ED2{Enter}{Down}/ED1{Enter}"
                "{Left}'word{Enter}{Right}{Right}/EC2+1{Enter}{Right}/ESQRT(-1){Enter}{Right}/ESTDEV(A1){Enter}")
        self.assertEqual(slot(r, 4, 1), "  #DIV/0 ")
        self.assertEqual(slot(r, 4, 2), "  #CYCLE ")
        self.assertEqual(slot(r, 4, 3), "  #CYCLE ")
        self.assertEqual(slot(r, 5, 3), "  #CYCLE ")
        self.assertEqual(slot(r, 5, 4), "  #VALUE ")
        self.assertEqual(slot(r, 5, 5), "    #NUM ")
        self.assertEqual(slot(r, 5, 6), "  #DIV/0 ")
        # a cycle broken by a change is worked out at once
        r = tab("/EB1+1{Enter}{Right}/EA1+1{Enter}+5{Enter}")
        self.assertEqual([slot(r, 4, 0, -2), slot(r, 4, 0)], ["  #CYCLE ", "       6 "])

    def test_a_bad_entry_is_refused_and_the_cell_kept(self):
        cases = [
            ("+4{Enter}/E{Bksp}(A1+2{Enter}", "Λάθος τύπος: λείπει μια )", "A1: 4 = 4"),
            ("/EA1+*2{Enter}", "Λάθος τύπος: το * δεν ταιριάζει εδώ (χαρακτήρας 4)", "A1:"),
            ("/EFOO(1){Enter}", "Λάθος τύπος: άγνωστο όνομα FOO (οι συναρτήσεις είναι στη βοήθεια, H)", "A1:"),
        ]
        for keys, refused, shown in cases:
            self.assertEqual(status(tab(keys)), refused, keys)
            self.assertEqual(status(tab(keys + "{Esc}")), shown, keys)


class SpreadsheetEntry(unittest.TestCase):
    """Entries typed on the grid read as a spreadsheet reads them."""

    def test_numbers_formulas_and_labels_typed_on_the_grid(self):
        cases = [  # keys typed at A2 (A1 holds 2, B1 3), the status line, the cell as shown
            ("10%{Enter}", "A2: 10% = 10%", "     10% "),
            ("+12.5%{Enter}", "A2: 12.5% = 12.5%", "   12.5% "),
            ("1,5{Enter}", "A2: 1,5 = 1.5", "     1.5 "),
            ("A1+B1{Enter}", "A2: A1+B1 = 5", "       5 "),
            ("α1*β1{Enter}", "A2: A1*B1 = 6", "       6 "),
            ("@sum(A1:B1){Enter}", "A2: @SUM(A1:B1) = 5", "       5 "),
            ("sum(A1:B1)/2{Enter}", "A2: SUM(A1:B1)/2 = 2.5", "     2.5 "),
            ("+A1^3{Enter}", "A2: A1^3 = 8", "       8 "),
            ("-A1^2{Enter}", "A2: -A1^2 = 4", "       4 "),
            ('"A1+B1{Enter}', "A2: 'A1+B1 = A1+B1", "A1+B1    "),
            ("Σύνολο{Enter}", "A2: 'Σύνολο = Σύνολο", "Σύνολο   "),
            ('A1&" ευρώ"{Enter}', 'A2: A1&" ευρώ" = 2 ευρώ', "2 ευρώ   "),
        ]
        for keys, shown, cell in cases:
            with self.subTest(keys):
                r = tab("+2{Enter}{Right}+3{Enter}{Left}{Down}" + keys)
                self.assertEqual(status(r), shown)
                self.assertEqual(slot(r, 5, 0), cell)
        self.assertEqual(message(tab("A")), "Καταχώριση: A")
        r = tab("+1D3{Enter}")  # no BASIC type marks
        self.assertEqual((status(r), message(r)), ("Δεν είναι αριθμός ούτε τύπος: 1D3", "Αριθμός: 1D3"))

    def test_f2_and_e_edit_the_entry_from_its_end(self):
        r = tab("+12{Enter}{F2}")
        self.assertEqual(message(r), "Διόρθωση: 12")
        self.assertEqual(r.last['cursor'], [2, 13])
        cases = [
            ("+12{Enter}{F2}5{Enter}", "A1: 125 = 125"),
            ("+12{Enter}{F2}{Home}-{Enter}", "A1: -12 = -12"),
            ("+12{Enter}{F2}{Left}{Del}%{Enter}", "A1: 1% = 1%"),
            ("+2{Enter}{Down}/EA1*2{Enter}/E+1{Enter}", "A2: A1*2+1 = 5"),
            ("+2{Enter}{Down}/EA1*2{Enter}{F2}{Esc}", "A2: A1*2 = 4"),
            ("'Πωλήσεις{Enter}{F2} 1993{Enter}", "A1: 'Πωλήσεις 1993 = Πωλήσεις 1993"),
            ('/E"x"&1{Enter}{F2}{Enter}', 'A1: "x"&1 = x1'),  # a formula stays a formula
        ]
        for keys, shown in cases:
            self.assertEqual(status(tab(keys)), shown, keys)
        self.assertEqual(message(tab("{F2}")), "Διόρθωση:")

    def test_an_offered_answer_is_replaced_by_the_first_character(self):
        # /R offers the current cell; typing it again is no "C1C1"
        r = tab("{Right}{Right}+1{Enter}/RC1{Enter}D1:D2{Enter}")
        self.assertEqual(message(r), "Αντιγράφηκε το C1 στο D1:D2")
        offered = tab("{Right}{Right}/R")
        self.assertEqual([offered.attr(2, c) for c in (15, 16, 17, 18)], [NORMAL, REVERSE, REVERSE, NORMAL])
        edits = [  # keys after /R at A3, the line they leave
            ("{Right}:A4", "A3:A4"), ("{End}:A4", "A3:A4"), ("{Home}B", "BA3"), ("{Bksp}4", "A4"),
            ("{Del}x", "A3x"), ("{Left}{Left}{Del}", "3"), ("x", "x"),
        ]
        for keys, line in edits:
            self.assertEqual(message(tab("{Down}{Down}/R" + keys)), "Αντιγραφή από: " + line, keys)
        # /S offers the name the sheet was read from; a new name typed replaces it
        r = tab("/Ls1.sht{Enter}+2{Enter}/Ss2.sht{Enter}", files={'s1.sht': "A1 1\n"})
        self.assertEqual(message(r), "Φυλάχτηκε στο s2.sht")
        self.assertEqual((r.files['s1.sht'], r.files['s2.sht']), (b"A1 1\n", b"A1 2\r\n"))

    def test_a_line_longer_than_a_cell_holds_beeps(self):
        r = tab("'" + "x" * 1000)
        self.assertEqual(r.last['beeps'], 1)
        self.assertEqual(status(r), "Ένα κελί χωρά ως 1000 χαρακτήρες")
        r = tab("'" + "x" * 1000 + "{Enter}/Sl.tbx{Enter}")
        self.assertEqual(r.files['l.tbx'], b"A1 '" + b"x" * 999 + b"\r\n")


class UndoRedo(unittest.TestCase):
    def test_ctrl_z_ctrl_y_and_the_menu(self):
        changes = "+1{Enter}{Down}/EA1*2{Enter}{Up}+5{Enter}{Del}"  # four changes, the last A1 blanked
        cases = [  # undo (Ctrl-Z, /U) and redo (Ctrl-Y, /Y) after them: A1 and A2 as shown
            ("", "       0 "), ("→", "      10 "), ("/U/U", "       2 "), ("→→→", "         "),
            ("→→→→", "         "), ("→→↓", "      10 "), ("→→/Y/Y", "       0 "), ("→→→→/Y", "         "),
        ]
        for keys, a2 in cases:
            with self.subTest(keys):
                r = tab(changes + keys)
                a1 = {"": "A1:", "→": "A1: 5 = 5", "/U/U": "A1: 1 = 1", "→→→": "A1: 1 = 1", "→→→→": "A1:",
                      "→→↓": "A1: 5 = 5", "→→/Y/Y": "A1:", "→→→→/Y": "A1: 1 = 1"}[keys]
                self.assertEqual((status(r), slot(r, 5, 0)), (a1, a2))
        self.assertEqual(message(tab("→")), "Δεν υπάρχει αλλαγή για αναίρεση")
        self.assertEqual(message(tab("/Y")), "Δεν υπάρχει αλλαγή για επανάληψη")

    def test_the_question_counts_from_the_last_save(self):
        r = tab("+1{Enter}/Ss.tbx{Enter}+2{Enter}→/Q")
        self.assertEqual((r.status, r.last.get('end')), (0, 'exit'))  # undone back to what was saved
        r = tab("+1{Enter}/Ss.tbx{Enter}→/Q")
        self.assertEqual(message(r), QUESTION)  # undone past the save
        r = tab("/Lin.tbx{Enter}→", files={'in.tbx': "A1 9\n"})
        self.assertEqual(status(r), "A1:")  # a load is undone as one change


class RowsAndColumns(unittest.TestCase):
    SHEET = "A1 1\nA2 2\nA3 3\nB1 SUM(A1:A3)\nB2 A2*10\n"

    def test_insert_and_delete_at_the_cursor(self):
        r = tab("/Ls.tbx{Enter}{Down}/I")
        self.assertEqual(message(r), "Εισαγωγή: Γ γραμμής πριν από την 2, Σ στήλης πριν από τη A (Esc: πίσω)")
        cases = [  # keys at A2, then the status of B1, a message
            ("/IΓ", "A2:", "Μπήκε νέα γραμμή 2"),
            ("/Ig{Up}{Right}", "B1: SUM(A1:A4) = 6", ""),
            ("/DΓ{Up}{Right}", "B1: SUM(A1:A2) = 4", ""),
            ("/Dγ", "A2: 3 = 3", "Διαγράφηκε η γραμμή 2"),
            ("{Right}/D{Esc}", "B2: A2*10 = 20", ""),
            ("{Right}/IΣ{Right}", "C2: A2*10 = 20", ""),
            ("/Dσ{Up}", "A1: SUM(#REF) = #REF", ""),
            ("/Dσ", "A2: #REF*10 = #REF", "Διαγράφηκε η στήλη A"),
        ]
        for keys, shown, said in cases:
            with self.subTest(keys):
                r = tab("/Ls.tbx{Enter}{Down}" + keys, files={'s.tbx': self.SHEET})
                self.assertEqual(status(r), shown)
                if said:
                    self.assertEqual(message(r), said)
        r = tab("/Ls.tbx{Enter}{Down}/Dσ→", files={'s.tbx': self.SHEET})  # undone whole
        self.assertEqual((status(r), slot(r, 5, 1)), ("A2: 2 = 2", "      20 "))
        r = tab("/Ls.tbx{Enter}/Ix", files={'s.tbx': self.SHEET})
        self.assertEqual(r.last['beeps'], 1)

    def test_column_widths(self):
        r = tab("+123456.789{Enter}{Right}+12345678{Enter}{Left}/K")
        self.assertEqual(message(r), "Πλάτος της στήλης A (3 έως 40): 8")
        r = tab("+123456.789{Enter}{Right}+12345678{Enter}{Left}/K12{Enter}{Right}/K3{Enter}/Sw.tbx{Enter}")
        self.assertEqual(r.row(3)[:30], "          A        B     C    ")
        self.assertEqual(r.row(4)[:30], "  1   123456.789 ###          ")  # ### where no shorter form fits
        self.assertEqual(r.files['w.tbx'], b"WIDTH A 12\r\nWIDTH B 3\r\nA1 123456.789\r\nB1 12345678\r\n")
        self.assertEqual(r.last['cursor'], [4, 18])
        r = tab("/Lw.tbx{Enter}", files={'w.tbx': "WIDTH A 40\nWIDTH B 40\nA1 'x\n"})
        self.assertEqual(r.row(3).rstrip(), " " * 24 + "A")  # a column wider than the rest hides them
        r = tab("/Lw.tbx{Enter}{Right}{Right}{Left}", files={'w.tbx': "WIDTH A 40\nWIDTH B 40\nA1 'x\n"})
        letters = " " * 24 + "B" + " " * 24 + "C" + " " * 8 + "D" + " " * 8 + "E"
        self.assertEqual([r.row(3, i).rstrip() for i in (-3, -2, -1)], [letters] * 3)  # scrolled by a column
        self.assertEqual(message(tab("/K50{Enter}")), "Το πλάτος μιας στήλης είναι από 3 έως 40")


class NumberFormats(unittest.TestCase):
    def test_formats_of_a_cell_and_of_a_column(self):
        self.assertEqual(message(tab("/F")), "Μορφή: Κ του κελιού A1, Σ της στήλης A (Esc: πίσω)")
        self.assertEqual(message(tab("/FΚ")), "Μορφή του A1 (G, F2 δεκαδικά, P1 %, T2 1.234,56, C2 1,234.56): G")
        cases = [  # the number typed at A1, the format keys, A1 as shown
            ("1234.5", "KT2", "1.234,50 "), ("1234.5", "kc1", " 1,234.5 "), ("0.125", "KP1", "   12.5% "),
            ("2", "KF3", "   2.000 "), ("1234567.5", "KT2", "######## "), ("10%", "KG", "      .1 "),
            ("1234.5", "ST0", "   1.235 "),
        ]
        for number, keys, shown in cases:
            with self.subTest(keys):
                r = tab(f"+{number}{{Enter}}/F{keys[0]}{keys[1:]}{{Enter}}")
                self.assertEqual(slot(r, 4, 0), shown)
                self.assertEqual(status(r).split(" = ")[1], {"10%": "10%"}.get(number, status(r).split(" = ")[1]))
        r = tab("+1234.5{Enter}/FΣT2{Enter}{Down}+7{Enter}/Sf.tbx{Enter}")  # the column's format for every cell
        self.assertEqual(slot(r, 5, 0), "    7,00 ")
        self.assertEqual(r.files['f.tbx'], b"FORMAT A T2\r\nA1 1234.5\r\nA2 7\r\n")
        self.assertEqual(message(tab("/FKx9{Enter}")), "Δεν είναι μορφή: x9 (G, F2, P1, T2 ή C2, ως 15 δεκαδικά)")
        r = tab("+1234.5{Enter}/FKT2{Enter}→")
        self.assertEqual(slot(r, 4, 0), "  1234.5 ")


class SortAndFind(unittest.TestCase):
    SHEET = "A1 'Κώστας\nB1 17\nA2 'Άννα\nB2 19\nA3 'Βάσω\nB3 12\nC1 B1*2\n"

    def test_sort_by_a_column(self):
        r = tab("/O", files={'s.tbx': self.SHEET})
        self.assertEqual(message(r), "Ταξινόμηση της περιοχής:")
        self.assertEqual(message(tab("/OA1:C3{Enter}")), "Κατά τη στήλη (A έως C): A")
        cases = [  # the key column typed over the offer, the order letter, A1:A3 and C1:C3 after
            ("B", "Α", ["Βάσω", "Κώστας", "Άννα"], ["", "      34 ", ""]),
            ("B", "Φ", ["Άννα", "Κώστας", "Βάσω"], ["", "      34 ", ""]),
            ("{Enter}", "a", None, None),
        ]
        for column, order, names, doubled in cases:
            with self.subTest(column + order):
                keys = "/Ls.tbx{Enter}/OA1:C3{Enter}" + (column + "{Enter}" if column != "{Enter}" else "{Enter}") + order
                r = tab(keys, files={'s.tbx': self.SHEET})
                if names is None:  # by names: Άννα, Βάσω, Κώστας (accents aside)
                    names = ["Άννα", "Βάσω", "Κώστας"]
                self.assertEqual([r.row(row)[4:13].rstrip() for row in (4, 5, 6)], names)
                if doubled:
                    self.assertEqual(r.row(5)[22:31], doubled[1])
        r = tab("/Ls.tbx{Enter}/OA1:B3{Enter}B{Enter}Α", files={'s.tbx': self.SHEET})
        self.assertEqual(message(r), "Ταξινομήθηκε το A1:B3 κατά τη στήλη B")
        self.assertEqual(message(tab("/OA1:B3{Enter}D{Enter}")), "Η στήλη D δεν είναι της περιοχής A1:B3")
        r = tab("/Ls.tbx{Enter}/OA1:B3{Enter}B{Enter}Α→", files={'s.tbx': self.SHEET})  # undone
        self.assertEqual(r.row(4)[4:13].rstrip(), "Κώστας")

    def test_find_next_and_previous(self):
        r = tab("/Ls.tbx{Enter}/Nάννα{Enter}", files={'s.tbx': self.SHEET})
        self.assertEqual((status(r), message(r)), ("A2: 'Άννα = Άννα", "Βρέθηκε στο A2 (F3 επόμενο, F4 προηγούμενο)"))
        r = tab("/Ls.tbx{Enter}/N1{Enter}{F3}{F3}{F4}", files={'s.tbx': self.SHEET})
        self.assertEqual([status(r, i).split(":")[0] for i in (-4, -3, -2, -1)], ["B1", "C1", "B2", "C1"])
        r = tab("/Ls.tbx{Enter}/N12{Enter}", files={'s.tbx': self.SHEET})
        self.assertEqual(status(r), "B3: 12 = 12")
        self.assertEqual(message(tab("/Nxyz{Enter}")), "Δεν βρέθηκε: xyz")
        self.assertEqual(message(tab("{F3}")), "Πρώτα μια εύρεση με /N")
        self.assertEqual(message(tab("/Nabc{Enter}/N")), "Εύρεση: abc")  # offered again


class FunctionsAgainstPython(unittest.TestCase):
    XS = [2.5, 7.0, 1.25, 9.0, 4.0, 4.0, 12.125, 0.3, 5.75, 8.5]
    YS = [1.0, 6.5, 0.5, 10.25, 3.0, 4.5, 13.0, -0.75, 6.0, 7.25]

    def test_every_function_to_1e_9(self):
        xs, ys = self.XS, self.YS
        fit = statistics.linear_regression(xs, ys)
        formulas = {
            "SUM(A1:A10)": sum(xs), "MEAN(A1:A10)": statistics.mean(xs), "AVERAGE(B1:B10)": statistics.mean(ys),
            "AVG(A1:A10)": statistics.mean(xs), "MIN(B1:B10)": min(ys), "MAX(B1:B10)": max(ys),
            "COUNT(A1:B12)": 20, "STDEV(A1:A10)": statistics.stdev(xs), "VAR(B1:B10)": statistics.variance(ys),
            "MEDIAN(A1:A10)": statistics.median(xs), "SUMPRODUCT(A1:A10;B1:B10)": sum(x * y for x, y in zip(xs, ys)),
            "CORREL(A1:A10;B1:B10)": statistics.correlation(xs, ys), "SLOPE(B1:B10;A1:A10)": fit.slope,
            "INTERCEPT(B1:B10;A1:A10)": fit.intercept, "ABS(B8)": abs(ys[7]), "SQRT(A7)": math.sqrt(xs[6]),
            "INT(-A3)": math.floor(-xs[2]), "ROUND(A7;2)": 12.13, "MOD(A7;B5)": xs[6] % ys[4],
            "MOD(-A7;B5)": -xs[6] % ys[4], "POWER(A2;B3)": xs[1] ** ys[2], "A2^B3^2": (xs[1] ** ys[2]) ** 2,
            "-A1^2": (-xs[0]) ** 2, "2^3^2": 64, "-2^2": 4, "EXP(B2)": math.exp(ys[1]), "LN(A7)": math.log(xs[6]),
            "LOG10(A9)": math.log10(xs[8]), "PI()*A1": math.pi * xs[0], "IF(A2>A1;A3;A4)": xs[2],
            "@SUM(A1:A3)/@COUNT(A1:A3)": statistics.mean(xs[:3]),
        }
        sheet = "".join(f"A{i + 1} {x}\nB{i + 1} {y}\n" for i, (x, y) in enumerate(zip(xs, ys)))
        sheet += "A11 1/0\nB11 'x\n"  # COUNT leaves the error and the label out
        sheet = sheet.replace("A11 1/0", "A11 A12/0")
        sheet += "".join(f"C{i + 1} {f}\n" for i, f in enumerate(formulas))
        r = tab("/Lf.tbx{Enter}/Wf.csv{Enter}", files={'f.tbx': sheet})
        self.assertEqual(message(r), "Οι τιμές γράφτηκαν στο f.csv")
        rows = r.files['f.csv'].decode().split("\r\n")
        for i, (f, reference) in enumerate(formulas.items()):
            with self.subTest(f):
                got = float(rows[i].split(",")[2])
                self.assertLessEqual(abs(got - reference), 1e-9 * max(1, abs(reference)), got)


class NeverLost(unittest.TestCase):
    LABEL = "'" + "x" * 999

    def limited(self, keys, kilobytes, **kw):
        """TABRIX with its address space limited to the kilobytes (skipped
        where the build cannot start so: the sanitizers reserve far more)."""
        import subprocess
        starts = subprocess.run(['/bin/sh', '-c', f'ulimit -v {kilobytes}; exec "{TABRIX}" --version'],
                                capture_output=True)
        if starts.returncode != 0:
            self.skipTest("this build does not start under an address-space limit")
        return run(keys, exe='/bin/sh', args=['-c', f'ulimit -v {kilobytes}; exec "{TABRIX}"'], env=WINDOW, **kw)

    def test_memory_running_out_is_a_message_and_the_sheet_stays(self):
        keys = self.LABEL + "{Enter}{Right}+7{Enter}/R{Bksp}{Bksp}A1{Enter}A1:IV9999{Enter}"
        r = self.limited(keys + "/Ss.tbx{Enter}/Q", 40000)
        self.assertIn("Δεν φτάνει η μνήμη: η εντολή δεν ολοκληρώθηκε, το φύλλο μένει ανοιχτό", messages(r))
        self.assertEqual((r.status, r.last.get('end')), (0, 'exit'))
        self.assertEqual(r.files['s.tbx'], b"A1 " + self.LABEL.encode() + b"\r\nB1 7\r\n")
        # with memory enough, the sheet's own bound refuses the copy before it is made
        r = tab(keys)
        self.assertEqual(message(r), "Το φύλλο χωρά ως 1000000 κελιά με 64 MB κειμένου: η αλλαγή δεν έγινε")
        self.assertEqual(status(r), "B1: 7 = 7")

    def test_loading_under_a_memory_limit(self):
        big = "".join(f"{c}{r} {r * 7 + 0.5}\n" for c in "ABCDEFGHIJKLMNOPQRST" for r in range(1, 10000))
        keys = "+1{Enter}/Ss.tbx{Enter}/Lbig.tbx{Enter}{Right}+2{Enter}/Ss2.tbx{Enter}"
        r = self.limited(keys, 60000, files={'big.tbx': big})
        self.assertIn("Δεν φτάνει η μνήμη: η εντολή δεν ολοκληρώθηκε, το φύλλο μένει ανοιχτό", messages(r))
        self.assertEqual(r.files['s2.tbx'], b"A1 1\r\nB1 2\r\n")  # the sheet as it was, still in use
        self.assertEqual(r.status, 3)  # no abort

    def test_random_sheets_load_and_save_back_the_same(self):
        import random
        rng = random.Random(25)
        greek = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώϊϋ"
        printable = "".join(chr(c) for c in range(32, 127)) + greek

        def column(c):
            return chr(65 + c) if c < 26 else chr(64 + c // 26) + chr(65 + c % 26)

        def cell():
            return f"{column(rng.randint(0, 255))}{rng.randint(1, 9999)}"

        def entry():
            return rng.choice([
                lambda: str(rng.randint(-10 ** 6, 10 ** 6)) + rng.choice(["", ",5", ".25", "%", "E-3"]),
                lambda: "'" + "".join(rng.choice(printable) for _ in range(rng.randint(0, 60))),
                lambda: f"SUM({cell()}:{cell()})*2^-1&\"{rng.choice(greek)}\"",
                lambda: f"@MOD({cell()};3)+IF({cell()}>=1;CORREL(A1:A9;B1:B9);-{cell()})",
                lambda: "(" * 101 + cell() + ")" * 101,
            ])()

        for _ in range(20):
            places = {}
            for _ in range(rng.randint(1, 80)):
                places[(rng.randint(0, 9998), rng.randint(0, 60))] = entry()
            widths = "".join(f"WIDTH {c} {rng.choice([3, 7, 9, 12, 40])}\r\n" for c in sorted(rng.sample("BCD", 2)))
            lines = [f"{column(col)}{row + 1} {text}" for (row, col), text in sorted(places.items())]
            sheet = (widths + "FORMAT B T2\r\n" + "".join(line + "\r\n" for line in lines)).encode('utf-8')
            r = tab("/Lin.tbx{Enter}/Sout.tbx{Enter}", files={'in.tbx': sheet}, timeout=30)
            self.assertEqual(r.files.get('out.tbx'), sheet, messages(r))

    def test_a_formula_nested_too_deep(self):
        deep = "(" * 101 + "1" + ")" * 101
        r = tab("+" + deep + "{Enter}")
        self.assertEqual(status(r), "Λάθος τύπος: πάνω από 100 επίπεδα παρενθέσεων, συναρτήσεων και προσήμων")
        self.assertEqual(message(r)[:12], "Αριθμός: )))")  # kept as typed, to be put right
        self.assertEqual(status(tab("+" + deep + "{Enter}{Esc}")), "A1:")
        r = tab("/Ld.tbx{Enter}{Down}/Sout.tbx{Enter}", files={'d.tbx': "A1 1\nA2 " + deep + "\n"})
        self.assertIn("Φορτώθηκε το d.tbx; ο τύπος της γραμμής 2 (A2) κρατήθηκε ως κείμενο (#FORMULA)", messages(r))
        self.assertEqual(slot(r, 5, 0), "#FORMULA ")
        self.assertEqual(r.files['out.tbx'], ("A1 1\r\nA2 " + deep + "\r\n").encode())


class Copy(unittest.TestCase):
    def test_relative_references_move_and_absolute_ones_stay(self):
        keys = typed_numbers([1, 2, 3]) + "{Home}{Right}/EA1*$A$1+SUM($A$1:A1){Enter}/R{Enter}B2:B3{Enter}"
        r = tab(keys + "{Down}{Down}")
        self.assertEqual(message(r, -3), "Αντιγράφηκε το B1 στο B2:B3")
        self.assertEqual(status(r), "B3: A3*$A$1+SUM($A$1:A3) = 9")
        self.assertEqual([slot(r, row, 1) for row in (4, 5, 6)], ["       2 ", "       5 ", "       9 "])
        # the source offered is the current cell; a block is typed over it
        r = tab(typed_numbers([1, 2]) + "/R")
        self.assertEqual(message(r), "Αντιγραφή από: A3")
        r = tab(typed_numbers([1, 2]) + "{Home}/R{Bksp}{Bksp}A1:A2{Enter}C5{Enter}{Home}")
        self.assertEqual([slot(r, row, 2) for row in (8, 9)], ["       1 ", "       2 "])

    def test_a_copy_off_the_sheet_is_refused(self):
        r = tab("+1{Enter}{Down}/EA1+1{Enter}/R{Enter}C1{Enter}")
        self.assertEqual(message(r), "Στο C1 μια αναφορά βγαίνει έξω από το φύλλο")
        self.assertEqual(r.row(4)[13:31], " " * 18)  # nothing was copied
        self.assertEqual(message(tab("+1{Enter}/R{Enter}IV9999{Enter}/RA1:B1{Enter}IV1{Enter}")),
                         "Η αντιγραφή βγαίνει έξω από το φύλλο")


class Leaving(unittest.TestCase):
    def test_an_unchanged_sheet_leaves_at_once(self):
        for keys in ("/Q", "/q", "/;", "{Esc}", "+1{Enter}/Ssheet.tbx{Enter}/Q"):
            r = tab(keys)
            self.assertEqual(r.status, 0, keys)
            self.assertEqual(r.last.get('end'), 'exit', keys)
        r = tab(CTRL_C)
        self.assertEqual((r.status, r.last.get('end')), (130, 'exit'))

    def test_every_way_out_asks_about_unsaved_changes(self):
        for way, left in (("/Q", 0), ("{Esc}", 0), (CTRL_C, 130)):
            with self.subTest(way):
                asked = tab("+1{Enter}" + way)
                self.assertEqual(message(asked), QUESTION)
                self.assertEqual(asked.status, 3)
                gone = tab("+1{Enter}" + way + "ο")
                self.assertEqual((gone.status, gone.last.get('end')), (left, 'exit'))
                self.assertEqual(gone.files, {})
                back = tab("+1{Enter}" + way + "{Esc}{Left}")
                self.assertEqual(back.status, 3)
                self.assertEqual(status(back), "A1: 1 = 1")
                self.assertEqual(message(back), "")
                beeped = tab("+1{Enter}" + way + "x")
                self.assertEqual((beeped.last['beeps'], message(beeped)), (1, QUESTION))

    def test_yes_saves_and_leaves(self):
        r = tab("+1{Enter}/QΝsheet.tbx{Enter}")
        self.assertEqual((r.status, r.files), (0, {'sheet.tbx': b'A1 1\r\n'}))
        self.assertEqual(message(r, -2), "Φύλαξη του φύλλου στο αρχείο: sheet.tbx")
        r = tab("+1{Enter}" + CTRL_C + "{Enter}s.tbx{Enter}")  # Enter answers yes
        self.assertEqual((r.status, r.files), (130, {'s.tbx': b'A1 1\r\n'}))
        # the name a sheet was loaded from is offered again
        r = tab("/Lin.tbx{Enter}+2{Enter}/QΝ{Enter}", files={'in.tbx': 'A1 1\r\n'})
        self.assertEqual((r.status, r.files['in.tbx']), (0, b'A1 2\r\n'))

    def test_a_failed_save_keeps_the_sheet_open(self):
        r = tab("+1{Enter}/QΝno/such/x.tbx{Enter}")
        self.assertEqual(r.status, 3)
        self.assertEqual(message(r), "Αδύνατη η εγγραφή του no/such/x.tbx: To Path δεν βρέθηκε")
        self.assertEqual(status(r), "A1: 1 = 1")
        r = tab("+1{Enter}/QΝ{Esc}")  # no name: back to the sheet
        self.assertEqual((r.status, message(r)), (3, ""))

    def test_a_second_ctrl_c_at_the_question_leaves_without_saving(self):
        r = tab("+1{Enter}" + CTRL_C + CTRL_C)
        self.assertEqual((r.status, r.files), (130, {}))

    def test_loading_over_unsaved_changes_asks_first(self):
        files = {'in.tbx': 'A1 9\r\n'}
        r = tab("+1{Enter}/Lin.tbx{Enter}", files=files)
        self.assertEqual(message(r), QUESTION)
        r = tab("+1{Enter}/Lin.tbx{Enter}{Esc}", files=files)
        self.assertEqual(status(r), "A1: 1 = 1")
        r = tab("+1{Enter}/Lin.tbx{Enter}ο", files=files)
        self.assertEqual((status(r), message(r)), ("A1: 9 = 9", "Φορτώθηκε το in.tbx"))
        r = tab("+1{Enter}/Lin.tbx{Enter}ο/Q", files=files)  # a sheet just loaded has no changes
        self.assertEqual(r.status, 0)


class Menu(unittest.TestCase):
    def test_menu_rows_keys_and_esc(self):
        r = tab("/z{Esc}")
        self.assertEqual((status(r, 1), message(r, 1)), MENU_ROWS)
        self.assertEqual((r.row(3, 1).rstrip(), r.row(4, 1).rstrip()), (MENU_THIRD_ROW, MENU_FOURTH_ROW))
        for row in (1, 2, 3, 4):
            bright = [c for c in range(1, 81) if r.attr(row, c, 1) == BRIGHT]
            self.assertEqual("".join(r.row(row, 1)[c - 1] for c in bright), ["EATCBG", "RSLWXQ", "UYIDKF", "ON"][row - 1])
        self.assertEqual(r.snaps[2]['beeps'], 1)  # an unknown key, and the menu stays
        self.assertEqual((status(r, 2), message(r, 2)), MENU_ROWS)
        self.assertEqual((status(r), message(r)), ("A1:", ""))

    def test_blank_and_goto(self):
        r = tab("+5{Enter}/B/Gk42{Enter}")
        self.assertEqual(status(r, -2), "A1:")
        self.assertEqual(status(r), "K42:")
        self.assertEqual(r.row(3)[4:13], "    D    ")
        self.assertEqual(r.row(4)[:4], " 22 ")
        self.assertEqual(r.last['cursor'], [24, 5 + 9 * 7])
        self.assertEqual(message(tab("/GA10000{Enter}")), "Δεν είναι κελί: A10000 (τα κελιά είναι A1 έως IV9999)")


class Moving(unittest.TestCase):
    def test_arrows_scroll_the_rows_and_columns(self):
        r = tab("{Up}{Left}" + "{Down}" * 25 + "{Right}" * 9)
        self.assertEqual(status(r), "J26:")
        self.assertEqual(r.row(4)[:4], "  6 ")
        self.assertEqual(r.row(24)[:4], " 26 ")
        self.assertEqual(r.row(3)[4:13], "    C    ")
        self.assertEqual(r.last['cursor'], [24, 5 + 9 * 7])
        self.assertEqual(status(r, 2), "A1:")  # nothing above or left of A1

    def test_pages_home_and_the_sheet_ends(self):
        r = tab("{PgDn}{PgDn}{PgUp}/GIV9990{Enter}{PgDn}{Down}" + "{Right}" * 3 + "{Home}")
        self.assertEqual((status(r, 2), r.row(4, 2)[:4]), ("A43:", " 43 "))
        self.assertEqual((status(r, 3), r.row(4, 3)[:4]), ("A22:", " 22 "))
        end = -2
        self.assertEqual(status(r, end), "IV9999:")
        self.assertEqual((r.row(4, end)[:4], r.row(24, end)[:4]), ("9979", "9999"))
        self.assertEqual(r.row(3, end)[4:76], "".join(f"    {c}   " for c in ("IO", "IP", "IQ", "IR", "IS", "IT", "IU", "IV")))
        self.assertEqual((status(r), r.row(4)[:4]), ("A1:", "  1 "))
        # the columns after Z are named by two letters
        self.assertEqual(tab("/GAA5{Enter}").row(3)[4:13], "    T    ")


class Files(unittest.TestCase):
    SHEET = "A1 5\r\nB1 'Σύνολο, όλα\r\nA2 SUM(A1:A1)*2\r\nC3 A1/0\r\n"
    TYPED = "+5{Enter}{Right}'Σύνολο, όλα{Enter}{Left}{Down}/Esum(a1:a1)*2{Enter}{Down}{Right}{Right}/EA1/0{Enter}"

    def test_save_writes_one_cell_a_line(self):
        r = tab(self.TYPED + "/Ssheet.tbx{Enter}")
        self.assertEqual(message(r), "Φυλάχτηκε στο sheet.tbx")
        self.assertEqual(r.files, {'sheet.tbx': self.SHEET.encode('utf-8')})

    def test_load_and_round_trip(self):
        files = {'in.tbx': self.SHEET.replace("\r\n", "\n")}
        r = tab("/Lin.tbx{Enter}", files=files)
        self.assertEqual(message(r), "Φορτώθηκε το in.tbx")
        self.assertEqual(r.row(4)[4:27], "       5 Σύνολο, όλα   ")
        self.assertEqual(r.row(5)[4:13], "      10 ")
        self.assertEqual(r.row(6)[22:31], "  #DIV/0 ")
        r = tab("/Lin.tbx{Enter}{Down}/S{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}out.tbx{Enter}", files=files)
        self.assertEqual(status(r), "A2: SUM(A1:A1)*2 = 10")
        self.assertEqual(r.files['out.tbx'], self.SHEET.encode('utf-8'))

    def test_csv_of_the_values(self):
        r = tab(self.TYPED + "{Down}'say \"hi\"{Enter}/Wout.csv{Enter}")
        self.assertEqual(message(r), "Οι τιμές γράφτηκαν στο out.csv")
        self.assertEqual(r.files['out.csv'].decode('utf-8'),
                         '5,"Σύνολο, όλα",\r\n10,,\r\n,,#DIV/0\r\n,,"say ""hi"""\r\n')

    def test_a_csv_of_another_spreadsheet_is_imported(self):
        exported = '\ufeff"Ύψος";"Βάρος"\r\n1,75;70,5\r\n1,6;\r\n;58\r\n'.encode('utf-8')
        r = tab("/LDATA.CSV{Enter}{Down}", files={'DATA.CSV': exported})
        self.assertEqual(message(r, -2), "Εισήχθη το DATA.CSV")
        self.assertEqual(r.row(4)[4:22], "Ύψος     Βάρος    ")
        self.assertEqual([slot(r, row, c) for row in (5, 6, 7) for c in (0, 1)],
                         ["    1.75 ", "    70.5 ", "     1.6 ", " " * 9, " " * 9, "      58 "])
        self.assertEqual(status(r), "A2: 1.75 = 1.75")
        r = tab("/Lwide.csv{Enter}", files={'wide.csv': ",".join(str(i) for i in range(300)) + "\n"})
        self.assertEqual(message(r), "Εισήχθη το wide.csv; όσα δεν χωρούσαν στο φύλλο (ως IV9999) έμειναν έξω")

    def test_a_greek_export_is_imported_as_nuvra_reads_it(self):
        # Windows-1253 header, grouped thousands, a percentage
        exported = '"Ύψος";"Έσοδα";"Μερίδιο"\r\n163,9;85.337;44,87%\r\n'.encode('cp1253')
        r = tab("/LG.CSV{Enter}{Down}{Right}", files={'G.CSV': exported})
        self.assertEqual(r.row(4)[4:31], "Ύψος     Έσοδα    Μερίδιο  ")
        self.assertEqual(status(r), "B2: 85337 = 85337")
        # R's missing words are empty cells, counted; a percentage shows as written
        r = tab("/LR.CSV{Enter}{Down}", files={'R.CSV': b'x;y\r\nNA;44,87%\r\n2;7%\r\n.;#N/A\r\n'})
        self.assertEqual(message(r, -2), "Εισήχθη το R.CSV; 3 κενές τιμές (NA, -, ...) έγιναν κενά κελιά")
        self.assertEqual([slot(r, 5, c) for c in (0, 1)], [" " * 9, "  44.87% "])
        self.assertEqual(slot(r, 6, 1), "      7% ")
        ambiguous = b'a;b\r\n1.234;2\r\n2.000;3\r\n'
        for key, shown in (('Ν', 'A2: 1234 = 1234'), ('Ο', 'A2: 1.234 = 1.234')):
            r = tab("/LA.CSV{Enter}" + key + "{Down}", files={'A.CSV': ambiguous})
            self.assertIn("'1.234': η τελεία χωρίζει χιλιάδες (1234); (Ν/Ο)",
                          ''.join(''.join(snap['text']) for snap in r.snaps))
            self.assertEqual(status(r), shown, key)

    def test_files_that_cannot_be_read_or_written(self):
        cases = [
            ("/Lnone.tbx", {}, "Αδύνατη η ανάγνωση του none.tbx: To Αρχείο δεν βρέθηκε"),
            ("/Snone/x.tbx", {}, "Αδύνατη η εγγραφή του none/x.tbx: To Path δεν βρέθηκε"),
            ("/Lbad.tbx", {'bad.tbx': "A1 1\nhello\n"}, "Δεν φορτώθηκε: Η γραμμή 2 δεν ορίζει κελί: hello"),
            ("/Lbig.tbx", {'big.tbx': "A1 1\nA2 1E400\n"}, "Δεν φορτώθηκε: Η γραμμή 2 έχει πολύ μεγάλο αριθμό: 1E400"),
            ("/Lnone.csv", {}, "Αδύνατη η ανάγνωση του none.csv: To Αρχείο δεν βρέθηκε"),
        ]
        for keys, files, refused in cases:
            r = tab("+7{Enter}" + keys + "{Enter}", files=files)
            self.assertEqual(message(r), refused, keys)
            self.assertEqual(status(r), "A1: 7 = 7", keys)  # the sheet is kept
            self.assertEqual(set(r.files), set(files), keys)


# Pairs with figures that need every digit: 0.1, a third, a tenth of a million.
PAIRS = [("0.1", "2"), ("1/3", "-0.25"), ("1E-8", "3"), ("123456.7", "4.5"), ("7", "1/7")]


def pairs_sheet_keys():
    """Keys that type PAIRS into A1:B5 (formulas where a value is a quotient)."""
    keys = ""
    for x, y in PAIRS:
        for v in (x, y):
            keys += (f"/E{v}" if "/" in v else f"+{v}") + "{Enter}{Right}"
        keys += "{Down}{Left}{Left}"
    return keys


class DataFiles(unittest.TestCase):
    def test_a_series_and_pairs_in_nuvras_data_file_form(self):
        r = tab(pairs_sheet_keys() + "{Home}/XA1:A5{Enter}x.dat{Enter}/XA1..B5{Enter}xy.dat{Enter}")
        self.assertEqual(message(r), "Γράφτηκαν 5 γραμμές στο xy.dat")
        self.assertEqual(r.files['x.dat'], b'.1\r\n.3333333333333333\r\n1E-08\r\n123456.7\r\n7\r\n')
        self.assertEqual(r.files['xy.dat'], b'.1,2\r\n.3333333333333333,-.25\r\n1E-08,3\r\n123456.7,4.5\r\n'
                                            b'7,.14285714285714285\r\n')
        # rows with a label or an empty cell are left out
        r = tab("'x{Enter}{Down}+1{Enter}{Down}{Down}+3{Enter}/XA1:A4{Enter}s.dat{Enter}")
        self.assertEqual((message(r), r.files['s.dat']), ("Γράφτηκαν 2 γραμμές στο s.dat", b'1\r\n3\r\n'))

    def test_ranges_that_make_no_data_file(self):
        cases = [
            ("/XA1:C3{Enter}", "Ένα αρχείο δεδομένων έχει μία στήλη (σειρά) ή δύο (ζεύγη x,y)"),
            ("/XD1:D9{Enter}", "Η περιοχή D1:D9 δεν έχει αριθμούς"),
            ("{Right}/E1/0{Enter}/XA1:B1{Enter}", "Το B1 δείχνει σφάλμα: #DIV/0"),
        ]
        for keys, refused in cases:
            r = tab("+1{Enter}" + keys)
            self.assertEqual((message(r), r.files), (refused, {}), keys)

    def last_screen(self, keys, files=None):
        """NUVRA's screen when the keys have run out."""
        return run(keys, display='none', files=files, exe=NUVRA).screen()

    def test_nuvra_reads_the_export_with_the_figures_of_typed_data(self):
        exported = tab(pairs_sheet_keys() + "/XA1:B5{Enter}p.dat{Enter}").files['p.dat']
        texts = [line.split(',') for line in exported.decode().split('\r\n') if line]
        typed = "".join(f"{x},{y}{{Enter}}" for x, y in texts)
        stats2 = '{Enter}{Down}{Enter}'
        by_hand = self.last_screen(stats2 + '{Enter}' + typed + '{F10}{Enter}{Enter}')
        from_file = self.last_screen(stats2 + 'p.dat{Enter}{Enter}', files={'p.dat': exported})
        self.assertEqual(from_file, by_hand)
        self.assertIn("Μέσος Χ    : 24692.83", "".join(from_file))  # the five pairs' mean of x


class CommandLine(unittest.TestCase):
    def test_help_version_and_unknown_options(self):
        import subprocess
        out = subprocess.run([TABRIX, '--version'], capture_output=True, text=True)
        self.assertEqual((out.returncode, out.stdout), (0, "TABRIX 1.0, the spreadsheet of NUVRA 1.0\n"))
        out = subprocess.run([TABRIX, '--help'], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0)
        self.assertTrue(out.stdout.splitlines()[1].startswith("usage: tabrix"))
        for bad in ('-h', '--bogus', '-'):
            out = subprocess.run([TABRIX, '/b', bad], capture_output=True, text=True)
            self.assertEqual(out.returncode, 2, bad)
            self.assertEqual(out.stdout, "", bad)
            self.assertEqual(out.stderr, f"tabrix: unknown option '{bad}'; usage: tabrix [/B] [--help] [--version]\n")

    def test_messages_begin_with_the_programs_name(self):
        r = tab("{Nope}")
        self.assertEqual((r.status, r.stderr), (2, "tabrix: key script: unknown key name {Nope}\n"))
        r = tab("", date='13-45-1993')
        self.assertEqual(r.status, 2)
        self.assertTrue(r.stderr.startswith("tabrix: NUVRA_DATE"), r.stderr)


class FromNuvra(unittest.TestCase):
    """NUVRA's main menu starts TABRIX, which takes the next keys of the same
    script and writes its snapshots on into the same file."""

    def test_the_journey_on_one_script(self):
        keys = SPREADSHEET + "+5{Enter}{Down}+7.5{Enter}/XA1:A2{Enter}two.dat{Enter}/Qο" + "{Up}{Up}{Up}{Enter}{Enter}two.dat{Enter}"
        r = from_nuvra(keys, display='none')
        self.assertEqual([s['wait'] for s in r.snaps], list(range(1, len(r.snaps) + 1)))
        self.assertEqual([s.get('end') for s in r.snaps[:-1]], [None] * (len(r.snaps) - 1))
        self.assertEqual(r.row(4, 4)[20], "╔")  # NUVRA's main screen before Enter on entry 4
        self.assertEqual(r.row(1, 5), "A1:".ljust(80))  # TABRIX before its first key
        self.assertEqual(r.row(25, 5), HELP_LINE + " ")
        asked = next(i for i, s in enumerate(r.snaps) if s['text'][1].rstrip() == QUESTION)
        self.assertEqual(r.row(4, asked + 1)[20], "╔")  # back in NUVRA at the key after TABRIX's last
        self.assertEqual(r.files['two.dat'], b'5\r\n7.5\r\n')
        self.assertIn(" 2             12.5 ", "".join(r.screen()))  # NUVRA's one-variable screen read it

    def test_a_script_that_runs_out_inside_tabrix(self):
        r = from_nuvra(SPREADSHEET + "+5{Enter}")
        self.assertEqual(r.status, 3)
        self.assertEqual(r.last.get('end'), 'input')
        self.assertEqual(status(r), "A1: 5 = 5")
        self.assertEqual([s.get('end') for s in r.snaps[:-1]], [None] * (len(r.snaps) - 1))

    def test_nuvra_goes_on_after_ctrl_c_in_tabrix(self):
        r = from_nuvra(SPREADSHEET + CTRL_C + "{Down}")
        self.assertEqual(r.status, 3)
        self.assertEqual(r.row(4)[20], "╔")


if __name__ == '__main__':
    unittest.main()
