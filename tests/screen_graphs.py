"""The graph of a fit as a file: the screen's own PNG read back (the Y numbers
beside their ticks in every mode), and the report graphs drawn for print."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from screen_twovar import FIVE, decode_png, run_file  # noqa: E402

# display -> (text cell height, text row of the X numbers)
CELLS = {'cga': (8, 24), 'hercules': (14, 24), 'ega': (14, 24), 'vga': (16, 30)}


def bands(rows):
    """Runs of consecutive row numbers, as (first, last) pairs."""
    out = []
    for y in sorted(rows):
        if out and y == out[-1][1] + 1:
            out[-1][1] = y
        else:
            out.append([y, y])
    return out


class ScreenPng(unittest.TestCase):
    def test_y_numbers_stand_beside_their_ticks(self):
        for display, (cell, numbers) in CELLS.items():
            with self.subTest(display=display):
                r = run_file(FIVE, 'xx', display=display, env={'NUVRA_GRAPH_DIR': '.'})
                width, height, black = decode_png(r.files['graph-001.png'])
                # a Y tick is the run from 73 to 80 left of the axis; the Y numbers
                # are the glyphs in the first eight text columns above the X numbers
                ticks = [y for y in range(height) if all((x, y) in black for x in range(73, 81))
                         and (72, y) not in black]
                glyphs = bands({y for x, y in black if x < 64 and y < (numbers - 1) * cell})
                self.assertEqual(len(ticks), 6, ticks)
                self.assertEqual(len(glyphs), 6, glyphs)
                for tick, (top, bottom) in zip(ticks, glyphs):
                    self.assertLessEqual(abs(tick - (top + bottom) / 2), cell / 2, (tick, top, bottom))


if __name__ == '__main__':
    unittest.main()
