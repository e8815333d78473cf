"""The normal and inverse normal screens, the binomial and Poisson screens and
the trigonometric calculator, through the headless device."""
import unittest

from harness import run

PROBABILITY = '{Down}{Enter}'  # the submenu selects only on Enter
NORMAL = PROBABILITY + '{Enter}'
INVERSE = PROBABILITY + '{Down}{Enter}'
BINOMIAL = PROBABILITY + '{Down}{Down}{Enter}'
POISSON = PROBABILITY + '{Down}{Down}{Down}{Enter}'
TRIG = PROBABILITY + '{Down}' * 5 + '{Enter}'

RULE = "─" * 80
RISING = [[50 * i, 1 / i] for i in range(1, 9)]
OVERFLOW = ">>> Υπερχείληση <<<"
DIVISION = ">>> Διαίρεση με το Μηδέν <<<"


def pad(text):
    return text.ljust(80)


def box(title, left):
    """The title box with `left` blanks before the title."""
    return ["╔" + "═" * 78 + "╗", "║" + " " * left + title + " " * (78 - left - len(title)) + "║",
            "╚" + "═" * 78 + "╝"]


def entry_screen(title, left, header, entry_row):
    """The screen of a normal-distribution screen after mean 100, deviation 15 and one entry."""
    return box(title, left) + ["", "Μέσος:100", "Τυπ.Απόκλιση:15", "", "", "", RULE, header, RULE, entry_row,
                               RULE] + [""] * 11


def in_submenu(r, entry):
    """True when the last snapshot shows the probability submenu with its bar on `entry`."""
    return r.row(3)[38:41] == "-2-" and r.attr(4 + entry, 15) == 0xE0


class ScreenCase(unittest.TestCase):
    def assertRows(self, r, first, rows, i=-1):
        for n, row in enumerate(rows):
            self.assertEqual(r.row(first + n, i), pad(row), f"row {first + n}")

    def assertNormalColours(self, r, last_row=24):
        for row in range(1, last_row + 1):
            self.assertEqual({r.attr(row, c) for c in range(1, 81)}, {0x07}, f"row {row}")


class Normal(ScreenCase):
    def test_screen_for_one_value(self):
        r = run(NORMAL + '100{Enter}15{Enter}130{Enter}')
        # the prompt is shown again over the row's first three characters
        self.assertRows(r, 1, entry_screen(
            "Κανονική Κατανομή", 31, "    X         Z        F             P         1-P       .5-P",
            "X:>         2.000    0.00360       97.725%    2.275%     47.725%"))
        self.assertEqual(r.last['cursor'], [13, 4])
        self.assertNormalColours(r)

    def test_rows_of_values(self):
        cases = [
            ('130', "         2.000    0.00360       97.725%    2.275%     47.725%    "),
            ('100', "         0.000    0.02660       50.000%   50.000%      0.000%    "),
            ('70', "         2.000    0.00360        2.275%   97.725%     %-47.725%    "),
            ('abc', "         6.667    0.00000        0.000%   %100.000%     %-50.000%    "),
            ('300', "        13.333    0.00000       %100.000%    0.000%     50.000%    "),
            ('-200', "        20.000    0.00000        0.000%   %100.000%     %-50.000%    "),
            ('1E2', "         0.000    0.02660       50.000%   50.000%      0.000%    "),
        ]
        for typed, rest in cases:
            with self.subTest(x=typed):
                r = run(NORMAL + '100{Enter}15{Enter}' + typed + '{Enter}')
                self.assertEqual(r.row(13), pad("X:>" + rest))

    def test_a_new_value_replaces_the_row(self):
        r = run(NORMAL + '100{Enter}15{Enter}300{Enter}130{Enter}')
        self.assertEqual(r.row(13), pad("X:>         2.000    0.00360       97.725%    2.275%     47.725%     "))

    def test_a_tiny_deviation_overflows_the_density_field(self):
        r = run(NORMAL + '100{Enter}.01{Enter}100.0001{Enter}')
        self.assertEqual(r.row(13), pad("X:>         0.010    %39.89227       50.396%   49.604%      0.396%    "))

    def test_ends_on_an_empty_or_blank_entry_and_on_a_zero_mean(self):
        for keys in ('{Enter}', '0{Enter}', '100{Enter}15{Enter}{Enter}', '100{Enter}15{Enter}   {Enter}'):
            with self.subTest(keys=keys):
                r = run(NORMAL + keys)
                self.assertTrue(in_submenu(r, 1))
                self.assertEqual(r.last['tones'], [])

    def test_a_score_beyond_the_single_range_fails(self):
        r = run(NORMAL + '100{Enter}1E-30{Enter}1E30{Enter}')
        self.assertEqual(r.row(25).strip(), OVERFLOW)


