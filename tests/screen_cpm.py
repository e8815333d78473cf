"""The critical-path screen: keyboard entry with its notice and re-asks, the
network file it writes, reading network files, the display, the report with
its critical rows and list, and the negative-time message, through the
headless device."""
import csv
import os
import random
import tempfile
import unittest
from decimal import Decimal

from harness import run
from numtext import num
from zones import zone_row
from opres_common import RULE, STRIP, before, check_failures, check_refusals, keys_in, rows

OPEN = '{Down}{Down}{Enter}x'
EXAMPLE_NODES = '3{Enter}1{Enter}1{Enter}2{Enter}1{Enter}1{Enter}4{Enter}2{Enter}2{Enter}3{Enter}1{Enter}4{Enter}'
EXAMPLE_FILE = b" 5 \r\n 3  1  1 \r\n 2  1  1 \r\n 4  2  2  3 \r\n 0  1  4 \r\n"
BRIGHT, NORMAL = 0x0F, 0x07


def zones(*items):
    """Items parted by NextZone: each starts at the next 14-column zone."""
    return "".join(item.ljust(14) for item in items[:-1]) + items[-1]


def task_row(k, d, es, ls):
    return zone_row(num(k), num(d), num(es), num(ls), num(ls - es))


def display(nodes):
    """The network display: node, duration and predecessors per row."""
    lines = [RULE, zones("Κόμβος #", "Διάρκεια", "Προηγούμενοι Κόμβοι"), RULE, zones(" 1", " 0", "-")]
    for k, (d, preds) in enumerate(nodes, start=2):
        lines.append(zone_row(num(k), num(d), "".join(f"{q} " for q in preds)))
    return rows(*lines, RULE)


def report(total, tasks, critical, n):
    return rows(RULE, "Συνολικός Χρόνος Εργου =" + num(total), RULE,
                zones("α/α", "Διάρκεια", "Ε.Χ.", "Υ.Χ.", "Διαφορά"), "═" * 80,
                *[task_row(*t) for t in tasks], RULE,
                "CPM / Κρίσημο Δίκτυο: - 1 " + "".join(f"{k} " for k in critical) + str(n), RULE)


def from_file(content, more=' '):
    return run(OPEN + 'n.dat{Enter}' + more, files={'n.dat': content})


