"""The spreadsheet TABRIX on its own through the headless device: the screen,
entering numbers, labels and formulas, the two functions, recalculation, the
menu line, moving and scrolling, bad input, files and leaving."""
import os
import statistics
import unittest

from harness import run

TABRIX = os.path.abspath(os.path.join(
    os.environ.get('NUVRA_BUILD') or os.path.join(os.path.dirname(__file__), '..', 'build'), 'tabrix'))

NORMAL, BRIGHT, REVERSE = 0x07, 0x0F, 0xE0
HELP_LINE = " / Menu   + Number   ' Label   = Formula   H Help   Arrows PgUp PgDn Home: move"
MENU_LINE = "Menu: Enter Average Total Calc Blank Goto Save Load Write Quit   (Esc leaves)"


def tab(keys, **kw):
    return run(keys, exe=TABRIX, **kw)


def slot(r, screen_row, shown_col, i=-1):
    """The nine characters of a cell on the grid (shown column from 0)."""
    start = 4 + 9 * shown_col
    return r.row(screen_row, i)[start:start + 9]


def status(r, i=-1):
    return r.row(1, i).rstrip()


def message(r, i=-1):
    return r.row(2, i).rstrip()


class Screen(unittest.TestCase):
    def test_first_screen(self):
        r = tab('')
        self.assertEqual(r.status, 3)
        self.assertEqual(r.row(1), "A1:".ljust(80))
        self.assertEqual(r.row(2), " " * 80)
        self.assertEqual(r.row(3), "    " + "".join(f"    {c}    " for c in "ABCDEFGH") + "    ")
        for n in range(20):
            self.assertEqual(r.row(4 + n), f"{n + 1:3d} " + " " * 76)
        self.assertEqual(r.row(24), " " * 80)
        self.assertEqual(r.row(25), HELP_LINE + " ")
        self.assertEqual({r.attr(25, c) for c in range(1, 80)}, {REVERSE})
        self.assertEqual(r.attr(25, 80), NORMAL)
        self.assertEqual({r.attr(3, c) for c in range(1, 81)}, {BRIGHT})
        self.assertEqual({r.attr(4, c) for c in range(1, 5)}, {BRIGHT})
        self.assertEqual({r.attr(4, c) for c in range(5, 14)}, {REVERSE})  # the current cell A1
        self.assertEqual({r.attr(4, c) for c in range(14, 81)}, {NORMAL})
        self.assertEqual(r.last['cursor'], [4, 5])

    def test_help_screen_until_a_key(self):
        for key in ('H', 'h', 'Η', 'η'):
            r = tab(key + 'x')
            self.assertEqual(r.row(1, 1).rstrip(), " TABRIX  -  a small spreadsheet of 26 columns (A to Z) and 99 rows")
            self.assertIn("/Α mean, /Τ total", "".join(r.screen(1)))
            self.assertEqual(r.row(25, 1).strip(), "* Press any key *")
            self.assertEqual(r.row(25, 1).index('*'), 29)
            self.assertEqual(r.row(3), "    " + "".join(f"    {c}    " for c in "ABCDEFGH") + "    ", key)