class Deviation(ScreenCase):
    def test_refused_with_tones_and_a_two_second_pause_on_both_screens(self):
        for screen, entry in ((NORMAL, 1), (INVERSE, 2)):
            for deviation in ('0', '-1', ''):
                with self.subTest(screen=entry, deviation=deviation):
                    r = run(screen + '100{Enter}' + deviation + '{Enter}{Wait 1.9}{Esc}')
                    self.assertEqual(r.row(6, -2), pad("Τυπ.Απόκλιση:" + deviation))
                    self.assertEqual(r.row(7, -2), pad("Τυπ.Αποκλ.>0"))
                    self.assertEqual(r.snaps[-2]['tones'], RISING)
                    self.assertEqual(r.row(3, -2)[38:41], "═══")  # still in the screen's title box
                    r = run(screen + '100{Enter}' + deviation + '{Enter}{Wait 2.1}{Esc}')
                    self.assertEqual(r.row(3, -2)[38:41], "-2-")


class InverseNormal(ScreenCase):
    ROW_05 = "  α: .05       1.645211      124.6782      75.32183"

    def test_screen_for_one_area(self):
        r = run(INVERSE + '100{Enter}15{Enter}.05{Enter}')
        self.assertRows(r, 1, entry_screen(
            "Κανονική Κατανομή  (Αντίστροφη)", 24, "     α            Z          X(1-p(α))     X(p(α))",
            self.ROW_05))
        self.assertEqual(r.last['cursor'], [13, 6])
        self.assertNormalColours(r)

    def test_rows_of_areas(self):
        cases = [
            ('.05', self.ROW_05),
            ('.95', "  α: .05       1.645211      75.32183      124.6782"),
            ('.95{Enter}.05', self.ROW_05),  # reflection depends only on the value itself
            ('.975', "  α: .025      1.960395      70.59408      129.4059"),
        ]
        for typed, row in cases:
            with self.subTest(alpha=typed):
                r = run(INVERSE + '100{Enter}15{Enter}' + typed + '{Enter}')
                self.assertEqual(r.row(13), pad(row))
                self.assertEqual(r.row(14), RULE)

    def test_a_half_gives_the_mean_on_both_sides(self):
        r = run(INVERSE + '100{Enter}15{Enter}.5{Enter}')
        fields = r.row(13)[5:].split()
        self.assertEqual(fields[0], ".5")
        self.assertLess(abs(float(fields[1])), 1e-6)
        self.assertEqual(fields[2:], ["100", "100"])

    def test_areas_outside_the_range_are_refused_with_a_beep(self):
        for typed in ('0', '-.2', '1.5', 'abc'):
            with self.subTest(alpha=typed):
                r = run(INVERSE + '100{Enter}15{Enter}.05{Enter}' + typed + '{Enter}')
                self.assertEqual(r.row(13), pad("  α: " + " " * 14 + "0 < P(α) <= 1" + " " * 20))
                self.assertEqual(r.last['beeps'], 1)
                self.assertEqual(r.last['cursor'], [13, 6])

    def test_an_area_of_one_divides_by_zero(self):
        r = run(INVERSE + '100{Enter}15{Enter}1{Enter}')
        self.assertEqual(r.row(25).strip(), DIVISION)

    def test_ends_on_an_empty_entry_and_on_a_zero_mean(self):
        for keys in ('0{Enter}', '100{Enter}15{Enter}.05{Enter}{Enter}'):
            with self.subTest(keys=keys):
                self.assertTrue(in_submenu(run(INVERSE + keys), 2))


