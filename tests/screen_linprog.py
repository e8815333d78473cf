"""The linear-programming screen: keyboard entry and the model file it writes,
reading model files, the model display and the four outcomes of the simplex
solver, through the headless device."""
import re
import unittest

from harness import run
from opres_common import RULE, STRIP, before, centred, check_failures, check_refusals, keys_in, rows

OPEN = '{Down}{Down}{Enter}g'
EXAMPLE_FILE = b"MAX\r\n 2 \r\n 3 \r\n 1  0  4 \r\n 0  2  12 \r\n 3  2  18 \r\n 3  5 \r\n"
# the example typed at the keyboard: counts, kind, save name, rows, objective
EXAMPLE_KEYS = '{Enter}2{Enter}3{Enter}1{Enter}1{Enter}0{Enter}4{Enter}0{Enter}2{Enter}12{Enter}' \
               '3{Enter}2{Enter}18{Enter}3{Enter}5{Enter}'


def from_file(content, name='m.dat', more=''):
    return run(OPEN + name + '{Enter}' + more, files={name: content})


class KeyboardEntry(unittest.TestCase):
    def test_example_written_to_lp_dat_and_solved(self):
        r = run(OPEN + EXAMPLE_KEYS)
        self.assertEqual(r.files, {'Lp.Dat': EXAMPLE_FILE})
        self.assertEqual(before(r, OPEN + '{Enter}2{Enter}3{Enter}')[9], "> (1)Μέγιστο / (2)Ελάχιστο :".ljust(80))
        s = before(r, OPEN + '{Enter}2{Enter}3{Enter}1')
        self.assertEqual(s[4:12], rows("> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):", "", "> Αριθμός μεταβλητών :2",
                                       "> Αριθμός περιορισμών:3", "", "> (1)Μέγιστο / (2)Ελάχιστο :1", "",
                                       "Ονομα αρχείου αποθήκευσης:Lp.Dat"))
        # the name offered stands in reverse video until a key replaces or edits it
        i = keys_in(OPEN + '{Enter}2{Enter}3{Enter}1')
        self.assertEqual([r.attr(12, c, i) for c in range(26, 34)], [0x07] + [0xE0] * 6 + [0x07])
        s = before(r, OPEN + '{Enter}2{Enter}3{Enter}1{Enter}1{Enter}0{Enter}')
        self.assertEqual(s[:7], rows("Περιορισμός # 1", "─" * 20, "", "Μεταβλητή # 1 ? 1", "Μεταβλητή # 2 ? 0",
                                     "─" * 20, " ≤ Φράγμα ? "))
        # the constraint number blinks in light cyan
        i = keys_in(OPEN + '{Enter}2{Enter}3{Enter}1{Enter}')
        self.assertEqual([r.attr(1, c, i) for c in range(13, 18)], [0x07, 0x1B, 0x1B, 0x1B, 0x07])
        s = before(r, OPEN + EXAMPLE_KEYS[:-len('5{Enter}')])
        self.assertEqual(s[:4], rows("Αντικειμενική εξίσωση", "─" * 20, "Μεταβλητή # 1  ? 3", "Μεταβλητή # 2  ? "))
        self.assertEqual(r.screen(), rows(
            RULE, centred("Μήτρα περιορισμών - εξισώσεων"),
            "1*X(1) + 0*X(2)   ≤ 4", "0*X(1) + 2*X(2)   ≤ 12", "3*X(1) + 2*X(2)   ≤ 18",
            RULE, centred("Αντικειμενική συνάρτηση:"), "MAX [ 3*X(1) + 5*X(2) ]", RULE,
            centred("Βέλτιστη λύση για MAX μετα  3 βηματισμούς"), RULE,
            " " * 28 + " X(1) = 2", " " * 28 + " X(2) = 6", RULE,
            centred("Βέλτιστη λύση της συνάρτησης = 36"), RULE) + [" " * 80] * 8 + [STRIP])
        self.assertEqual({r.attr(25, c) for c in range(1, 80)}, {0xE0})

    def test_min_with_a_named_file_and_fractional_entries(self):
        keys = OPEN + '{Enter}2{Enter}2{Enter}2my.lp{Enter}1{Enter}1{Enter}4{Enter}' \
                      '1{Enter}3{Enter}6.000001{Enter}2{Enter}.25{Enter}'
        r = run(keys)
        # numbers written as typed, beyond the 7 digits shown
        self.assertEqual(r.files, {'my.lp': b"MIN\r\n 2 \r\n 2 \r\n 1  1  4 \r\n 1  3  6.000001 \r\n 2  .25 \r\n"})
        s = before(r, OPEN + '{Enter}2{Enter}2{Enter}2my.lp{Enter}1{Enter}1{Enter}')
        self.assertEqual(s[6], "≥  Φράγμα ? ".ljust(80))
        self.assertEqual(r.row(7), "MIN [ 2*X(1) + .25*X(2) ]".ljust(80))

    def test_zero_count_or_escape_ends_without_a_file(self):
        for keys in ('{Enter}0{Enter}', '{Enter}{Enter}', '{Enter}2{Enter}0{Enter}', '{Enter}2{Enter}3{Enter}x{Esc}'):
            with self.subTest(keys=keys):
                r = run(OPEN + keys + 'q')
                self.assertEqual(r.files, {})
                self.assertIn("Γραμμικός Προγραμματισμός", r.row(6))  # the submenu again
                self.assertEqual(r.last['end'], 'input')

    def test_failure_while_writing_leaves_the_earlier_file(self):
        # a count beyond 16 bits fails once the file is being written
        # (Lp.Dat exists: the user agrees to replace it)
        r = run(OPEN + '{Enter}40000{Enter}1{Enter}1{Enter}Ν', files={'Lp.Dat': EXAMPLE_FILE})
        self.assertEqual(r.row(25).strip(), ">>> Υπερχείληση <<<")
        self.assertEqual(r.row(12), "Ονομα αρχείου αποθήκευσης:Lp.Dat".ljust(80))
        self.assertEqual(r.files, {'Lp.Dat': EXAMPLE_FILE})

    def test_non_numbers_are_asked_again(self):
        r = run(OPEN + '{Enter}abc{Enter}')
        self.assertEqual(r.screen()[6:10], rows("> Αριθμός μεταβλητών :abc", "Redo from start",
                                                "> Αριθμός μεταβλητών :", ""))


