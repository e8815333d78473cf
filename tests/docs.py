"""The installed documentation: the manual pages format without a warning and
name every variable the programs read, and the menu entry is valid."""
import glob
import os
import re
import subprocess
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
DOC = os.path.join(ROOT, 'doc')


def output(*command):
    p = subprocess.run(command, capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


class Documentation(unittest.TestCase):
    def test_manual_pages_format_without_a_warning(self):
        pages = sorted(glob.glob(os.path.join(DOC, '*.1')))
        self.assertEqual([os.path.basename(p) for p in pages], ['nuvra.1', 'tabrix.1'])
        for page in pages:
            with self.subTest(page=os.path.basename(page)):
                self.assertEqual(output('groff', '-ww', '-z', '-man', page), (0, ''))

    def test_the_manual_names_every_variable_the_programs_read(self):
        names = set()
        for source in glob.glob(os.path.join(ROOT, 'src', '**', '*.cpp'), recursive=True):
            with open(source, encoding='utf-8') as f:
                names.update(re.findall(r'getenv\("([A-Z_]+)"\)', f.read()))
        self.assertIn('NUVRA_DISPLAY', names)
        with open(os.path.join(DOC, 'nuvra.1'), encoding='utf-8') as f:
            manual = f.read().replace('\\%', '')
        self.assertEqual(sorted(n for n in names if not re.search(rf'^\.B {n}$', manual, re.M)), [])

    def test_the_menu_entry_is_valid_and_starts_nuvra_in_a_terminal(self):
        entry = os.path.join(DOC, 'nuvra.desktop')
        self.assertEqual(output('desktop-file-validate', entry), (0, ''))
        with open(entry, encoding='utf-8') as f:
            lines = f.read().splitlines()
        self.assertIn('Exec=nuvra', lines)
        self.assertIn('Terminal=true', lines)


if __name__ == '__main__':
    unittest.main()
