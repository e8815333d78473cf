"""The normal and inverse normal screens, the binomial and Poisson screens and
the trigonometric calculator, through the headless device; their figures
against references computed here exactly (fractions, integers) or to 28
digits and more (decimal)."""
import math
import re
import unittest
from decimal import Decimal, localcontext
from fractions import Fraction

from harness import ESC_HINT_ROW, run

PROBABILITY = '{Down}{Enter}'  # the submenu selects only on Enter
NORMAL = PROBABILITY + '{Enter}'
INVERSE = PROBABILITY + '{Down}{Enter}'
BINOMIAL = PROBABILITY + '{Down}{Down}{Enter}'
POISSON = PROBABILITY + '{Down}{Down}{Down}{Enter}'
TRIG = PROBABILITY + '{Down}' * 5 + '{Enter}'

RULE = "─" * 80
RISING = [[50 * i, 1 / i] for i in range(1, 9)]
OVERFLOW = ">>> Υπερχείληση <<<"


def pad(text):
    return text.ljust(80)


def box(title, left):
    """The title box with `left` blanks before the title."""
    return ["╔" + "═" * 78 + "╗", "║" + " " * left + title + " " * (78 - left - len(title)) + "║",
            "╚" + "═" * 78 + "╝"]


def entry_screen(title, left, header, entry_row):
    """The screen of a normal-distribution screen after mean 100, deviation 15 and one entry."""
    return box(title, left) + ["", "Μέσος:100", "Τυπ.Απόκλιση:15", "", "", "", RULE, header, RULE, entry_row,
                               RULE] + [""] * 10 + [ESC_HINT_ROW]


def machin_pi():
    """π to 95 digits, by Machin's formula."""
    with localcontext() as c:
        c.prec = 95

        def arctan_inverse(n):
            total, term, k = Decimal(0), Decimal(1) / n, 0
            while term > Decimal(10) ** -95:
                total += (term if k % 2 == 0 else -term) / (2 * k + 1)
                term /= n * n
                k += 1
            return total
        return 16 * arctan_inverse(5) - 4 * arctan_inverse(239)


PI = machin_pi()


def phi(z):
    """P(value <= z) for the standard normal distribution, from the Taylor
    series of the error function at 90 digits: for |z| <= 10 the largest term
    is below 1E22, so the cancellation leaves more than 60 digits, and the
    tail Φ(-10) ~ 7.6E-24 keeps more than 40."""
    with localcontext() as c:
        c.prec = 90
        x = Decimal(z) / Decimal(2).sqrt()
        total, term, n = Decimal(0), x, 0  # term = (-1)^n x^(2n+1) / n!
        while abs(term) > Decimal(10) ** -85:
            total += term / (2 * n + 1)
            n += 1
            term = -term * x * x / n
        value = (1 + 2 / PI.sqrt() * total) / 2
    return +value


def density(z):
    z = Decimal(z)
    return (-z * z / 2).exp() / (2 * PI).sqrt()


def upper_tail(z):
    """P(value > z): from phi up to a score of 10; beyond, the density times
    Laplace's continued fraction 1 / (z + 1 / (z + 2 / (z + 3 / ...))), of
    which 200 levels leave far more than 40 digits there."""
    if z <= 10:
        return phi(-z)
    with localcontext() as c:
        c.prec = 60
        fraction = Decimal(0)
        for k in range(200, 0, -1):
            fraction = k / (z + fraction)
        return density(z) / (z + fraction)


def upper_quantile(p):
    """The score whose upper tail is p (0 < p <= .5): Newton's iteration on
    the tail from √(-2 ln p), above the root, until the step is below 1E-25."""
    p = Decimal(p)
    z = (-2 * p.ln()).sqrt()
    while True:
        step = (upper_tail(z) - p) / density(z)
        z += step
        if abs(step) < Decimal('1e-25'):
            return z


def shown_numbers(text):
    """The numbers of a row, overflow marks and percent signs taken off."""
    return [Decimal(t) for t in re.findall(r"-?\d*\.?\d+(?:E[-+]\d+)?", text.replace('%', ' '))]


def half_unit_of_seventh_digit(x):
    return Decimal(5).scaleb(math.floor(abs(x).log10()) - 7) if x else Decimal(0)