class Binomial(ScreenCase):
    HEAD = box("Δυωνυμική Κατανωμή", 30) + [
        "",
        "    λ = Αριθ.Δοκιμών / κ = Αριθ.Επιτυχιών / p = Αριθ.Επιτυχιών με 1 Δοκιμή",
        "  Δώσε τα 3 νούμερα μέσω κόμμα (π.χ. '5 , 3, .25') ή F10 ('0,0,0') για τέλος",
        RULE,
    ]

    def test_screen_and_answers_on_the_input_line(self):
        r = run(BINOMIAL + '5,3,.25{Enter}5 , 0, .25{Enter}')
        self.assertRows(r, 1, self.HEAD + [
            "λ, κ, p? 5,3,.25 ==>  P(κ): 8.789%  ΣP(κ):98.438%",
            "λ, κ, p? 5 , 0, .25 ==>  P(κ):23.730%  ΣP(κ):23.730%",
            "λ, κ, p? ",
        ] + [""] * 14)
        self.assertEqual(r.last['cursor'], [10, 10])
        self.assertNormalColours(r)

    def test_lines_and_their_answers(self):
        cases = [
            ('5,5,1', [" ==>  P(κ):%100.000%  ΣP(κ):%100.000%"], 0),
            ('5,4,1', [" ==>  P(κ): 0.000%  ΣP(κ): 0.000%"], 0),
            ('4,2,0', [" ==>  P(κ): 0.000%  ΣP(κ):%100.000%"], 0),
            ('20,20,.5', [" ==>  P(κ): 0.000%  ΣP(κ):%100.000%"], 0),
            ('3,5,.5', [" == ** Λάθος: λ => κ"], 1),
            ('3,2,-.5', [" == ** Λάθος: p => 0 "], 1),
            ('3,5,-.5', [" == ** Λάθος: λ => κ", " == ** Λάθος: p => 0 "], 2),
            ('3,-1,.5', [" == ** Λάθος: κ => 0 "], 1),
            ('3,1,1.5', [" == ** Λάθος: p <= 1 "], 1),
            ('-3,-1,2', [" == ** Λάθος: λ => κ", " == ** Λάθος: κ => 0 ", " == ** Λάθος: p <= 1 "], 3),
        ]
        for line, answers, refusals in cases:
            with self.subTest(line=line):
                r = run(BINOMIAL + line + '{Enter}')
                self.assertEqual(r.row(8), pad("λ, κ, p? " + line + answers[0]))
                self.assertRows(r, 9, answers[1:] + ["λ, κ, p? "])
                self.assertEqual(r.last['tones'], RISING * refusals)

    def test_lines_that_do_not_fit_the_fields_are_asked_again(self):
        for line in ('5,3', '5,3,.25,1', 'a,3,.25', '5,3,x', '40000,3,.5'):
            with self.subTest(line=line):
                r = run(BINOMIAL + line + '{Enter}')
                redo = ["Overflow"] if line.startswith('40000') else []
                self.assertRows(r, 8, ["λ, κ, p? " + line] + redo + ["Redo from start", "λ, κ, p? "])

    def test_the_lines_scroll_under_the_title(self):
        r = run(BINOMIAL + '5,3,.25{Enter}' * 30)
        self.assertEqual(r.row(1), pad("λ, κ, p? 5,3,.25 ==>  P(κ): 8.789%  ΣP(κ):98.438%"))
        self.assertEqual(r.row(24), pad("λ, κ, p? "))

    def test_f10_or_zero_trials_leave_and_f10_is_cleared(self):
        for keys in ('{F10}', '0,5,.5{Enter}', '0,0,0{Enter}'):
            with self.subTest(keys=keys):
                self.assertTrue(in_submenu(run(BINOMIAL + keys), 3))
        # back in the normal screen, F10 types nothing
        r = run(BINOMIAL + '{F10}{Home}{Enter}{F10}')
        self.assertEqual(r.row(5), pad("Μέσος:"))

    def test_overflow_of_large_trials_and_of_the_single_term(self):
        for line in ('270,135,.5', '269,134,.5', '200,100,.999'):
            with self.subTest(line=line):
                r = run(BINOMIAL + line + '{Enter}')
                self.assertEqual(r.row(25).strip(), OVERFLOW)
        # the F10 text stays set after the failure
        r = run(BINOMIAL + '270,135,.5{Enter}{Enter}{Enter}{F10}')
        self.assertRows(r, 5, ["Μέσος:0,0,0", "Redo from start", "Μέσος:"])


