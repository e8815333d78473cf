"""Helpers of the research screens' tests: key counting, snapshot lookup,
rows as the console prints them, and the checks shared by the screens that
read model and network files."""
import re

from harness import run

RULE = "─" * 80
STRIP = " " * 29 + "* Πατήστε ενα πλήκτρο *" + " " * 28


def keys_in(script):
    """How many keys a script types (a named key counts as one)."""
    return len(re.findall(r'\{\{|\{[^}]*\}|.', script))


def before(r, script):
    """The snapshot taken when the key after `script` was about to be delivered."""
    return r.snaps[keys_in(script)]['text']


def centred(text):
    """A CentreLine row: the text from column 40 - len/2, halves to even."""
    return (" " * (round(40 - len(text) / 2) - 1) + text).ljust(80)


def rows(*lines):
    return [line.ljust(80) for line in lines]


def check_failures(test, opening, cases):
    """Files that fail: (name, content or None for a missing file, the strip text)."""
    for name, content, strip in cases:
        with test.subTest(name):
            r = run(opening + 'in.dat{Enter}', files={} if content is None else {'in.dat': content})
            test.assertEqual(r.row(25).strip(), strip)


def check_refusals(test, opening, cases, submenu_entry):
    """Files refused with a message, (content, message, row): the message on its
    row with the key prompt below; after the key, the submenu again with the
    screen's entry (label, row). Returns the last screen shown with its message."""
    for content, message, row in cases:
        with test.subTest(content=content):
            r = run(opening + 'in.dat{Enter} q', files={'in.dat': content})
            shown = before(r, opening + 'in.dat{Enter}')
            test.assertEqual(shown[row - 1], message.ljust(80))
            test.assertEqual(shown[24], STRIP)
            label, entry_row = submenu_entry
            test.assertIn(label, r.row(entry_row)[15:68])
    return shown
