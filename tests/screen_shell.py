"""The main screen, the menus, the probe, the farewell and the exit statuses,
through the headless device."""
import os
import unittest

from harness import run

BOX = [
    "╔══════════════════════════════════════════╗",
    "║███▓▓▓▒▒▒░░░░░  N U V R A  ░░░░░▒▒▒▒▓▓▓███║",
    "║▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄║",
] + ["║" + " " * 42 + "║"] * 11 + [
    "╟──────────────────────────────────────────╢",
    None,
    "╠══════════════════════════════════════════╣",
    "║██▓▓▓▒▒▒░░░░░░              ░░░░░░▒▒▒▓▓▓██║",
    "╚══════════════════════════════════════════╝",
]
MAIN_LABELS = {
    9: "          Στατιστικά Δεδομένων            ",
    10: "        Πιθανότητες - Μαθηματικά          ",
    11: "          Επιχειρησιακή Ερευνα            ",
    12: "            Λογιστικό Φύλλο               ",
    14: "            DOS -  Commands               ",
    15: "      Βοήθεια (πληροφοριακά στοιχεία)     ",
    16: "      ────────── Τ Ε Λ Ο Σ ──────────     ",
}
STATS_ROWS = [6, 7, 8, 9, 10]
PROB_ROWS = [5, 6, 7, 8, 9, 10, 11]
RESEARCH_ROWS = [6, 7, 8, 9]


def highlighted(r, rows, i=-1, column=15):
    """The entries (1-based) whose first cell shows the highlight 0 on 7."""
    return [n + 1 for n, row in enumerate(rows) if r.attr(row, column, i) == 0xE0]


def strip_text(r, i=-1):
    return r.row(25, i).rstrip()


