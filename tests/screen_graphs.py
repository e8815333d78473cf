"""The graph of a fit as a file: the screen's own PNG read back (the Y numbers
beside their ticks in every mode), and the report graphs drawn for print."""
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
import nist_regression as nist  # noqa: E402
import screen_multireg  # noqa: E402
from png_rows import png_rows  # noqa: E402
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


class KeepingFolder(unittest.TestCase):
    def test_a_folder_that_cannot_be_written_is_reported_and_the_screen_goes_on(self):
        r = run_file(FIVE, 'xxk', display='vga', env={'NUVRA_GRAPH_DIR': 'no-such-folder'})
        strips = [s['text'][24].strip() for s in r.snaps if 'φυλάχτηκε' in s['text'][24]]
        self.assertEqual(strips[0], 'Το γράφημα δεν φυλάχτηκε: To Path δεν βρέθηκε')
        self.assertFalse(any('>>>' in s['text'][24] for s in r.snaps))  # not the failure path
        self.assertTrue(any('Μέσος' in ''.join(s['text']) for s in r.snaps))  # the reports follow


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


def decode_rgb_png(data):
    """Width, height and the rows of (r, g, b) pixels of an 8-bit RGB or RGBA PNG."""
    width, height, depth, colour, rows = png_rows(data)
    assert (depth, colour) in ((8, 2), (8, 6)), (depth, colour)
    step = 3 if colour == 2 else 4
    return width, height, [[tuple(row[k:k + 3]) for k in range(0, len(row), step)] for row in rows]


SVG = '{http://www.w3.org/2000/svg}'
XLINK = '{http://www.w3.org/1999/xlink}href'


class ReportGraphs(unittest.TestCase):
    def runs(self):
        """(what, title, run) of a linear and a polynomial fit with NUVRA_GRAPH_DIR."""
        env = {'NUVRA_GRAPH_DIR': '.'}
        linear = run_file(FIVE, 'xx', display='vga', env=env)
        m = screen_multireg
        poly = m.run(m.from_file(2) + ' {Enter}{Esc} 0{Enter}', display='cga', env=env,
                     files={'d.dat': m.data_file(m.PARABOLA)})
        return [('linear', 'Γραμμική παλινδρόμηση', linear), ('polynomial', 'Πολυωνυμική παλινδρόμηση βαθμού 2', poly)]

    def test_svg_pdf_and_report_png_beside_the_screen_png(self):
        for what, title, r in self.runs():
            with self.subTest(what):
                files = {k: v for k, v in r.files.items() if k.startswith('graph-')}
                self.assertEqual(sorted(files), ['graph-001-report.png', 'graph-001.pdf', 'graph-001.png',
                                                 'graph-001.svg'])
                decode_png(files['graph-001.png'])  # the screen's own 1-bit PNG, as it was
                # SVG: a page of 800 x 600 points whose text is drawn in glyphs of the
                # font, none of them the missing-glyph box (glyph 0 of a subset)
                svg = ET.fromstring(files['graph-001.svg'])
                self.assertEqual(svg.tag, SVG + 'svg')
                self.assertEqual((svg.get('width'), svg.get('height')), ('800pt', '600pt'))
                glyphs = [u.get(XLINK) for u in svg.iter(SVG + 'use')]
                self.assertGreater(len(glyphs), len(title.replace(' ', '')) + 20)
                self.assertEqual([g for g in glyphs if g.endswith('-0')], [])
                self.assertGreater(len(list(svg.iter(SVG + 'path'))), 20)
                # PDF: one page, DejaVu Sans embedded
                pdf = files['graph-001.pdf']
                self.assertTrue(pdf.startswith(b'%PDF-1.'))
                self.assertTrue(pdf.rstrip().endswith(b'%%EOF'))
                self.assertEqual(pdf.count(b'/Type /Page\n') + pdf.count(b'/Type /Page '), 1)
                self.assertIn(b'/Count 1', pdf)
                self.assertIn(b'DejaVuSans', pdf)
                # PNG: 1600 x 1200, anti-aliased (many shades), blue points and a red curve
                width, height, rows = decode_rgb_png(files['graph-001-report.png'])
                self.assertEqual((width, height), (1600, 1200))
                colours = {p for row in rows[::4] for p in row[::4]}
                self.assertGreater(len(colours), 40)
                pixels = [p for row in rows for p in row]

                def near(colour):
                    return sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, colour)) <= 2)
                self.assertGreater(near((26, 64, 166)), 5 * 100)  # points of radius 8
                self.assertGreater(near((204, 26, 26)), 1000)

    def test_a_long_equation_wraps_above_the_plot(self):
        # Filip's polynomial of order 10: eleven terms, wider than the page on one line
        m = screen_multireg
        r = m.run(m.from_file(10) + ' {Enter}{Esc} 0{Enter}', display='vga', env={'NUVRA_GRAPH_DIR': '.'},
                  files={'d.dat': m.data_file(nist.Certified('Filip').pairs())})
        svg = ET.fromstring(r.files['graph-001.svg'])
        frame = next(p for p in svg.iter(SVG + 'path') if 'stroke-width:1.5' in (p.get('style') or ''))
        left, top, right, _, _, bottom = [float(v) for v in re.findall(r'[-\d.]+', frame.get('d'))[:6]]
        glyphs = [(float(u.get('x')), float(u.get('y'))) for u in svg.iter(SVG + 'use')]
        self.assertEqual([g for g in glyphs if not 0 <= g[0] < 800], [])
        self.assertEqual([g for g in glyphs if left < g[0] < right and top < g[1] < bottom], [])
        lines_above = sorted({y for _, y in glyphs if y < top})
        self.assertGreaterEqual(len(lines_above), 3, lines_above)  # the title and the equation in two lines or more

    def test_tick_numbers_stand_on_the_page_apart_from_each_other_and_the_axis_name(self):
        # (what, pairs): long numbers on either axis, far from 0 with fractional steps
        cases = (('Y near 1E+09', '1,1000000000.5 2,1000000001.25 3,1000000001.5 4,1000000002.75'),
                 ('X near 1E+09', ' '.join(f'{1e9 + i * 0.0002!r},{y}' for i, y in enumerate((1, 3, 2, 5, 4, 6, 5, 7)))))
        for what, pairs in cases:
            with self.subTest(what):
                svg = ET.fromstring(run_file(pairs, 'xx', display='vga', env={'NUVRA_GRAPH_DIR': '.'})
                                    .files['graph-001.svg'])
                # each text drawn is a group of glyphs: (left, right, baseline), the
                # right edge one advance past the last glyph
                runs = []
                for group in svg.iter(SVG + 'g'):
                    xs = [float(u.get('x')) for u in group.findall(SVG + 'use')]
                    if xs:
                        advance = (xs[-1] - xs[0]) / (len(xs) - 1) if len(xs) > 1 else 8
                        runs.append((xs[0], xs[-1] + advance, float(group.find(SVG + 'use').get('y'))))
                self.assertEqual([r for r in runs if r[0] < 0 or r[1] > 800], [])
                overlapping = [(a, b) for i, a in enumerate(runs) for b in runs[i + 1:]
                               if abs(a[2] - b[2]) < 1 and a[0] < b[1] and b[0] < a[1]]
                self.assertEqual(overlapping, [])
                # the Y name, one glyph turned upright left of the Y numbers, ends
                # at its baseline's x: every number starts right of it
                name = next(r for r in runs if r[0] < 60 and r[1] - r[0] == 8)
                self.assertEqual([r for r in runs if r is not name and r[0] < name[0] + 3], [])

if __name__ == '__main__':
    unittest.main()
