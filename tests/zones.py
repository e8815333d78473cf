"""Rows of values in the console's print zones of 14 columns."""

ZONE = 14


def zone_row(*items):
    """Item i (from 0) starts in column 14 * i + 1, or one blank after the item
    before when that one has run into its zone: every value stands in its own
    zone, under its heading, whatever the width of the one before."""
    line = ''
    for i, item in enumerate(items):
        start = ZONE * i
        line += ' ' if len(line) > start else ' ' * (start - len(line))
        line += item
    return line