class ExactAsWritten(unittest.TestCase):
    def test_values_taken_digit_for_digit(self):
        # 3x <= 1.00000000000000005 and x >= .33333333333333335 hold at
        # x = .33333333333333335 exactly; the shortest decimals of their
        # doubles (1, .33333333333333337) leave no point, and were taken
        optimal = ["Βέλτιστη λύση για", " " * 28 + " X(1) = .3333333", "Βέλτιστη λύση της συνάρτησης = .3333333"]
        cases = [
            (b"MAX\n1 2\n3 1.00000000000000005\n-1 -.33333333333333335\n1\n", optimal),
            (b"MIN\n1 2\n-3 -1.00000000000000005\n1 .33333333333333335\n1\n", optimal),
            # a decimal comma in a spreadsheet's file
            ("MAX;1;2\n3;1,00000000000000005\n-1;-0,33333333333333335\n1\n".encode(), optimal),
            # bounds one double holds, 25 digits apart
            (b"MAX\n1 2\n1 .1000000000000000000000001\n-1 -.1000000000000000000000002\n1\n",
             ["*** Δεν υπάρχει καμία λύση ***"]),
        ]
        for content, shown in cases:
            with self.subTest(content=content):
                text = "\n".join(from_file(content).screen())
                for line in shown:
                    self.assertIn(line, text)

    def test_the_objective_its_values_give(self):
        # MAX x1 - x2 + .0000001 x3 with x1 = x2 = 1E+07 and x3 <= 1 among 100
        # idle rows and columns showed 0
        n = 103
        rows_ = [[0] * n + [1] for _ in range(n)]
        rows_[0][0], rows_[0][1], rows_[0][n] = 1, -1, 0
        rows_[1][0], rows_[1][n] = 1, 10000000
        rows_[2][0], rows_[2][n] = -1, -10000000
        rows_[3][2] = 1
        cost = ["1", "-1", ".0000001"] + ["0"] * (n - 3)
        content = f"MAX\n{n}\n{n}\n" + "".join(" ".join(map(str, row)) + "\n" for row in rows_) + " ".join(cost)
        r = from_file(content.encode())
        self.assertEqual(r.row(22), centred("Βέλτιστη λύση της συνάρτησης = .0000001"))

    def test_typed_digits_written_to_the_model_file(self):
        keys = OPEN + '{Enter}1{Enter}2{Enter}1{Enter}3{Enter}1.00000000000000005{Enter}' \
                      '-1{Enter}-.33333333333333335{Enter}1{Enter}'
        r = run(keys)
        self.assertEqual(r.files, {'Lp.Dat': b"MAX\r\n 1 \r\n 2 \r\n 3  1.00000000000000005 \r\n"
                                             b"-1 -.33333333333333335 \r\n 1 \r\n"})
        self.assertEqual(r.row(11), (" " * 28 + " X(1) = .3333333").ljust(80))