class Entry(unittest.TestCase):
    def test_numbers_and_labels(self):
        r = tab("+5{Enter}{Down}7.25{Enter}{Down}'Total of it all{Enter}{Down}-3{Enter}{Up}")
        self.assertEqual(slot(r, 4, 0), "       5 ")
        self.assertEqual(slot(r, 5, 0), "    7.25 ")
        self.assertEqual(r.row(6)[4:22], "Total of it all   ")  # runs on over the empty B3
        self.assertEqual(slot(r, 7, 0), "      -3 ")
        self.assertEqual(status(r), "A3: 'Total of it all = Total of it all")
        self.assertEqual(r.last['cursor'], [6, 5])
        self.assertEqual(status(r, -2), "A4: -3 = -3")
        # while a number is typed it shows on the message line
        typing = tab("+12")
        self.assertEqual(message(typing), "Number: 12")
        self.assertEqual(typing.last['cursor'], [2, 11])

    def test_a_label_stops_at_the_next_cell_in_use(self):
        r = tab("'abcdefghijklmnop{Enter}{Right}+1{Enter}")
        self.assertEqual(r.row(4)[4:22], "abcdefghi       1 ")

    def test_editing_and_cancelling_an_entry(self):
        r = tab("+12{Bksp}3{Enter}+99{Esc}'x{Esc}")
        self.assertEqual(status(r), "A1: 13 = 13")
        self.assertEqual(message(r), "")

    def test_a_refused_number_keeps_the_cell(self):
        r = tab("+4{Enter}+12abc{Enter}")
        self.assertEqual(message(r), "Not a number: 12abc (a formula goes in with /E)")
        self.assertEqual(status(r), "A1: 4 = 4")
        self.assertEqual(message(tab("+4{Enter}+12abc{Enter}x")), "")  # until the next key

    def test_numbers_too_wide_for_the_column(self):
        r = tab("+12345678{Enter}{Right}-0.1234567{Enter}{Right}1E-20{Enter}")
        self.assertEqual(slot(r, 4, 0), "1.23E+07 ")
        self.assertEqual(slot(r, 4, 1), "-.123457 ")
        self.assertEqual(slot(r, 4, 2), "   1E-20 ")
        self.assertEqual(status(r, -1), "C1: 1E-20 = 1E-20")
        r = tab("+12345678{Enter}")
        self.assertEqual(status(r), "A1: 12345678 = 1.234568E+07")
        # below the normal single range a float holds fewer digits than RealText writes
        r = tab("+1e-38{Enter}{Right}-1E-40{Enter}{Right}/E1.4E-45*1{Enter}")
        self.assertEqual(r.status, 3)
        self.assertEqual(r.row(4)[4:31], "   1E-38   -1E-40  1.4E-45 ")
        self.assertEqual(status(r), "C1: 1.4E-45*1 = 1.401298E-45")

    def test_the_status_line_keeps_the_value_of_long_contents(self):
        formula = "+".join(["A1"] * 30)
        r = tab("+1{Enter}{Down}/E" + formula + "{Enter}")
        self.assertEqual(r.row(1), "A2: " + formula[:68] + "... = 30")
        r = tab("'" + "x" * 90 + "{Enter}")
        self.assertEqual(r.row(1), "A1: '" + "x" * 33 + "... = " + "x" * 33 + "...")