def in_submenu(r, entry):
    """True when the last snapshot shows the probability submenu with its bar on `entry`."""
    return r.row(3)[38:41] == "-2-" and r.attr(4 + entry, 15) == 0xE0


class ScreenCase(unittest.TestCase):
    def assertRows(self, r, first, rows, i=-1):
        for n, row in enumerate(rows):
            self.assertEqual(r.row(first + n, i), pad(row), f"row {first + n}")

    def assertRounded(self, shown, exact, half_unit, what):
        """The shown figure is the exact one rounded: within half a unit of its
        last place (a hair more, for a tie that binary fractions resolve either way)."""
        self.assertLessEqual(abs(Decimal(shown) - Decimal(exact)), Decimal(half_unit) * (1 + Decimal('1e-9')),
                             f"{what}: shown {shown}, exact {exact}")

    def assertNormalColours(self, r, last_row=24):
        for row in range(1, last_row + 1):
            self.assertEqual({r.attr(row, c) for c in range(1, 81)}, {0x07}, f"row {row}")


class Normal(ScreenCase):
    def test_screen_for_one_value(self):
        r = run(NORMAL + '100{Enter}15{Enter}130{Enter}')
        # the prompt is shown again over the row's first three characters
        self.assertRows(r, 1, entry_screen(
            "Κανονική Κατανομή", 31, "    X         Z        F             P         1-P       P-.5",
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

    def test_figures_against_the_distribution_function(self):
        # every shown digit of Z, F and the three percentages, for means of 0
        # and others, tails to Φ(-6), and a score of .01 from a deviation of .01
        cases = [('0', '1', '1.96'), ('0', '1', '-1'), ('0', '1', '0'), ('0', '2.5', '-3.3'), ('100', '15', '130'),
                 ('100', '15', '77.5'), ('-5', '.5', '-4.2'), ('0', '1', '4.5'), ('0', '1', '-6'),
                 ('10', '3', '10.0004'), ('100', '.01', '100.0001'), ('1E6', '.3', '1000000.17'),
                 # a deviation whose product with √(2π) leaves the double range
                 ('0', '1E308', '1E308')]
        for mean, deviation, x in cases:
            with self.subTest(mean=mean, deviation=deviation, x=x):
                r = run(NORMAL + mean + '{Enter}' + deviation + '{Enter}' + x + '{Enter}')
                z_shown, f_shown, p_shown, q_shown, half_shown = shown_numbers(r.row(13))
                difference = Decimal(x) - Decimal(mean)
                z = abs(difference) / Decimal(deviation)
                p = phi(z if difference >= 0 else -z)
                self.assertRounded(z_shown, z, '.0005', "Z")
                self.assertRounded(f_shown, density(z) / Decimal(deviation), '.000005', "F")
                self.assertRounded(p_shown, 100 * p, '.0005', "P")
                self.assertRounded(q_shown, 100 * (1 - p), '.0005', "1-P")
                self.assertRounded(half_shown, 100 * p - 50, '.0005', "P-.5")

    def test_a_new_value_replaces_the_row(self):
        r = run(NORMAL + '100{Enter}15{Enter}300{Enter}130{Enter}')
        self.assertEqual(r.row(13), pad("X:>         2.000    0.00360       97.725%    2.275%     47.725%     "))

    def test_a_tiny_deviation_overflows_the_density_field(self):
        r = run(NORMAL + '100{Enter}.01{Enter}100.0001{Enter}')
        self.assertEqual(r.row(13), pad("X:>         0.010    %39.89223       50.399%   49.601%      0.399%    "))

    def test_ends_on_an_empty_or_blank_entry(self):
        for keys in ('{Enter}', '   {Enter}', '100{Enter}15{Enter}{Enter}', '100{Enter}15{Enter}   {Enter}'):
            with self.subTest(keys=keys):
                r = run(NORMAL + keys)
                self.assertTrue(in_submenu(r, 1))
                self.assertEqual(r.last['tones'], [])

    def test_a_typed_zero_is_a_mean(self):
        r = run(NORMAL + '0{Enter}1{Enter}1.96{Enter}')
        self.assertRows(r, 5, ["Μέσος:0", "Τυπ.Απόκλιση:1"])
        self.assertEqual(r.row(13), pad("X:>         1.960    0.05844       97.500%    2.500%     47.500%    "))

    def test_scores_beyond_the_single_and_the_double_range(self):
        # 1E60 no longer fails: it overflows its picture field
        r = run(NORMAL + '100{Enter}1E-30{Enter}1E30{Enter}')
        self.assertEqual(r.row(13), pad("X:>        % 1.000E+60    0.00000       %100.000%    0.000%     50.000%    "))
        r = run(NORMAL + '100{Enter}1E-300{Enter}1E300{Enter}')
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
    ROW_05 = "  α: .05       1.644854      124.6728      75.3272"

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
            ('.95', "  α: .05       1.644854      75.3272       124.6728"),
            ('.95{Enter}.05', self.ROW_05),  # reflection depends only on the value itself
            ('.975', "  α: .025      1.959964      70.60054      129.3995"),
        ]
        for typed, row in cases:
            with self.subTest(alpha=typed):
                r = run(INVERSE + '100{Enter}15{Enter}' + typed + '{Enter}')
                self.assertEqual(r.row(13), pad(row))
                self.assertEqual(r.row(14), RULE)

    def test_figures_against_the_quantile(self):
        # all seven digits of Z and of both values, tails from 1E-10, areas
        # near one half, reflected areas, and a mean of 0
        cases = [('100', '15', a) for a in ('.05', '.95', '.025', '.975', '.3', '.001', '1E-10', '.4999', '.99')]
        cases += [('0', '1', '.025'), ('-3', '.2', '.1'), ('1E6', '2', '.9999')]
        # areas below the normal doubles, whose tail and density underflow
        cases += [('0', '1', '1E-300'), ('0', '1', '1E-310'), ('100', '15', '1E-320'), ('0', '1', '5E-324')]
        for mean, deviation, typed in cases:
            with self.subTest(mean=mean, deviation=deviation, alpha=typed):
                r = run(INVERSE + mean + '{Enter}' + deviation + '{Enter}' + typed + '{Enter}')
                _, z_shown, first_shown, second_shown = shown_numbers(r.row(13)[5:])
                reflected = Decimal(typed) > Decimal('.5')
                # the area the double holds: a subnormal one keeps only a few of the typed digits
                held = Decimal(float(typed)) if Decimal(typed) < Decimal('1E-300') else Decimal(typed)
                z = upper_quantile(1 - held if reflected else held)
                upper = Decimal(mean) + z * Decimal(deviation)
                lower = Decimal(mean) - z * Decimal(deviation)
                first, second = (lower, upper) if reflected else (upper, lower)
                self.assertRounded(z_shown, z, half_unit_of_seventh_digit(z), "Z")
                self.assertRounded(first_shown, first, half_unit_of_seventh_digit(first), "X(1-p(α))")
                self.assertRounded(second_shown, second, half_unit_of_seventh_digit(second), "X(p(α))")

    def test_a_half_gives_a_zero_score_and_the_mean_on_both_sides(self):
        r = run(INVERSE + '100{Enter}15{Enter}.5{Enter}')
        self.assertEqual(r.row(13)[5:].split(), [".5", "0", "100", "100"])

    def test_areas_outside_the_range_are_refused_with_a_beep(self):
        # an area of 1 reflects to 0, whose score is infinite: refused like 0;
        # the message clears what a longer row left on the entry row
        for first in ('.05', '.47'):
            for typed in ('0', '-.2', '1.5', 'abc', '1', '1.0', '.99999999999999999'):
                with self.subTest(first=first, alpha=typed):
                    r = run(INVERSE + '0{Enter}15{Enter}' + first + '{Enter}' + typed + '{Enter}')
                    self.assertEqual(r.row(13), pad("  α: " + " " * 14 + "0 < P(α) < 1"))
                    self.assertEqual(r.last['beeps'], 1)
                    self.assertEqual(r.last['cursor'], [13, 6])
                    self.assertNotIn(">>>", r.row(25))  # no failure on the strip
        # and the prompt is there again for an area that is answered
        r = run(INVERSE + '100{Enter}15{Enter}1{Enter}.05{Enter}')
        self.assertEqual(r.row(13), pad(self.ROW_05))

    def test_every_value_starts_in_the_zone_of_its_heading(self):
        # a score of 14 characters used to push the next value a zone on, and
        # with a mean of 0 the last one onto the rule; a long area pushes the
        # score one blank past its zone's first column, still under "Z"
        cases = [
            ('100', '.47', "  α: .47       7.526986E-02  101.129       98.87095"),
            ('0', '.47', "  α: .47       7.526986E-02  1.129048     -1.129048"),
            ('0', '.53', "  α: .47       7.526986E-02 -1.129048      1.129048"),
            ('-1E6', '.4999999', "  α: .4999999  2.506628E-07 -1000000      -1000000"),
            ('100', '1.234567E-11', "  α: 1.234567E-11  6.675189  200.1278     -.1278381"),
        ]
        for mean, typed, row in cases:
            with self.subTest(mean=mean, alpha=typed):
                r = run(INVERSE + mean + '{Enter}15{Enter}' + typed + '{Enter}')
                self.assertEqual(r.row(13), pad(row))
                self.assertEqual(r.row(14), RULE)

    def test_ends_on_an_empty_entry_and_a_typed_zero_is_a_mean(self):
        for keys in ('{Enter}', '100{Enter}15{Enter}.05{Enter}{Enter}'):
            with self.subTest(keys=keys):
                self.assertTrue(in_submenu(run(INVERSE + keys), 2))
        r = run(INVERSE + '0{Enter}1{Enter}.025{Enter}')
        self.assertEqual(r.row(13), pad("  α: .025      1.959964      1.959964     -1.959964"))


def binomial_terms(n, k, p):
    """P(exactly k) and P(at most k) as exact fractions, p given as a decimal text."""
    p = Fraction(p)
    a, b = p.numerator, p.denominator
    terms = [math.comb(n, i) * a ** i * (b - a) ** (n - i) for i in range(k + 1)]
    return Fraction(terms[-1], b ** n), Fraction(sum(terms), b ** n)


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

    def test_figures_against_exact_fractions_up_to_a_thousand_trials(self):
        # the counts whose coefficient or power left the range before, and
        # probabilities near 0 and 1
        cases = [(5, 3, '.25'), (20, 7, '.35'), (100, 50, '.5'), (269, 134, '.5'), (270, 135, '.5'),
                 (200, 100, '.999'), (1000, 500, '.5'), (1000, 300, '.3'), (1000, 2, '.001'),
                 (1000, 990, '.99'), (1000, 1000, '.999'), (1000, 0, '1E-5'), (777, 400, '.51')]
        r = run(BINOMIAL + ''.join(f'{n},{k},{p}{{Enter}}' for n, k, p in cases))
        for row, (n, k, p) in enumerate(cases, start=8):
            with self.subTest(line=(n, k, p)):
                prefix = f"λ, κ, p? {n},{k},{p} ==>  "
                self.assertEqual(r.row(row)[:len(prefix)], prefix)
                term_shown, sum_shown = shown_numbers(r.row(row)[len(prefix):])
                term, total = binomial_terms(n, k, p)
                self.assertRounded(term_shown, Decimal(100 * term.numerator) / term.denominator, '.0005', "P(κ)")
                self.assertRounded(sum_shown, Decimal(100 * total.numerator) / total.denominator, '.0005', "ΣP(κ)")
        self.assertEqual(r.row(25), ESC_HINT_ROW)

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


def poisson_terms(last, mean):
    """(count, P, Σ) for the counts 0 to `last`, to 50 digits, λ given as a decimal text."""
    with localcontext() as c:
        c.prec = 50
        mean = Decimal(mean)
        p = (-mean).exp()
        rows, total = [], Decimal(0)
        for i in range(last + 1):
            if i:
                p = p * mean / i
            total += p
            rows.append((i, +p, +total))
        return rows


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
            ('2,100', [" 0      0.000000   0.000000", " 1      0.000000   0.000000", " 2      0.000000   0.000000"]),
        ]
        for line, rows in cases:
            with self.subTest(line=line):
                r = run(POISSON + line + '{Enter}')
                self.assertRows(r, 8, ["K, λ? " + line] + self.TABLE_HEAD + rows + [""] * (13 - len(rows)))

    def test_terms_against_high_precision_values(self):
        # every visible row; a λ of 750 and of 1000, whose e^-λ is below the
        # double range, still gives the terms around its mean
        for line in ('12,3.7', '20,.001', '160,150', '760,750', '1000,1000'):
            with self.subTest(line=line):
                r = run(POISSON + line + '{Enter}')
                last, mean = line.split(',')
                expected = poisson_terms(int(last), mean)
                shown = [shown_numbers(r.row(row)) for row in range(1, 25)
                         if re.match(r"^ ?%?\d+ +%?-?\d*\.\d{6} +%?-?\d*\.\d{6} *$", r.row(row))]
                self.assertGreaterEqual(len(shown), min(int(last) + 1, 13))
                self.assertEqual([int(count) for count, _, _ in shown], [i for i, _, _ in expected[-len(shown):]])
                for (count, p_shown, sum_shown), (_, p, total) in zip(shown, expected[-len(shown):]):
                    self.assertRounded(p_shown, p, '.0000005', f"P({count})")
                    self.assertRounded(sum_shown, total, '.0000005', f"Σ({count})")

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

    def test_a_negative_count_or_mean_is_refused_and_asked_again(self):
        # λ = -2 gave "probabilities" 7.389056, -14.778112, …; a negative K a
        # lone row for count 0
        k_message, mean_message = " == ** Λάθος: K => 0 ", " == ** Λάθος: λ => 0 "
        cases = [('5,-2', [mean_message]), ('-3,2', [k_message]), ('3,-1000', [mean_message]),
                 ('-1,-.5', [k_message, mean_message]), ('-32768,1E-300', [k_message])]
        for line, messages in cases:
            with self.subTest(line=line):
                r = run(POISSON + line + '{Enter}')
                self.assertRows(r, 8, ["K, λ? " + line + messages[0], *messages[1:], "K, λ? "])
                self.assertEqual(r.last['tones'], RISING * len(messages))
        # the next line is answered under the refused one; F10 still leaves
        r = run(POISSON + '5,-2{Enter}2,1{Enter}')
        self.assertRows(r, 8, ["K, λ? 5,-2" + mean_message, "K, λ? 2,1", RULE])
        self.assertEqual(r.row(15), pad(" 2      0.183940   0.919699"))
        self.assertTrue(in_submenu(run(POISSON + '5,-2{Enter}{F10}'), 4))