class KeyboardEntry(unittest.TestCase):
    def test_example_written_shown_and_reported(self):
        start = OPEN + '{Enter}net.txt{Enter}'
        r = run(start + '5{Enter}' + EXAMPLE_NODES + ' ')
        self.assertEqual(r.files, {'net.txt': EXAMPLE_FILE})
        s = before(r, start)
        self.assertEqual(s[5:16], rows(
            "> Αρχείο Αποθήκευσης:net.txt", "", "",
            "╔════════════════════════════════════╗",
            "║ *** Προσοχή: ***  (1,0) ... (n,0)  ║",
            "║ Θεωρούμε σαν Aρχικό & Tελικό Κόμβο ║",
            "║ μια μηδενική εργασία.Καλή αρχή...! ║",
            "╚════════════════════════════════════╝", "", "", "Αριθμός Κόμβων (nodes):"))
        self.assertEqual(r.snaps[keys_in(start)]['tones'], [[50 * i, 1 / i] for i in range(1, 9)])
        s = before(r, start + '5{Enter}3{Enter}1{Enter}1{Enter}')
        self.assertEqual(s[:13], rows("", "", "Κόμβος # 2", "═" * 40, "Διαρκεια:? 3", "Αριθμός Προηγούμενων Εργασιών:1",
                                      "-  Εργασία # 1 - Προηγούμενος Κόμβος:1", "═" * 40, "", "", "Κόμβος # 3",
                                      "═" * 40, "Διαρκεια:? "))
        s = before(r, start + '5{Enter}' + EXAMPLE_NODES[:-len('3{Enter}1{Enter}4{Enter}')])
        self.assertEqual(s[17:24], rows("Κόμβος # 4", "═" * 40, "Διαρκεια:? 4", "Αριθμός Προηγούμενων Εργασιών:2",
                                        "." * 40, "-  Εργασία # 1 - Προηγούμενος Κόμβος:2",
                                        "-  Εργασία # 2 - Προηγούμενος Κόμβος:"))
        s = before(r, start + '5{Enter}' + EXAMPLE_NODES[:-len('1{Enter}4{Enter}')])
        self.assertEqual(s[20:24], rows("Κόμβος # 5", "═" * 40, "Διαρκεια: 0  ->(n,0)",
                                        "Αριθμός Προηγούμενων Εργασιών:"))
        shown = before(r, start + '5{Enter}' + EXAMPLE_NODES)
        self.assertEqual(shown[:9], display([(3, [1]), (2, [1]), (4, [2, 3]), (0, [4])]))
        self.assertEqual(shown[24], STRIP)
        tasks = [(2, 3, 0, 0), (3, 2, 0, 1), (4, 4, 3, 3)]
        self.assertEqual(r.screen()[:11], report(7, tasks, [2, 4], 5))
        self.assertEqual(r.row(25), STRIP)
        # the critical rows bright over every printed cell, trailing blank included
        for row, attr, task in zip((6, 7, 8), (BRIGHT, NORMAL, BRIGHT), tasks):
            width = len(task_row(*task))
            self.assertEqual({r.attr(row, c) for c in range(1, width + 1)}, {attr}, f"row {row}")
            self.assertEqual(r.attr(row, width + 1), NORMAL)

    def test_bad_entries_are_asked_again(self):
        start = OPEN + '{Enter}n3{Enter}'
        nodes = '2{Enter}3{Enter}-1{Enter}5{Enter}0{Enter}3{Enter}1{Enter}0{Enter}3{Enter}1{Enter}'
        r = run(start + nodes + '1{Enter}2{Enter} ')
        self.assertEqual(r.files, {'n3': b" 3 \r\n 5  1  1 \r\n 0  1  2 \r\n"})
        s = before(r, start + '2{Enter}')
        self.assertEqual(s[15:17], rows("Αριθμός Κόμβων (nodes):2", "Αριθμός Κόμβων (nodes):"))
        s = before(r, start + nodes)
        self.assertEqual(s[2:12], rows(
            "Κόμβος # 2", "═" * 40, "Διαρκεια:? -1", "? 5",
            "Αριθμός Προηγούμενων Εργασιών:0", "Αριθμός Προηγούμενων Εργασιών:3", "Αριθμός Προηγούμενων Εργασιών:1",
            "-  Εργασία # 1 - Προηγούμενος Κόμβος:0", "- Προηγούμενος Κόμβος:3", "- Προηγούμενος Κόμβος:1"))
        self.assertEqual(r.screen()[:9], report(5, [(2, 5, 0, 0)], [2], 3))

    def test_empty_save_name_ends_without_a_file(self):
        r = run(OPEN + '{Enter}{Enter}q')
        self.assertEqual(r.files, {})
        self.assertIn("Χρονικός Προγραμματισμός", r.row(7))  # the submenu again