class ModelFile(unittest.TestCase):
    def test_min_through_its_dual(self):
        r = from_file(b"MIN\r\n2\r\n2\r\n1 1 4\r\n1 3 6\r\n2 3\r\n")
        self.assertEqual(r.screen()[:16], rows(
            RULE, centred("Μήτρα περιορισμών - εξισώσεων"),
            "1*X(1) + 1*X(2)   ≥ 4", "1*X(1) + 3*X(2)   ≥ 6",
            RULE, centred("Αντικειμενική συνάρτηση:"), "MIN [ 2*X(1) + 3*X(2) ]", RULE,
            centred("Βέλτιστη λύση για MIN μετα  3 βηματισμούς"), RULE,
            " " * 28 + " X(1) = 3", " " * 28 + " X(2) = 1", RULE,
            centred("Βέλτιστη λύση της συνάρτησης = 9"), RULE, ""))

    def test_outcomes_without_an_optimum(self):
        cases = [
            ("unbounded", b"MAX\n2 1 1 -1 1 1 1", ["1*X(1)-1*X(2)   ≤ 1"], "*** Η λύση είναι απεριόριστη ***"),
            ("no solution", b"MIN\n2\n2\n-1 0 1\n0 -1 1\n1 1\n", ["-1*X(1) + 0*X(2)   ≥ 1", "0*X(1)-1*X(2)   ≥ 1"],
             "*** Δεν υπάρχει καμία λύση ***"),
            ("max without a feasible point", b"MAX\n1 2\n1 -1\n1 3\n1\n", ["1*X(1)   ≤-1", "1*X(1)   ≤ 3"],
             "*** Δεν υπάρχει καμία λύση ***"),
            ("min with a negative cost", b"MIN\n1 1\n1 1\n-1\n", ["1*X(1)   ≥ 1"], "*** Η λύση είναι απεριόριστη ***"),
        ]
        for name, content, constraints, message in cases:
            with self.subTest(name):
                r = from_file(content)
                m = len(constraints)
                self.assertEqual(r.screen()[2:2 + m], rows(*constraints))
                self.assertEqual(r.screen()[5 + m:8 + m], rows(RULE, "", message))
                self.assertEqual(r.row(25), STRIP)

    def test_models_the_slack_basis_gets_wrong(self):
        # (model file, its constraint rows, the values X(j), the objective)
        cases = [
            # Beale's model, which cycles under the largest-coefficient rule
            (b"MAX\n4 3\n.25 -8 -1 9 0\n.5 -12 -.5 3 0\n0 0 1 0 1\n.75 -20 .5 -6\n",
             [".25*X(1)-8*X(2)-1*X(3) + 9*X(4)   ≤ 0", ".5*X(1)-12*X(2)-.5*X(3) + 3*X(4)   ≤ 0",
              "0*X(1) + 0*X(2) + 1*X(3) + 0*X(4)   ≤ 1"], ["1", "0", "1", "0"], " 1.25"),
            # x1 + x2 = 4 as two rows: X = 0 breaks the second
            (b"MAX\n2 2\n1 1 4\n-1 -1 -4\n-1 -1\n", ["1*X(1) + 1*X(2)   ≤ 4", "-1*X(1)-1*X(2)   ≤-4"],
             ["4", "0"], "-4"),
            # a negative cost: x1 <= 3 written as -x1 >= -3
            (b"MIN\n2 2\n-1 0 -3\n0 1 1\n-1 1\n", ["-1*X(1) + 0*X(2)   ≥-3", "0*X(1) + 1*X(2)   ≥ 1"],
             ["3", "1"], "-2"),
        ]
        for content, constraints, x, z in cases:
            with self.subTest(content=content):
                r = from_file(content)
                m, n = len(constraints), len(x)
                self.assertEqual(r.screen()[2:2 + m], rows(*constraints))
                self.assertIn("Βέλτιστη λύση για", r.row(m + 7))
                self.assertEqual(r.screen()[m + 8:m + 8 + n], rows(*(" " * 28 + f" X({j}) = {v}" for j, v in enumerate(x, 1))))
                self.assertEqual(r.row(m + 10 + n), centred("Βέλτιστη λύση της συνάρτησης =" + z))

    def test_items_in_any_arrangement_read_as_the_written_form(self):
        written = from_file(EXAMPLE_FILE)
        for content in (b"MAX,2,3,1,0,4,0,2,12,3,2,18,3,5", b"max\n2 3\n1,0,4 0,2\n12\n3 2 18 3\n5\n"):
            with self.subTest(content=content):
                self.assertEqual(from_file(content).screen(), written.screen())

    def test_kind_upper_cased_latin_only(self):
        # the kind runs to the first comma or line end, its blanks around it dropped
        for content in (b"min\n1 1 1 1 1", b"\r\n  min  ,1 1 1 1 1", b"Min,1,1,1,1,1"):
            with self.subTest(content=content):
                self.assertEqual(from_file(content).row(6), "MIN [ 1*X(1) ]".ljust(80))
        for kind in ("MINIMUM", "ΜΙΝ", "MAXX", "MIN 1", "MAX 1 1 1 1 1"):
            with self.subTest(kind=kind):
                r = from_file((kind + "\r\n 1 \r\n 1 \r\n 1  1 \r\n 1 \r\n").encode('utf-8'), more=' q')
                shown = before(r, OPEN + 'm.dat{Enter}')
                self.assertEqual(shown[5], " λάθος σύνταξη για 'ΜΙΝ' ή 'ΜΑΧ'".ljust(80))
                self.assertEqual(shown[24], STRIP)
                self.assertIn("Γραμμικός Προγραμματισμός", r.row(6))  # after the key, the submenu

    def test_signs_of_the_terms(self):
        r = from_file(b"MAX\n2 1 3 -2 6 1 0")
        self.assertEqual(r.row(3), "3*X(1)-2*X(2)   ≤ 6".ljust(80))
        self.assertEqual(r.row(6), "MAX [ 1*X(1) + 0*X(2) ]".ljust(80))

    def test_bad_files(self):
        check_failures(self, OPEN, [
            ('missing', None, ">>> To Αρχείο δεν βρέθηκε <<<"),
            ('short', EXAMPLE_FILE[:EXAMPLE_FILE.index(b" 3  2  18")], ">>> Λάθος Διάταξη Αρχείου <<<"),
            ('empty', b"", ">>> Λάθος Διάταξη Αρχείου <<<"),
            ('count too large', b"MAX\n40000 1", ">>> Υπερχείληση <<<"),
            # the problem of a MAX model has a row a constraint: these fit
            ('many variables', b"MAX\n8000 2\n1 2", ">>> Λάθος Διάταξη Αρχείου <<<"),
            ('many constraints', b"MAX\n1 32767\n1 2", ">>> Λάθος Διάταξη Αρχείου <<<"),
        ])

    def test_a_model_this_machine_cannot_hold(self):
        # 32767 variables and constraints: 8.6 GB of data, and 13 GB of
        # columns and up to 23 GB of basis inverse for the solve
        with open('/proc/meminfo') as f:
            available = next(int(line.split()[1]) * 1024 for line in f if line.startswith('MemAvailable:'))
        if available > 45e9:
            self.skipTest("this machine could hold the largest model")
        r = run(OPEN + 'in.dat{Enter}', files={'in.dat': b"MAX\n32767 32767\n1"})
        self.assertEqual(r.row(25).strip(), ">>> Εξάντληση Μνήμης <<<")

    def test_refused_items_leave_a_message(self):
        check_refusals(self, OPEN, [
            (b"MAX\n0 3", " λάθος σύνταξη: ο αριθμός μεταβλητών πρέπει να είναι θετικός", 6),
            (b"MIN\n2 -1", " λάθος σύνταξη: ο αριθμός περιορισμών πρέπει να είναι θετικός", 6),
        ], ("Γραμμικός Προγραμματισμός", 6))

    def test_a_model_file_larger_than_a_data_file_may_be(self):
        # 700 x 700: 5.9 MB of items, past the 4 MB a data file is read to
        n = 700
        lines = ["MAX", str(n), str(n)]
        for i in range(1, n + 1):
            lines.append(" ".join("1.000000" if j == i else "0.000000" for j in range(1, n + 1)) + f" {i}.000000")
        lines.append(" ".join(["1.000000"] * n))
        content = "\r\n".join(lines).encode()
        self.assertGreater(len(content), 4 << 20)
        r = from_file(content)
        self.assertEqual(r.screen()[-4:-2], rows(centred("Βέλτιστη λύση της συνάρτησης = 245350"), RULE))

    def test_two_hundred_variables_and_constraints(self):
        n = 200
        lines = ["MAX", str(n), str(n)]
        for i in range(1, n + 1):
            lines.append(" ".join("1" if j == i else "0" for j in range(1, n + 1)) + " " + str(i))
        lines.append(" ".join(["1"] * n))
        r = from_file("\r\n".join(lines).encode())
        self.assertEqual(r.screen()[-7:], rows(
            " " * 28 + " X(199) = 199", " " * 28 + " X(200) = 200", RULE,
            centred("Βέλτιστη λύση της συνάρτησης = 20100"), RULE, "", STRIP))

    def test_an_echo_longer_than_the_rows_kept(self):
        # 10,000 rows of 40 zero terms echo 50,000 lines, more than the
        # key prompt pages back through, and few lines follow them: its
        # oldest page holds lines of terms running on from each other,
        # nothing left from the screen before
        n, m = 40, 10000
        lines = ["MAX", str(n), str(m)] + [" ".join(["0"] * n) + " 5"] * m + [" ".join(["1"] * n)]
        r = from_file("\r\n".join(lines).encode(), more='{PgUp}' * 1800)
        self.assertEqual(r.screen(-2), r.screen())  # the top of what is kept
        oldest = [row.rstrip() for row in r.screen()[:24]]
        for row in oldest:
            self.assertRegex(row, r'^[0-9X()*+ ≤]+$')
        numbers = [int(x) for x in re.findall(r'X\((\d+)\)', ''.join(oldest))]
        self.assertGreater(len(numbers), 100)
        self.assertEqual(numbers[1:], [j % n + 1 for j in numbers[:-1]])
        self.assertIn("*** Η λύση είναι απεριόριστη ***".ljust(80), r.screen(-1801))


if __name__ == '__main__':
    unittest.main()