def held(text):
    """The decimal a typed coordinate is held as (a double)."""
    return Decimal(float(text))


def exact_distance(x, y):
    with localcontext() as c:
        c.prec = 50
        return (held(x) ** 2 + held(y) ** 2).sqrt()


def exact_angle(x, y):
    """The angle in degrees, 0 ≤ angle < 360, of the point as held; 0 at the origin."""
    x, y = held(x), held(y)
    with localcontext() as c:
        c.prec = 50
        if x == 0:
            return Decimal(0) if y == 0 else Decimal(90) if y > 0 else Decimal(270)
        ratio = abs(y) / abs(x)
        # arctan by its series on a reduced argument: t -> t / (1 + √(1 + t²)) halves the angle
        t, halvings = (1 / ratio, -1) if ratio > 1 else (ratio, 1)
        doublings = 0
        while t > Decimal('0.1'):
            t = t / (1 + (1 + t * t).sqrt())
            doublings += 1
        total, term, k = Decimal(0), t, 0
        while abs(term) > Decimal(10) ** -60:
            total += term / (2 * k + 1)
            term = -term * t * t
            k += 1
        first_quadrant = total * 2 ** doublings * 180 / PI
        if halvings < 0:
            first_quadrant = 90 - first_quadrant
        if x > 0:
            return first_quadrant if y >= 0 else 360 - first_quadrant if first_quadrant else Decimal(0)
        return 180 - first_quadrant if y >= 0 else 180 + first_quadrant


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
                 ('1', '0', " 0 ", " 1 "), ('-1', '0', " 180 ", " 1 "), ('3', '4', " 53.1301 ", " 5 "),
                 # squares below and beyond the double range, distances within it
                 ('1E-300', '1E-300', " 45 ", " 1.414214E-300 "), ('-1E200', '1E200', " 135 ", " 1.414214E+200 ")]
        for x, y, angle, distance in cases:
            with self.subTest(x=x, y=y):
                r = run(TRIG + '1' + x + '{Enter}' + y + '{Enter}')
                self.assertRows(r, 1, self.MENU + ["", "", "Ορισε το X:" + x, "Ορισε το Y:" + y, "", "",
                                                   "     Γωνία:" + angle + "°", "  Απόσταση:" + distance] +
                                [""] * 9)
                self.assertEqual(r.row(25).strip(), "* Πατήστε ενα πλήκτρο *")

    def assertCoordinates(self, angle, distance, x, y):
        r = run(TRIG + '2' + angle + '{Enter}' + distance + '{Enter}')
        self.assertRows(r, 8, ["", "", "Ορισε την Γωνία:" + angle, "Ορισε Απόσταση :" + distance, ""])
        self.assertRows(r, 13, ["     X=" + x, "     Y=" + y] + [""] * 9)

    def test_whole_quarter_turns_give_exact_coordinates(self):
        cases = [('0', '2', " 2 ", " 0 "), ('90', '2', " 0 ", " 2 "), ('180', '1', "-1 ", " 0 "),
                 ('270', '3', " 0 ", "-3 "), ('360', '2', " 2 ", " 0 "), ('-90', '1', " 0 ", "-1 "),
                 ('-180', '1', "-1 ", " 0 "), ('-270', '1', " 0 ", " 1 "), ('450', '1', " 0 ", " 1 "),
                 ('-720', '5', " 5 ", " 0 "), ('9000000000000180', '4', "-4 ", " 0 ")]
        for angle, distance, x, y in cases:
            with self.subTest(angle=angle):
                self.assertCoordinates(angle, distance, x, y)

    def test_other_angles_against_the_reduced_angle(self):
        # a turn of 1E6° is 2777 turns and 280°
        for angle, reduced in (('45', 45), ('30', 30), ('-60', -60), ('1E6', 280), ('123.4', 123.4)):
            with self.subTest(angle=angle):
                r = run(TRIG + '2' + angle + '{Enter}2{Enter}')
                (x_shown,), (y_shown,) = shown_numbers(r.row(13)), shown_numbers(r.row(14))
                x, y = 2 * math.cos(math.radians(reduced)), 2 * math.sin(math.radians(reduced))
                self.assertRounded(x_shown, x, half_unit_of_seventh_digit(Decimal(x)), "X")
                self.assertRounded(y_shown, y, half_unit_of_seventh_digit(Decimal(y)), "Y")

    def test_after_a_conversion_a_key_redraws_the_menu(self):
        r = run(TRIG + '11{Enter}1{Enter}x')
        self.assertRows(r, 1, self.MENU + [""] * 17)

    def test_every_point_has_its_angle_and_distance(self):
        # the axis X = 0, the origin, and coordinates whose quotient or squares
        # leave the double range; the reference from the exact coordinates:
        # the angle by quadrant from arctan of |Y / X| in decimals of 50
        # digits, the distance as the root of the exact sum of squares
        cases = [('0', '5'), ('0', '-5'), ('-0', '-1'), ('0', '0'), ('-0', '0'), ('1E-300', '1E300'),
                 ('5E-324', '1'), ('-5E-324', '-1'), ('1E300', '1E-300'), ('-1', '1E-300'), ('-1E300', '-1E300'),
                 ('1', '-1E-300'), ('3', '-4'), ('-2.5', '1E-20')]
        for x, y in cases:
            with self.subTest(x=x, y=y):
                r = run(TRIG + '1' + x + '{Enter}' + y + '{Enter}')
                self.assertEqual(r.row(25).strip(), "* Πατήστε ενα πλήκτρο *")
                (angle_shown,), (distance_shown,) = shown_numbers(r.row(14)), shown_numbers(r.row(15))
                self.assertEqual(r.row(14).rstrip()[-1], "°")
                self.assertRounded(distance_shown, exact_distance(x, y),
                                   half_unit_of_seventh_digit(exact_distance(x, y)), "distance")
                angle = exact_angle(x, y)
                # an angle a hair below 360 is the direction 0
                if angle_shown == 0 and angle > 359:
                    angle -= 360
                self.assertRounded(angle_shown, angle, half_unit_of_seventh_digit(angle), "angle")


if __name__ == '__main__':
    unittest.main()