class NetworkFile(unittest.TestCase):
    def test_items_in_any_arrangement(self):
        for content in (EXAMPLE_FILE, b"5\n3,1,1\n2,1,1\n4,2,2,3\n0,1,4", b"5 3 1 1 2 1 1 4 2 3 2 0 1 4"):
            with self.subTest(content=content):
                r = from_file(content)
                self.assertEqual(r.screen()[:11], report(7, [(2, 3, 0, 0), (3, 2, 0, 1), (4, 4, 3, 3)], [2, 4], 5))

    def test_parallel_critical_tasks_listed_in_order(self):
        r = from_file(b"5\n4 1 1\n4 1 1\n1 2 2 3\n0 1 4\n")
        self.assertEqual(r.screen()[:11], report(5, [(2, 4, 0, 0), (3, 4, 0, 0), (4, 1, 4, 4)], [2, 3, 4], 5))

    def test_predecessor_numbered_later(self):
        # task 2 waits for task 3: the passes take task 3 first
        r = from_file(b"4\n2 1 3\n3 1 1\n0 1 2\n")
        self.assertEqual(r.screen()[:10], report(5, [(2, 2, 3, 3), (3, 3, 0, 0)], [2, 3], 4))

    def test_stops_without_a_report(self):
        cases = [
            # task 2 follows nothing into the end and takes longer than the project
            (b"3\n10 1 1\n0 1 1\n", "  Υπολογίσθηκε Αρνητικός Χρόνος"),
            (b"4\n3 2 1 2\n1 1 2\n0 1 3\n", "  Η εργασία 2 είναι προηγούμενη του εαυτού της"),
            (b"5\n1 1 4\n1 1 2\n1 1 3\n0 1 4\n", "  Κύκλος στο δίκτυο: η εργασία 2 εξαρτάται από τον εαυτό της"),
        ]
        for content, message in cases:
            with self.subTest(message):
                r = from_file(content, more=' ')
                self.assertEqual(r.screen()[:5], rows("", "", message, "  H Εργασία Διακόπτεται ", ""))
                self.assertEqual({r.attr(3, c) for c in range(1, len(message) + 1)}, {BRIGHT})
                self.assertEqual({r.attr(4, c) for c in range(1, 25)}, {BRIGHT})
                self.assertEqual(r.row(25), STRIP)

    def test_bad_files(self):
        check_failures(self, OPEN, [
            ('missing', None, ">>> To Αρχείο δεν βρέθηκε <<<"),
            ('short', b"5\n3 1 1\n", ">>> Λάθος Διάταξη Αρχείου <<<"),
            ('count too large', b"3\n2 40000", ">>> Υπερχείληση <<<"),
        ])

    def test_refused_items_leave_a_message(self):
        check_refusals(self, OPEN, [
            (b"0", " λάθος σύνταξη: ο αριθμός κόμβων πρέπει να είναι θετικός", 1),
            (b"-3 1 1 1", " λάθος σύνταξη: ο αριθμός κόμβων πρέπει να είναι θετικός", 1),
            (b"3\n2 -1\n0 1 2\n", " λάθος σύνταξη: αρνητικός αριθμός προηγούμενων εργασιών", 6),
            (b"3\n2 1 7\n0 1 2\n", " λάθος σύνταξη: δεν υπάρχει ο κόμβος 7", 6),
            (b"3\n2 1 0\n0 1 2\n", " λάθος σύνταξη: δεν υπάρχει ο κόμβος 0", 6),
        ], ("Χρονικός Προγραμματισμός", 7))

    def test_five_thousand_nodes_with_decimal_durations(self):
        # durations such as 2.35, the reference in exact decimals
        n, gen = 5000, random.Random(1993)
        nodes = [(Decimal(gen.randrange(1000)) / 100, gen.sample(range(max(1, k - 30), k), min(k - 1, 2))) for k in range(2, n + 1)]
        nodes[-1] = (0, nodes[-1][1])
        # every task leads on to the end: one that nothing follows comes before the next task
        followed = {q for _, preds in nodes for q in preds}
        for k in range(2, n):
            if k not in followed:
                nodes[k - 1][1].append(k)
        # early starts forward, late starts backward over the successors
        duration = {1: 0, **{k: d for k, (d, _) in enumerate(nodes, start=2)}}
        preds = {1: [], **{k: p for k, (_, p) in enumerate(nodes, start=2)}}
        es = {}
        for k in range(1, n + 1):
            es[k] = max([es[q] + duration[q] for q in preds[k]], default=0)
        succ = {k: [] for k in range(1, n + 1)}
        for k in range(1, n + 1):
            for q in preds[k]:
                succ[q].append(k)
        ls = {}
        for k in range(n, 0, -1):
            ls[k] = min([ls[j] for j in succ[k]], default=es[n]) - duration[k]
        critical = [k for k in range(2, n) if ls[k] == es[k]]
        self.assertTrue(0 < len(critical) < n - 2)
        content = f"{n}\r\n" + "".join(f"{d} {len(p)} " + " ".join(map(str, p)) + "\r\n" for d, p in nodes)
        r = from_file(content.encode())
        shown = before(r, OPEN + 'n.dat{Enter}')
        self.assertEqual(shown[-5:-2], display(nodes)[-3:])
        # the list line wraps under the console rules: items move whole
        line, col = [""], 1
        for item in ["CPM / Κρίσημο Δίκτυο: - 1 "] + [t for k in critical for t in (str(k), " ")] + [str(n)]:
            if len(item) > 81 - col and col != 1:
                line.append("")
                col = 1
            for ch in item:
                if col == 81:
                    line.append("")
                    col = 1
                line[-1] += ch
                col += 1
        tail = [task_row(k, duration[k], es[k], ls[k]) for k in range(n - 3, n)]
        # rows 1 to 24 hold the last 24 lines printed
        expected = rows(*tail, RULE, *line, RULE, "")[-24:]
        self.assertEqual(r.screen()[24 - len(expected):], expected + [STRIP])

