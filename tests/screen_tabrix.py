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
            self.assertEqual(r.row(1, 1).rstrip(), " TABRIX  -  λογιστικό φύλλο με 26 στήλες (A έως Z) και 99 γραμμές")
            self.assertIn("/Α μέσος, /Τ σύνολο", "".join(r.screen(1)))
            self.assertIn("SUM MEAN MIN MAX COUNT STDEV VAR MEDIAN", "".join(r.screen(1)))
            self.assertEqual(r.row(25, 1).strip(), "* Πατήστε ένα πλήκτρο *")
            self.assertEqual(r.row(3), LETTERS, key)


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
        r = tab("+4{Enter}+12abc{Enter}")
        self.assertEqual(message(r), "Δεν είναι αριθμός: 12abc (ένας τύπος μπαίνει με /E)")
        self.assertEqual(status(r), "A1: 4 = 4")
        self.assertEqual(message(tab("+4{Enter}+12abc{Enter}x")), "")  # until the next key

    def test_numbers_too_wide_for_the_column(self):
        r = tab("+12345678{Enter}{Right}-0.1234567{Enter}{Right}1E-20{Enter}")
        self.assertEqual(slot(r, 4, 0), "1.23E+07 ")
        self.assertEqual(slot(r, 4, 1), "-.123457 ")
        self.assertEqual(slot(r, 4, 2), "   1E-20 ")
        self.assertEqual(status(tab("+12345678{Enter}")), "A1: 12345678 = 1.234568E+07")
        # the largest doubles round, in their column, past the double range
        r = tab("+1.7976931348623157e308{Enter}{Right}-1.7976931348623157e308{Enter}", timeout=10)
        self.assertEqual([slot(r, 4, 0), slot(r, 4, 1)], ["1.8E+308 ", " -2E+308 "])
        self.assertEqual(status(r), "B1: -1.7976931348623157e308 = -1.797693E+308")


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
            ("+4{Enter}/E(A1+2{Enter}", "Λάθος τύπος: λείπει μια )", "A1: 4 = 4"),
            ("/EA1+*2{Enter}", "Λάθος τύπος: το * δεν ταιριάζει εδώ (χαρακτήρας 4)", "A1:"),
            ("/EFOO(1){Enter}", "Λάθος τύπος: άγνωστο όνομα FOO (οι συναρτήσεις είναι στη βοήθεια, H)", "A1:"),
        ]
        for keys, refused, shown in cases:
            r = tab(keys)
            self.assertEqual(message(r), refused, keys)
            self.assertEqual(status(r), shown, keys)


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
        self.assertEqual(message(tab("+1{Enter}/R{Enter}Z99:Z99{Enter}/R{Bksp}{Bksp}A1:B1{Enter}Z1{Enter}")),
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
                back = tab("+1{Enter}" + way + "{Esc}x")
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
        for row in (1, 2):
            bright = [c for c in range(1, 81) if r.attr(row, c, 1) == BRIGHT]
            self.assertEqual("".join(r.row(row, 1)[c - 1] for c in bright), ["EATCBG", "RSLWXQ"][row - 1])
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
        self.assertEqual(message(tab("/GA100{Enter}")), "Δεν είναι κελί: A100 (τα κελιά είναι A1 έως Z99)")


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
        r = tab("{PgDn}{PgDn}{PgUp}" + "{PgDn}" * 6 + "{Down}" + "{Right}" * 30 + "{Home}")
        self.assertEqual((status(r, 2), r.row(4, 2)[:4]), ("A43:", " 43 "))
        self.assertEqual((status(r, 3), r.row(4, 3)[:4]), ("A22:", " 22 "))
        end = -2
        self.assertEqual(status(r, end), "Z99:")
        self.assertEqual((r.row(4, end)[:4], r.row(24, end)[:4]), (" 79 ", " 99 "))
        self.assertEqual(r.row(3, end)[4:76], "".join(f"    {c}    " for c in "STUVWXYZ"))
        self.assertEqual((status(r), r.row(4)[:4]), ("A1:", "  1 "))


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
        r = tab("/Lwide.csv{Enter}", files={'wide.csv': ",".join(str(i) for i in range(30)) + "\n"})
        self.assertEqual(message(r), "Εισήχθη το wide.csv; όσα ήταν πέρα από τη στήλη Z ή τη γραμμή 99 έμειναν έξω")

    def test_a_greek_export_is_imported_as_nuvra_reads_it(self):
        # Windows-1253 header, grouped thousands, a percentage
        exported = '"Ύψος";"Έσοδα";"Μερίδιο"\r\n163,9;85.337;44,87%\r\n'.encode('cp1253')
        r = tab("/LG.CSV{Enter}{Down}{Right}", files={'G.CSV': exported})
        self.assertEqual(r.row(4)[4:31], "Ύψος     Έσοδα    Μερίδιο  ")
        self.assertEqual(status(r), "B2: 85337 = 85337")
        # a dot that reads either way is asked about: Ν for thousands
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
