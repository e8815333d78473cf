"""Rows that the method screens share, for comparing snapshots row by row."""

RULE = '─' * 80
KEY_STRIP = ' ' * 29 + '* Πατήστε ενα πλήκτρο *' + ' ' * 28


def pad(text):
    """A row as the grid holds it: 80 characters."""
    return text.ljust(80)


def typed(*answers):
    """Key script for answers each ended by Enter."""
    return ''.join(f'{a}{{Enter}}' for a in answers)


def title_box(title):
    """The three rows of TitleBox for a title of at most 78 characters."""
    left = 39 - len(title) // 2
    right = left - len(title) % 2
    return ['╔' + '═' * 78 + '╗', '║' + ' ' * left + title + ' ' * right + '║', '╚' + '═' * 78 + '╝']


def failure_strip(message):
    """Row 25 while the failure handler shows its message."""
    blanks = round(40 - len(message) / 2 - 4)
    return (' ' * blanks + f'>>> {message} <<<').ljust(79) + ' '


def snapshot_with(r, text):
    """The first snapshot with a row that reads `text`."""
    return next(s['text'] for s in r.snaps if pad(text) in s['text'])