class ExactTimes(unittest.TestCase):
    """Times summed exactly on the decimals written: a task is critical only
    when its slack is exactly 0, and the slack shown is the exact one."""

    def test_a_long_chain_beside_a_task_with_a_small_slack(self):
        # a chain of 32763 tasks of 1000 and one of 967.236 (total
        # 32763967.236) beside task 32766; a tolerance of 1e-9 of the total
        # time (.033) made the slack of .03 and .001 critical
        total = Decimal('32763967.236')
        for slack in ('.03', '.001', '.04', '0'):
            with self.subTest(slack=slack):
                beside = total - Decimal(slack)
                content = ("32767\r\n" + "1000 1 1\r\n" + "".join(f"1000 1 {k - 1}\r\n" for k in range(3, 32765)) +
                           "967.236 1 32764\r\n" + f"{beside} 1 1\r\n" + "0 2 32765 32766\r\n")
                with tempfile.TemporaryDirectory() as folder:
                    r = run(OPEN + 'n.dat{Enter} ', files={'n.dat': content.encode()},
                            env={'NUVRA_TABLE_DIR': folder})
                    with open(os.path.join(folder, 'table-001.csv'), encoding='utf-8', newline='') as f:
                        table = list(csv.reader(f))
                # the report's row of the task (scrolled away by the long list) as the table keeps it
                (row,) = [row for row in table if row[0] == '32766']
                self.assertEqual([float(v) for v in row[1:]], [float(beside), 0, float(slack), float(slack)])
                listed = "".join(line.rstrip() for line in r.screen()[:-1] if not line.startswith("─"))
                tail = " 32764 32765 32766 32767" if slack == '0' else " 32764 32765 32767"
                self.assertTrue(listed.endswith(tail), listed[-40:])

    def test_typed_digits_beyond_the_double_are_kept_and_judged(self):
        # two paths whose durations both read as the double .1: the one typed
        # with 20 digits is longer by 1E-20
        start = OPEN + '{Enter}net.txt{Enter}'
        nodes = '.10000000000000000001{Enter}1{Enter}1{Enter}.1{Enter}1{Enter}1{Enter}2{Enter}2{Enter}3{Enter}'
        r = run(start + '4{Enter}' + nodes + ' ')
        self.assertEqual(r.files, {'net.txt': b" 4 \r\n .10000000000000000001  1  1 \r\n .1  1  1 \r\n"
                                              b" 0  2  2  3 \r\n"})
        self.assertEqual(r.screen()[:10], rows(
            RULE, "Συνολικός Χρόνος Εργου =" + num(Decimal('.1')), RULE,
            zones("α/α", "Διάρκεια", "Ε.Χ.", "Υ.Χ.", "Διαφορά"), "═" * 80,
            zone_row(num(2), num(Decimal('.1')), num(0), num(0), num(0)),
            zone_row(num(3), num(Decimal('.1')), num(0), " 1E-20 ", " 1E-20 "), RULE,
            "CPM / Κρίσημο Δίκτυο: - 1 2 4", RULE))
        self.assertEqual(r.attr(7, 1), NORMAL)
        self.assertEqual(r.attr(6, 1), BRIGHT)


if __name__ == '__main__':
    unittest.main()