class Formulas(unittest.TestCase):
    def test_formula_entry_shows_contents_and_value(self):
        r = tab("+2{Enter}{Down}+3{Enter}{Down}/Ea1 + a2*2{Enter}{Down}=(A1+A2)/2{Enter}{Up}")
        self.assertEqual(status(r), "A3: A1 + A2*2 = 8")
        self.assertEqual(slot(r, 6, 0), "       8 ")
        self.assertEqual(status(r, -2), "A4: (A1+A2)/2 = 2.5")
        r = tab("/E")
        self.assertEqual(r.row(2), "Formula: ".ljust(80))
        self.assertEqual(r.last['cursor'], [2, 10])

    def test_mean_and_total_of_a_range(self):
        values = [1.5, 2.25, 7.125, 1, 2]
        keys = "".join(f"+{v}{{Enter}}{{Down}}" for v in values) + "{Home}{Right}"
        keys += "/Aa1:a5{Enter}{Down}/Ta5..a1{Enter}{Down}/ΑA1:A5{Enter}{Down}/τA3{Enter}{Down}/α A4:A5 {Enter}"
        r = tab(keys + "{Home}{Right}" + "{Down}" * 4)  # the last five snapshots show B1 to B5
        mean, total = f"{statistics.mean(values):.7g}", f"{sum(values):.7g}"
        self.assertEqual(status(r, -5), f"B1: MEAN(A1:A5) = {mean}")
        self.assertEqual(status(r, -4), f"B2: SUM(A1:A5) = {total}")
        self.assertEqual(status(r, -3), f"B3: MEAN(A1:A5) = {mean}")
        self.assertEqual(status(r, -2), "B4: SUM(A3:A3) = 7.125")
        self.assertEqual(status(r), f"B5: MEAN(A4:A5) = {statistics.mean(values[3:]):.7g}")
        self.assertEqual(message(tab("/A")), "Average of range:")
        self.assertEqual(message(tab("/T")), "Total of range:")

    def test_a_mean_that_does_not_end(self):
        r = tab("+1{Enter}{Down}+2{Enter}{Down}+2{Enter}{Right}/AA1:A3{Enter}")
        self.assertEqual(status(r), f"B3: MEAN(A1:A3) = {statistics.mean([1, 2, 2]):.7g}")

    def test_recalculation_on_C(self):
        r = tab("+1{Enter}{Down}/EA1*10{Enter}{Up}+2{Enter}{Down}/C")
        before, after = -2, -1
        self.assertEqual(status(r, before), "A2: A1*10 = 10")
        self.assertEqual(r.row(24, before), " " * 76 + "CALC")
        self.assertEqual({r.attr(24, c, before) for c in range(77, 81)}, {BRIGHT})
        self.assertEqual(status(r, after), "A2: A1*10 = 20")
        self.assertEqual(r.row(24, after), " " * 80)
        self.assertEqual(message(r, after), "Recalculated")

    def test_recalculation_in_dependency_order(self):
        # each formula is entered before the cells it uses have their values
        r = tab("/EA2+1{Enter}{Down}/EA3*2{Enter}{Down}+5{Enter}{Right}/EA1+A2{Enter}/C{Home}")
        self.assertEqual([slot(r, row, 0) for row in (4, 5, 6)], ["      11 ", "      10 ", "       5 "])
        self.assertEqual(slot(r, 6, 1), "      21 ")

    def test_errors_show_in_the_cell(self):
        r = tab("+0{Enter}{Right}/E1/A1{Enter}{Right}/EC1+1{Enter}{Right}/ED2{Enter}{Down}/ED1{Enter}"
                "{Left}'word{Enter}{Right}{Right}/EC2+1{Enter}{Right}/E1E38*1E38{Enter}")
        self.assertEqual(slot(r, 4, 1), "  #DIV/0 ")
        self.assertEqual(slot(r, 4, 2), "  #CYCLE ")
        self.assertEqual(slot(r, 4, 3), "  #CYCLE ")
        self.assertEqual(slot(r, 5, 3), "  #CYCLE ")
        self.assertEqual(slot(r, 5, 4), "  #VALUE ")
        self.assertEqual(slot(r, 5, 5), "    #NUM ")
        self.assertEqual(status(tab("+0{Enter}{Right}/E1/A1{Enter}")), "B1: 1/A1 = #DIV/0")
        self.assertEqual(status(tab("+0{Enter}{Right}/EA1+1{Enter}{Left}/EB1{Enter}")), "A1: B1 = #CYCLE")

    def test_a_bad_entry_is_refused_and_the_cell_kept(self):
        cases = [
            ("+4{Enter}/E(A1+2{Enter}", "Bad formula: a closing ) is missing", "A1: 4 = 4"),
            ("/EA1+*2{Enter}", "Bad formula: * not expected (character 4)", "A1:"),
            ("+4{Enter}/Ax{Enter}", "Not a range: x (a range is as A1:A9)", "A1: 4 = 4"),
        ]
        for keys, refused, shown in cases:
            r = tab(keys)
            self.assertEqual(message(r), refused, keys)
            self.assertEqual(status(r), shown, keys)


class Menu(unittest.TestCase):
    def test_menu_line_keys_and_esc(self):
        r = tab("/x{Esc}")
        self.assertEqual(message(r, 1), MENU_LINE)
        bright = [c for c in range(1, 81) if r.attr(2, c, 1) == BRIGHT]
        self.assertEqual([r.row(2, 1)[c - 1] for c in bright], list("EATCBGSLWQ"))
        self.assertEqual(r.snaps[2]['beeps'], 1)  # an unknown key, and the menu stays
        self.assertEqual(message(r, 2), MENU_LINE)
        self.assertEqual(message(r), "")

    def test_blank_and_goto(self):
        r = tab("+5{Enter}/B/Gk42{Enter}")
        self.assertEqual(status(r, -2), "A1:")
        self.assertEqual(status(r), "K42:")
        self.assertEqual(r.row(3)[4:13], "    D    ")
        self.assertEqual(r.row(4)[:4], " 23 ")
        self.assertEqual(r.last['cursor'], [23, 5 + 9 * 7])
        self.assertEqual(message(tab("/GA100{Enter}")), "Not a cell: A100 (cells are A1 to Z99)")
        self.assertEqual(status(tab("+5{Enter}{Del}")), "A1:")

    def test_quit(self):
        for keys in ("/Q", "/q", "/;", "+1{Enter}/Q"):
            r = tab(keys)
            self.assertEqual(r.status, 0, keys)
            self.assertEqual(r.last.get('end'), 'exit', keys)