class Poisson(ScreenCase):
    HEAD = box("Κατανωμή Poisson", 31) + [
        "",
        " " * 19 + "K = Αριθμός Δοκιμών / λ = Μέση Τιμή (np)",
        " " * 5 + "Δώσε τα 2 νούμερα μέσω κόμμα (π.χ. '5 , .2') ή F10 ('0,0') για τέλος",
        RULE,
    ]
    TABLE_HEAD = [RULE, " I        P        Σ(P)", RULE]

    def test_table_screen(self):
        r = run(POISSON + '5,2{Enter}')
        self.assertRows(r, 1, self.HEAD + ["K, λ? 5,2"] + self.TABLE_HEAD + [
            " 0      0.135335   0.135335",
            " 1      0.270671   0.406006",
            " 2      0.270671   0.676676",
            " 3      0.180447   0.857123",
            " 4      0.090224   0.947347",
            " 5      0.036089   0.983436",
        ] + [""] * 7)
        self.assertEqual(r.row(25), " " * 29 + "* Πατήστε ενα πλήκτρο *" + " " * 28)
        self.assertNormalColours(r)

    def test_tables(self):
        cases = [
            ('5,.2', [" 0      0.818731   0.818731", " 1      0.163746   0.982477", " 2      0.016375   0.998852",
                      " 3      0.001092   0.999943", " 4      0.000055   0.999998", " 5      0.000002   1.000000"]),
            ('-3,2', [" 0      0.135335   0.135335"]),
            ('2,-.5', [" 0      1.648721   1.648721", " 1      -.824361   0.824361", " 2      0.206090   1.030451"]),
            ('2,100', [" 0      0.000000   0.000000", " 1      0.000000   0.000000", " 2      0.000000   0.000000"]),
        ]
        for line, rows in cases:
            with self.subTest(line=line):
                r = run(POISSON + line + '{Enter}')
                self.assertRows(r, 8, ["K, λ? " + line] + self.TABLE_HEAD + rows + [""] * (13 - len(rows)))

    def test_a_long_table_scrolls_and_counts_from_100_overflow_their_field(self):
        r = run(POISSON + '100,90{Enter}')
        self.assertEqual(r.row(24)[:4], "%100")
        self.assertEqual(r.row(23)[:3], "99 ")
        self.assertEqual(r.row(1)[:3], "77 ")

    def test_any_key_gives_a_fresh_screen(self):
        r = run(POISSON + '5,2{Enter}x')
        self.assertRows(r, 1, self.HEAD + ["K, λ? "] + [""] * 16)
        self.assertEqual(r.last['cursor'], [8, 7])

    def test_f10_or_a_zero_leave_and_f10_is_cleared(self):
        for keys in ('{F10}', '0,2{Enter}', '5,0{Enter}', '5,2{Enter}x{F10}'):
            with self.subTest(keys=keys):
                self.assertTrue(in_submenu(run(POISSON + keys), 4))
        r = run(POISSON + '{F10}{Home}{Enter}{F10}')
        self.assertEqual(r.row(5), pad("Μέσος:"))

    def test_a_large_negative_mean_overflows(self):
        r = run(POISSON + '3,-100{Enter}')
        self.assertEqual(r.row(25).strip(), OVERFLOW)


