"""The break-even screen: its refusals, the table against exact rational
arithmetic on the typed decimals with the break-even rows in reverse video,
and the arrow line, through the headless device."""
import math
import unittest
from fractions import Fraction

from harness import run
from numtext import num
from opres_common import before, centred, keys_in, rows
from zones import zone_row

OPEN = '{Down}{Down}{Enter}o'
REVERSE, NORMAL, BRIGHT = 0xE0, 0x07, 0x0F
RISING = [[50 * i, 1 / i] for i in range(1, 9)]




def table(fc, v):
    """The break-even and the rows (sales, profit, reversed), exactly, for the
    fixed cost and ratio as typed: sales from half to one and a half times the
    break-even in 20 steps, rounded half up."""
    fc, v = Fraction(fc), Fraction(v)
    bep = fc / (1 - v)
    mark = math.floor(bep + Fraction(1, 2))
    out = []
    for k in range(21):
        r = math.floor(bep * Fraction(10 + k, 20) + Fraction(1, 2))
        out.append((Fraction(r), r * (1 - v) - fc, r == mark))
    return bep, out


class BreakEven(unittest.TestCase):
    def check_table(self, fc, v):
        r = run(OPEN + fc + '{Enter}' + v + '{Enter}')
        bep, expected = table(fc, v)
        screen = r.screen()
        self.assertEqual(screen[:2], rows("Πωλήσεις      Κέρδος", "─" * 25))
        for n, (sales, profit, reversed_) in enumerate(expected):
            row = 3 + n
            # the profit in zone 2, under its heading, however wide the sales
            text = zone_row(num(sales), num(profit))
            with self.subTest(row=row):
                self.assertEqual(screen[row - 1][:len(text)], text)
                attrs = {r.attr(row, c) for c in range(1, len(text) + 1)}
                self.assertEqual(attrs, {REVERSE if reversed_ else NORMAL})
                if row == 13:  # the arrow from column 30 covers nothing of the row
                    self.assertLessEqual(len(text), 29)
                self.assertEqual(screen[row - 1][len(text):29 if row == 13 else 80].strip(), "")
        arrow = "<═════ Οριο Απόδοσης =" + num(bep)
        self.assertEqual(screen[12][29:29 + len(arrow)], arrow)
        self.assertEqual({r.attr(13, c) for c in range(30, 30 + len(arrow))}, {BRIGHT})
        self.assertEqual(r.last['cursor'], [14, 1])
        return r, expected

    def test_fixed_cost_1000_half_variable_cost(self):
        r, rows_ = self.check_table('1000', '.5')
        self.assertEqual(len(rows_), 21)
        self.assertEqual([s for s, _, rev in rows_ if rev], [2000])
        self.assertEqual(r.row(3)[:20], " 1000         -500  ")
        self.assertEqual(r.row(13), (" 2000          0" + " " * 13 + "<═════ Οριο Απόδοσης = 2000").ljust(80))
        self.assertEqual(r.row(23)[:20], " 3000          500  ")
        # the opening screen
        s = before(r, OPEN)
        self.assertEqual(s[3:8], rows("", centred("Αυτή η ρουτίνα ερευνά το σημείο απ'οπου η επιχείρηση"),
                                      centred("αρχίζει να κερδίζει (ή να αποφεύγει το χρέος)"), "", "Πάγιο Κόστος:"))

    def test_ratios_that_binary_fractions_do_not_hold(self):
        # 1 - .6 is not .4 in binary: the break-even profit is still 0 and the
        # last row 500
        r, _ = self.check_table('1000', '.6')
        self.assertEqual(r.row(13)[:17], " 2500          0 ")
        self.assertEqual(r.row(23)[:19], " 3750          500 ")
        # break-even rows at 5 and ties that round half up (7.5 to 8); a ratio
        # near 1; fractional costs and profits; a large fixed cost
        for fc, v in (('1', '.8'), ('1', '.82'), ('300', '.4'), ('99', '.99'), ('12345', '.37'),
                      ('2.75', '.15'), ('1E6', '.123'), ('7', '.3')):
            with self.subTest(fc=fc, v=v):
                self.check_table(fc, v)

    def test_profits_far_below_the_sales(self):
        # near the break-even the profit cancels sales and fixed cost: 1E9 and
        # 1E-7 give -1E-05 at 1000000100 sales; sales of 1E15 and more are
        # whole numbers that round to themselves, so the break-even row is 0
        # with a fixed cost of 1E12 and .3 the break-even profit is -.3 exactly,
        # not -.2999841 (.3 is not 3/10 in binary)
        for fc, v in (('1E9', '.0000001'), ('1E15', '.5'), ('1E300', '.5'), ('1E12', '.3'), ('1E12', '.7'),
                      ('123456789.123456789', '.123456789123456789')):
            with self.subTest(fc=fc, v=v):
                self.check_table(fc, v)

    def test_wide_sales_keep_the_profit_in_its_zone_clear_of_the_arrow(self):
        # sales of 14 characters (a fixed cost of 1E12) used to push the profit
        # into zone 3, where the arrow covered the break-even row's profit
        r = run(OPEN + '1E12{Enter}.3{Enter}')
        self.assertEqual(r.row(12), " 1.357143E+12 -5E+10".ljust(80))
        self.assertEqual(r.row(13), " 1.428571E+12 -.3" + " " * 12 + "<═════ Οριο Απόδοσης = 1.428571E+12".ljust(51))

    def test_small_break_even_marks_neighbouring_rows(self):
        _, rows_ = self.check_table('5', '.5')
        self.assertEqual([n for n, (_, _, rev) in enumerate(rows_) if rev], [9, 10])
        _, rows_ = self.check_table('2', '.5')
        self.assertEqual([s for s, _, rev in rows_ if rev], [4] * 5)

    def test_refusals_ask_again_with_their_messages(self):
        typed = '-5{Enter}1000{Enter}0{Enter}-.2{Enter}1{Enter}'
        r = run(OPEN + typed + '.5{Enter}')
        s = before(r, OPEN + typed)
        self.assertEqual(s[7:17], rows("Πάγιο Κόστος:-5", "F.C. > 0", "Πάγιο Κόστος:1000", "Κόστος / Τιμή:0",
                                       "V.cp. > 0", "Κόστος / Τιμή:-.2", "V.cp. > 0", "Κόστος / Τιμή:1",
                                       "V.cp. < 1", "Κόστος / Τιμή:"))
        for row, width in ((9, 8), (12, 9), (14, 9), (16, 9)):
            self.assertEqual({r.attr(row, c, keys_in(OPEN + typed)) for c in range(1, width + 1)}, {BRIGHT})
            self.assertEqual(r.attr(row, width + 1, keys_in(OPEN + typed)), NORMAL)
        # each refusal sounds the rising tones
        for script in ('-5{Enter}', '-5{Enter}1000{Enter}0{Enter}'):
            self.assertEqual(r.snaps[keys_in(OPEN + script)]['tones'], RISING)
        self.assertEqual(r.row(13)[:17], " 2000          0 ")

    def test_zero_fixed_cost_returns_to_the_submenu(self):
        for typed in ('0{Enter}', '{Enter}'):
            with self.subTest(typed=typed):
                r = run(OPEN + typed)
                self.assertIn("Οριο Απόδοσης", r.row(8))
                self.assertEqual(r.row(3)[38:41], "-3-")

    def test_key_after_the_table_returns_to_the_submenu(self):
        r = run(OPEN + '1000{Enter}.5{Enter}x')
        self.assertEqual(r.row(3)[38:41], "-3-")


if __name__ == '__main__':
    unittest.main()