class MainScreen(unittest.TestCase):
    def test_box_labels_memory_line_and_strip(self):
        r = run('q')
        s = r.snaps[0]
        for n, line in enumerate(BOX):
            row = r.row(4 + n, 0)
            self.assertEqual(row[:20], " " * 20)
            if 9 <= 4 + n <= 16:
                self.assertEqual(row[20] + row[63], "║║")
            elif line is None:
                self.assertRegex(row[20:64], r"^║    Μνήμη Σωρού:[ %0-9.]+ KB / Πεδίου:[ %0-9]+ KB +║$")
            else:
                self.assertEqual(row[20:64], line, f"row {4 + n}")
        for row, label in MAIN_LABELS.items():
            self.assertEqual(r.row(row, 0)[21:63], label)
        self.assertEqual(r.row(13, 0)[21:63], " " * 42)
        # entry 1 highlighted, the others normal
        self.assertEqual({r.attr(9, c, 0) for c in range(22, 64)}, {0xE0})
        self.assertEqual({r.attr(10, c, 0) for c in range(22, 64)}, {0x07})
        # the description centred in a reverse strip over columns 1 to 79
        desc = "Αναλύσεις / Συσχετίσεις για μια ακολουθία δεδομένων"
        self.assertEqual(r.row(25, 0).index(desc) + 1, 40 - len(desc) // 2)
        self.assertEqual({r.attr(25, c, 0) for c in range(1, 80)}, {0xE0})
        self.assertEqual(r.attr(25, 80, 0), 0x07)
        self.assertEqual(s['tones'], [])

    def test_banner_starts_with_the_date_only_the_first_time(self):
        # the window shows the scroll string from its start: 14 blanks, then the text
        # 2.4 s are 14 steps of three ticks: the window starts at the text
        r = run('{Wait 2.4}q{Down}{Enter}{Esc}{Wait 2.4}q')
        self.assertEqual(r.row(21, 0)[35:49], "Τρίτη, 21 Δεκε")
        # after a submenu the banner starts with the 40 blanks and the hint
        self.assertEqual(r.row(21, -2)[35:49], " " * 14)

    def test_banner_scrolls_one_step_every_three_ticks(self):
        self.assertEqual(run('{Wait 0.16}q').row(21, 0)[35:49], " " * 14)
        self.assertEqual(run('{Wait 0.17}q').row(21, 0)[35:49], " " * 13 + "Τ")
        # a key that selects nothing restarts the step's timing, not the position
        self.assertEqual(run('{Wait 0.17}x{Wait 0.17}q').row(21, 1)[35:49], " " * 12 + "Τρ")


class Navigation(unittest.TestCase):
    def test_main_menu_keys_wrap_and_jump(self):
        rows = sorted(MAIN_LABELS)
        cases = [
            ('{Up}', 7), ('{Down}{Down}', 3), ('{End}', 7), ('{PgDn}{PgUp}', 1), ('{End}{Home}', 1),
            ('{End}{Down}', 1), ('{Right}{Right}{Left}', 2), ('β', 6), ('b', 6), ('Π', 2), ('d', 5),
            ('L', 4), ('λ', 4), ('έ', 3), ('x', 1), ('{F1}', 1), ('{Ins}', 1),
        ]
        for keys, entry in cases:
            with self.subTest(keys=keys):
                r = run(keys + 'q')
                self.assertEqual(highlighted(r, rows, -1, column=22), [entry])

    def test_statistics_letters_cycle_among_equal_letters(self):
        r = run('{Enter}pπΠ')
        self.assertEqual(r.row(3, 1)[38:41], "-1-")
        self.assertEqual([highlighted(r, STATS_ROWS, i) for i in (1, 2, 3, 4)], [[1], [3], [4], [3]])
        self.assertEqual(strip_text(r, 2).strip(), "Συσχέτισεις για Χ1, Χ2, ..., Χν, Υ")

    def test_probability_letters_and_empty_descriptions(self):
        r = run('{Down}{Enter}eee{Home}e')
        self.assertEqual(r.row(3, 2)[38:41], "-2-")
        self.assertEqual([highlighted(r, PROB_ROWS, i) for i in range(2, 8)], [[1], [5], [7], [5], [1], [5]])
        self.assertEqual(r.row(25, 2), " " * 80)
        self.assertEqual({r.attr(25, c, 2) for c in range(1, 80)}, {0xE0})

    def test_research_selects_at_once(self):
        # 'χ' runs the critical path at once; the frame comes back with the bar there
        r = run('{Down}{Down}{Enter}χ{Enter}{Enter}q')
        self.assertEqual(highlighted(r, RESEARCH_ROWS, -1), [2])
        r = run('{Down}{Down}{Enter}e')
        self.assertEqual(r.row(4, -1)[20:64], BOX[0])  # back at the main screen
        self.assertEqual(highlighted(r, sorted(MAIN_LABELS), -1, column=22), [3])

    def test_accented_and_final_letters(self):
        r = run('{Enter}ςq')
        self.assertEqual(highlighted(r, STATS_ROWS, -1), [1])
        r = run('{Down}{Enter}άq')
        self.assertEqual(highlighted(r, PROB_ROWS, -1), [2])

    def test_submenu_frame(self):
        r = run('{Enter}q')
        rows = r.screen(1)
        self.assertEqual(rows[2], " " * 12 + "▓" * 26 + "-1-" + "▓" * 28 + " " * 11)
        self.assertEqual(rows[3], " " * 12 + "▓╔" + "═" * 53 + "╗▓▒▒" + " " * 9)
        for n in range(4, 11):
            inside = rows[n][14:67]
            self.assertEqual(rows[n][:14], " " * 12 + "▓║")
            self.assertEqual(rows[n][67:], "║▓▒▒░░" + " " * 7)
        self.assertEqual(rows[11], " " * 12 + "▓╚" + "═" * 53 + "╝▓▒▒░░" + " " * 7)
        self.assertEqual(rows[12], " " * 12 + "▓" * 57 + "▒▒░░" + " " * 7)
        self.assertEqual(rows[13], " " * 13 + "▒" * 58 + "░░" + " " * 7)
        self.assertEqual(rows[14], " " * 14 + "░" * 59 + " " * 7)
        self.assertEqual(rows[5][14:67], "             Στατιστικές για 1 Μεταβλητή             ")
        self.assertIsNotNone(inside)

    def test_esc_in_a_submenu_returns_with_the_bar_on_its_entry(self):
        r = run('{Down}{Down}{Enter}{Esc}q')
        self.assertEqual(highlighted(r, sorted(MAIN_LABELS), -1, column=22), [3])
        self.assertNotIn("Τρίτη", "".join(r.screen(-1)))


class StartAndEnd(unittest.TestCase):
    def test_probe_messages_per_display(self):
        r = run('q', display='none')
        self.assertEqual(r.row(22, 0).strip(), "******* Δεν υπάρχει Κάρτα Γραφικών *******")
        self.assertEqual(r.row(23, 0).strip(), "Εάν έχετε Hercules, φορτώστε πρώτα το MSHERC.COM")
        self.assertEqual(r.snaps[0]['tones'], [[50 * i, 3 / i] for i in range(8, 0, -1)])
        for display in ('vga', 'ega', 'ega-mono', 'cga', 'olivetti', 'hercules'):
            with self.subTest(display=display):
                r = run('q', display=display)
                self.assertEqual(r.row(4, 0)[20], "╔")  # no pause: the main menu waits at once
                self.assertEqual(r.snaps[0]['tones'], [])
                self.assertEqual(r.snaps[0]['mode'], 0)

    def test_no_graphics_pause_ends_after_two_seconds(self):
        r = run('{Wait 1.9}q', display='none')
        self.assertIn("Hercules", r.row(23, 0))
        r = run('{Wait 2}q', display='none')
        self.assertEqual(r.row(4, 0)[20], "╔")

    def test_farewell_after_esc_and_after_the_last_entry(self):
        for keys, entry, strip in (('{Esc}', 1, "Αναλύσεις / Συσχετίσεις για μια ακολουθία δεδομένων"),
                                   ('{Down}{Esc}', 2, "Κατανομές Πιθανοτήτων, Επίλυση Εξισώσεων, Τριγωνομετρία"),
                                   ('{End}{Enter}', 7, "Εξοδος... Καλή Συνέχεια!")):
            with self.subTest(keys=keys):
                r = run(keys)
                self.assertEqual(r.status, 0)
                self.assertEqual(r.last['end'], 'exit')
                self.assertEqual(r.row(21)[20:64], "╠════════   Ελπίζω να σας βοήθησε   ═══════╣")
                self.assertEqual(r.row(22)[20:64], "╚════════ αυτό το ...κωλοπρόγραμμα! ═══════╝")
                self.assertEqual(highlighted(r, sorted(MAIN_LABELS), -1, column=22), [entry])
                self.assertEqual(r.row(25).strip(), strip)

    def test_exit_statuses_and_script_errors(self):
        self.assertEqual(run('').status, 3)
        for keys, word in (('{Nope}', 'Nope'), ('{Wait x}', 'Wait x'), ('{Enter', '{'), ('€', '€')):
            with self.subTest(keys=keys):
                r = run(keys)
                self.assertEqual(r.status, 2)
                self.assertIn(word, r.stderr)
        # a script that cannot be read: none at the name, or a folder there
        for name in ('missing', 'folder'):
            with self.subTest(script=name):
                r = run('', env={'NUVRA_KEYS': name}, prepare=lambda d: os.mkdir(os.path.join(d, 'folder')))
                self.assertEqual((r.status, r.snaps), (2, []))
                self.assertIn(f'cannot read {name}', r.stderr)

    def test_a_bad_date_setting_is_refused(self):
        for date in ('02-30-2000', '13-01-1999', '1-1-2000', 'today'):
            with self.subTest(date=date):
                r = run('q', date=date)
                self.assertEqual(r.status, 2)
                self.assertIn('NUVRA_DATE', r.stderr)
        self.assertEqual(run('q', date='02-29-2000').status, 3)

    def test_tones_silenced_by_the_switch_in_any_case(self):
        for arg in ('/B', '/b', '/BW'):
            r = run('q', display='none', args=[arg])
            self.assertEqual(r.snaps[0]['tones'], [])


if __name__ == '__main__':
    unittest.main()