class TrigCalculator(ScreenCase):
    MENU = box("◄═════  Τριγωνομετρικός Υπολογιστής ═════►", 18) + [
        " " * 21 + "Συντεταγμένες -> Γωνία,Απόσταση (1)",
        " " * 21 + "Γωνία,Απόσταση -> Συντεταγμένες (2)",
        " " * 30 + "Ε Ξ Ο Δ Ο Σ  [ESC]",
        RULE,
    ]

    def test_menu_and_keys_that_do_nothing(self):
        r = run(TRIG + '3a{Down}{Space}')
        for i in range(-5, 0):
            self.assertRows(r, 1, self.MENU + [""] * 17, i)
            self.assertEqual(r.snaps[i]['tones'], [])
        self.assertNormalColours(r)

    def test_escape_returns_to_the_submenu(self):
        self.assertTrue(in_submenu(run(TRIG + '{Esc}'), 6))

    def test_coordinates_to_angle_and_distance(self):
        cases = [('1', '1', " 45 ", " 1.414214 "), ('-1', '1', " 135 ", " 1.414214 "),
                 ('-1', '-1', " 225 ", " 1.414214 "), ('1', '-1', " 315 ", " 1.414214 "),
                 ('1', '0', " 0 ", " 1 "), ('-1', '0', " 180 ", " 1 "), ('3', '4', " 53.1301 ", " 5 ")]
        for x, y, angle, distance in cases:
            with self.subTest(x=x, y=y):
                r = run(TRIG + '1' + x + '{Enter}' + y + '{Enter}')
                self.assertRows(r, 1, self.MENU + ["", "", "Ορισε το X:" + x, "Ορισε το Y:" + y, "", "",
                                                   "     Γωνία:" + angle + "°", "  Απόσταση:" + distance] +
                                [""] * 9)
                self.assertEqual(r.row(25).strip(), "* Πατήστε ενα πλήκτρο *")

    def test_angle_and_distance_to_coordinates(self):
        # π is taken as 3.141592653589, so a right angle leaves X a little above 0
        cases = [('90', '2', 7.93e-13, 2), ('-90', '1', 3.97e-13, -1), ('45', '2', 1.414214, 1.414214),
                 ('180', '1', -1, 7.93e-13)]
        for angle, distance, x, y in cases:
            with self.subTest(angle=angle):
                r = run(TRIG + '2' + angle + '{Enter}' + distance + '{Enter}')
                self.assertRows(r, 8, ["", "", "Ορισε την Γωνία:" + angle, "Ορισε Απόσταση :" + distance, ""])
                for row, prefix, value in ((13, "     X=", x), (14, "     Y=", y)):
                    self.assertTrue(r.row(row).startswith(prefix))
                    self.assertAlmostEqual(float(r.row(row)[7:]) / value, 1, places=2)
                self.assertRows(r, 15, [""] * 9)

    def test_after_a_conversion_a_key_redraws_the_menu(self):
        r = run(TRIG + '11{Enter}1{Enter}x')
        self.assertRows(r, 1, self.MENU + [""] * 17)

    def test_zero_x_divides_by_zero(self):
        for y in ('5', '0'):
            with self.subTest(y=y):
                self.assertEqual(run(TRIG + '10{Enter}' + y + '{Enter}').row(25).strip(), DIVISION)


if __name__ == '__main__':
    unittest.main()
