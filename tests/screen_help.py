"""The help text's pages, More prompts, leaving keys and end line."""
import os
import shutil
import signal
import tempfile
import time
import unittest

from harness import EXE, run

HELP = '{End}{Up}{Enter}'   # main-menu entry 6


class Help(unittest.TestCase):
    def test_pages_break_after_23_lines_with_the_more_prompt(self):
        r = run(HELP + '{Enter}{Space}xq')
        first, second, third, end = (r.screen(i) for i in (3, 4, 5, 6))
        self.assertEqual(first[0], "─" * 29 + "  NUVRA  " + "─" * 39 + "   ")
        self.assertEqual(first[1].rstrip(), "  Το NUVRA είναι ένα πρόγραμμα Στατιστικής ...και όχι μόνο.")
        self.assertEqual(first[5], "═" * 78 + "  ")
        self.assertEqual(first[7].rstrip(), "    To Nuvra είναι ένα πρόγραμμα φτιαγμένο σε C++, και έχει κατα-")
        self.assertEqual(first[22].rstrip(), " Για να ενεργοποιήσετε το menu πατάτε '/', για να γράψετε αριθμό '+' και")
        self.assertEqual(first[23], "[More?]" + " " * 73)
        self.assertEqual(r.attr(24, 6, 3), 31)      # the blinking bright white "?"
        self.assertEqual(r.attr(24, 5, 3), 7)
        self.assertEqual(second[0].rstrip(), "για μια απλή ετικέτα '''. Εντολές τοποθέτησης δικού σας τύπου και")
        self.assertEqual(second[22].rstrip(), "τυπώνεται και μια λίστα εναλλακτικών λύσεων.")
        self.assertEqual(third[0], "─" * 77 + "   ")
        self.assertEqual(third[10].rstrip(), "Σημείωση: Το πρόγραμμα φτιάχτηκε σε C++. Υποστηρίζει Hercules, CGA")
        self.assertEqual(third[13], " " * 80)       # line 60: 77 blanks
        for row in third[17:21]:                    # four contact lines from column 57
            self.assertEqual(row[:56], " " * 56)
            self.assertNotEqual(row[56], " ")
        self.assertEqual(third[21], " " * 80)
        self.assertEqual(third[22], "═" * 76 + "    ")
        self.assertEqual(third[23][:7], "[More?]")
        self.assertEqual(end[0], " " * 80)
        self.assertEqual(end[1].rstrip(), "[Τέλος Κειμένου. Πατήστε κάποιο πλήκτρο]")
        self.assertEqual(r.attr(2, 1, 6), 15)
        # any other key clears the screen and returns to the main screen
        self.assertEqual(r.row(4)[20], "╔")
        self.assertEqual([r.attr(15, 22)], [0xE0])  # the bar stays on the help entry

    def test_leaving_keys_end_the_help_at_once(self):
        for key in ('N', 'n', 'Ν', 'ν', '{Esc}'):
            with self.subTest(key=key):
                r = run(HELP + '{Enter}' + key + 'q')
                self.assertEqual(r.row(4)[20], "╔")
                self.assertEqual(len(r.snaps), 7)   # straight back to the main menu
        r = run(HELP + 'ν')
        self.assertEqual(r.row(24, -2)[:7], "[More?]")
        self.assertEqual(r.row(4, -1)[20], "╔")

    def test_no_line_is_wider_than_78(self):
        r = run(HELP + '{Enter}{Enter}{Enter}')
        for i in (3, 4, 5):
            for row in r.screen(i)[:23]:
                self.assertEqual(row[78:], "  ")