class Moving(unittest.TestCase):
    def test_arrows_scroll_the_rows_and_columns(self):
        r = tab("{Up}{Left}" + "{Down}" * 25 + "{Right}" * 9)
        self.assertEqual(status(r), "J26:")
        self.assertEqual(r.row(4)[:4], "  7 ")
        self.assertEqual(r.row(23)[:4], " 26 ")
        self.assertEqual(r.row(3)[4:13], "    C    ")
        self.assertEqual(r.last['cursor'], [23, 5 + 9 * 7])
        self.assertEqual(status(r, 2), "A1:")  # nothing above or left of A1

    def test_pages_home_and_the_sheet_ends(self):
        r = tab("{PgDn}{PgDn}{PgUp}" + "{PgDn}" * 6 + "{Down}" + "{Right}" * 30 + "{Home}")
        self.assertEqual(status(r, 2), "A41:")
        self.assertEqual(r.row(4, 2)[:4], " 41 ")
        self.assertEqual(status(r, 3), "A21:")
        self.assertEqual(r.row(4, 3)[:4], " 21 ")
        end = -2
        self.assertEqual(status(r, end), "Z99:")
        self.assertEqual(r.row(4, end)[:4], " 80 ")
        self.assertEqual(r.row(23, end)[:4], " 99 ")
        self.assertEqual(r.row(3, end)[4:76], "".join(f"    {c}    " for c in "STUVWXYZ"))
        self.assertEqual(status(r), "A1:")
        self.assertEqual(r.row(4)[:4], "  1 ")


class Files(unittest.TestCase):
    SHEET = "A1 5\r\nB1 'Σύνολο, όλα\r\nA2 SUM(A1:A1)*2\r\nC3 A1/0\r\n"
    TYPED = "+5{Enter}{Right}'Σύνολο, όλα{Enter}{Left}{Down}/Esum(a1:a1)*2{Enter}{Down}{Right}{Right}/EA1/0{Enter}"

    def test_save_writes_one_cell_a_line(self):
        r = tab(self.TYPED + "/Ssheet.tbx{Enter}")
        self.assertEqual(message(r), "Saved to sheet.tbx")
        self.assertEqual(r.files, {'sheet.tbx': self.SHEET.encode('utf-8')})

    def test_load_and_round_trip(self):
        files = {'in.tbx': self.SHEET.replace("\r\n", "\n")}
        r = tab("{Down}'old{Enter}/Lin.tbx{Enter}", files=files)
        self.assertEqual(message(r), "Loaded in.tbx")
        self.assertEqual(status(r), "A1: 5 = 5")
        self.assertEqual(r.row(4)[4:27], "       5 Σύνολο, όλα   ")
        self.assertEqual(r.row(5)[4:13], "      10 ")
        self.assertEqual(r.row(6)[22:31], "  #DIV/0 ")
        r = tab("'old{Enter}/Lin.tbx{Enter}{Down}/Sout.tbx{Enter}", files=files)
        self.assertEqual(status(r), "A2: SUM(A1:A1)*2 = 10")
        self.assertEqual(r.files['out.tbx'], self.SHEET.encode('utf-8'))

    def test_csv_of_the_values(self):
        r = tab(self.TYPED + "{Down}'say \"hi\"{Enter}/Wout.csv{Enter}")
        self.assertEqual(message(r), "Values written to out.csv")
        self.assertEqual(r.files['out.csv'].decode('utf-8'),
                         '5,"Σύνολο, όλα",\r\n10,,\r\n,,#DIV/0\r\n,,"say ""hi"""\r\n')

    def test_files_that_cannot_be_read_or_written(self):
        cases = [
            ("/Lnone.tbx", {}, "Cannot read none.tbx: file not found"),
            ("/Sno/such/x.tbx", {}, "Cannot write no/such/x.tbx: path not found"),
            ("/Lbad.tbx", {'bad.tbx': "A1 1\nhello\n"}, "Not loaded: Line 2 names no cell: hello"),
        ]
        for keys, files, refused in cases:
            r = tab("+7{Enter}" + keys + "{Enter}", files=files)
            self.assertEqual(message(r), refused, keys)
            self.assertEqual(status(r), "A1: 7 = 7", keys)  # the sheet is kept
            self.assertEqual(set(r.files), set(files), keys)


if __name__ == '__main__':
    unittest.main()