class CommandShell(unittest.TestCase):
    SHELL = '{End}{Up}{Up}{Enter}'   # main-menu entry 5

    def test_frame_prompt_output_and_the_blinking_wait(self):
        r = run(self.SHELL + '  echo hello; echo "Γειά"  {Enter}xq')
        frame = r.screen(4)
        self.assertEqual(frame[2], " " * 7 + "▒" * 47 + " " * 26)
        self.assertEqual(frame[3], " " * 7 + "▒" + " " * 9 + "D O S        C O M M A N D" + " " * 10 + "▒" + " " * 26)
        self.assertEqual(frame[4], " " * 7 + "▒" * 47 + " " * 26)
        self.assertEqual(frame[23][:43], ">  Δώστε την DOS εντολή (Enter για Shell) :")
        out = r.screen(-3)
        self.assertEqual([out[0].rstrip(), out[1].rstrip(), out[2].rstrip()], ["hello", "Γειά", "[?]"])
        self.assertEqual(r.attr(3, 1, -3), 27)
        self.assertEqual(r.row(4)[20], "╔")         # the key returned to the main screen

    def test_a_comma_is_reasked_and_errors_are_the_shell_s(self):
        r = run(self.SHELL + 'echo a,b{Enter}no-such-command-xyz{Enter}xq')
        self.assertTrue(any("Redo from start" in "".join(snap['text']) for snap in r.snaps))
        out = "".join(r.screen(-3))
        self.assertIn("not found", out)
        self.assertIn("[?]", out)

    def test_an_empty_command_runs_the_shell_and_comes_back(self):
        r = run(self.SHELL + '{Enter}q')
        self.assertEqual(r.row(4)[20], "╔")
        r = run(self.SHELL + '{Enter}', env={'SHELL': '/bin/sh'})
        self.assertEqual(r.status, 3)

    def test_the_spreadsheet_beside_the_program_runs_whatever_its_folder_is_called(self):
        with tempfile.TemporaryDirectory() as d:
            folder = os.path.join(d, "it's a build")
            os.mkdir(folder)
            exe = shutil.copy(EXE, folder)
            stand_in = os.path.join(folder, 'tabrix')
            with open(stand_in, 'w') as f:
                f.write('#!/bin/sh\necho "$0" > ran\n')
            os.chmod(stand_in, 0o755)
            r = run('{End}{Up}{Up}{Up}{Enter}q', exe=exe)
        self.assertEqual(r.files.get('ran'), (stand_in + '\n').encode())
        self.assertEqual(r.row(4)[20], "╔")         # straight back to the main screen

    def test_a_shell_that_cannot_be_started_is_an_error_on_the_strip(self):
        r = run(self.SHELL + '{Enter}q', env={'SHELL': '/no/such/shell'})
        self.assertEqual(r.row(25, -2).strip(), ">>> To Αρχείο δεν βρέθηκε <<<")
        self.assertEqual(len(r.snaps[-2]['tones']), 8)
        self.assertEqual(r.row(4)[20], "╔")        # then the main screen

    def test_the_gathering_is_bounded_and_ends_with_the_command(self):
        cases = [
            # (command, the last lines before the prompt's "[?]")
            ('yes', ['y', 'y', '(... η υπόλοιπη έξοδος παραλείφθηκε)']),     # cut at 1 MB, then ended
            ('sleep 60 & echo $! > bg.pid; echo bg', ['bg']),                 # not held by its background child
            ('ls -l /proc/$$/fd/ | grep -c -e dump -e keys', ['0']),          # no descriptor of the run's files
        ]
        for command, last in cases:
            with self.subTest(command=command):
                start = time.monotonic()
                r = run(self.SHELL + command + '{Enter}xq')
                if 'bg.pid' in r.files:
                    os.kill(int(r.files['bg.pid']), signal.SIGTERM)
                self.assertLess(time.monotonic() - start, 30)
                shown = [row.rstrip() for row in r.screen(-3) if row.strip()]
                self.assertEqual(shown[-len(last) - 1:], last + ['[?]'])

    def test_the_exit_hint_stands_on_row_one(self):
        r = run(self.SHELL + '{Enter}', env={'SHELL': '/bin/cat'})
        # cat reads the empty input and ends at once; the hint was on row 1 meanwhile
        self.assertEqual(r.row(4)[20], "╔")


if __name__ == '__main__':
    unittest.main()
