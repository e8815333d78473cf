"""The command line and the start-up checks of the settings, for both programs:
--help and --version, a refused option, "/B" and other words left alone, and
settings whose values are refused before anything starts."""
import os
import subprocess
import unittest

from harness import run

HERE = os.path.dirname(os.path.abspath(__file__))
NUVRA = os.path.abspath(os.environ.get('NUVRA_EXE') or os.path.join(HERE, '..', 'build', 'nuvra'))
TABRIX = os.path.abspath(os.environ.get('TABRIX_EXE') or os.path.join(HERE, '..', 'build', 'tabrix'))


def call(exe, args):
    """Runs `exe` with `args` and no settings, as neither a terminal nor a
    headless run: an option must be answered before either would start."""
    env = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_')}
    env['TERM'] = 'dumb'
    p = subprocess.run([exe, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    return p.returncode, p.stdout.decode('utf-8'), p.stderr.decode('utf-8')


class Options(unittest.TestCase):
    def test_help_and_version_print_their_text_and_succeed(self):
        for args, wanted in ((['--help'], 'usage: nuvra [/B] [--help] [--version]\n'),
                             (['--version'], ''),
                             (['--version', '--bogus'], ''),
                             (['/B', '--help'], 'usage: nuvra')):
            with self.subTest(args=args):
                status, out, err = call(NUVRA, args)
                self.assertEqual((status, err), (0, ''))
                self.assertRegex(out, r'^NUVRA \d+\.\d+ ')
                self.assertIn(wanted, out)
        self.assertEqual(call(NUVRA, ['--version'])[1].count('\n'), 1)

    def test_an_unknown_option_is_one_line_of_usage_and_status_2(self):
        for args, named in ((['--bogus'], '--bogus'), (['-h'], '-h'), (['-'], "'-'"),
                            (['/B', '-x', '--help'], '-x'), (['--versio'], '--versio')):
            with self.subTest(args=args):
                status, out, err = call(NUVRA, args)
                self.assertEqual((status, out), (2, ''))
                self.assertEqual(err.count('\n'), 1, err)
                self.assertTrue(err.startswith('nuvra: '), err)
                self.assertIn(named, err)
                self.assertIn('usage: nuvra [/B] [--help] [--version]', err)

    def test_other_words_are_left_to_the_program(self):
        for args in (['/B'], ['/b', 'word'], ['word']):
            with self.subTest(args=args):
                self.assertEqual(run('q', args=args, exe=NUVRA).status, 3)


class Settings(unittest.TestCase):
    REFUSED = [
        ({'NUVRA_DISPLAY': 'bogus'}, 'NUVRA_DISPLAY', 'auto, none, cga, hercules, olivetti, ega, ega-mono, vga'),
        ({'NUVRA_DISPLAY': 'VGA'}, 'NUVRA_DISPLAY', 'ega-mono'),
        ({'NUVRA_DATE': '12/21/1993'}, 'NUVRA_DATE', 'mm-dd-yyyy'),
        ({'NUVRA_DATE': '02-30-1993'}, 'NUVRA_DATE', 'mm-dd-yyyy'),
    ]

    def test_a_value_a_setting_does_not_take_ends_before_the_start(self):
        for exe, name in ((NUVRA, 'nuvra'), (TABRIX, 'tabrix')):
            for env, variable, accepted in self.REFUSED:
                with self.subTest(program=name, env=env):
                    r = run('q', env=env, exe=exe)
                    self.assertEqual(r.status, 2)
                    self.assertEqual(r.snaps, [])
                    self.assertEqual(r.stderr.count('\n'), 1, r.stderr)
                    self.assertTrue(r.stderr.startswith(f'{name}: {variable} '), r.stderr)
                    self.assertIn(accepted, r.stderr)
                    self.assertIn(next(iter(env.values())), r.stderr)

    def test_a_refused_value_is_quoted_short_and_without_control_characters(self):
        long_date = '\x1b[2J' + 'é' * 60000  # 120 KB
        for value, quoted in [
            ('\x1b]0;title\x07bogus', "'^[]0;title^Gbogus'"),
            (long_date, "'^[[2J" + 'é' * 56 + "'..."),
            ('x' * 60, "'" + 'x' * 60 + "'"),
        ]:
            with self.subTest(value=value[:20]):
                r = run('q', env={'NUVRA_DATE': value}, exe=NUVRA)
                self.assertEqual(r.status, 2)
                self.assertTrue(r.stderr.rstrip('\n').endswith(', not ' + quoted), r.stderr[:300])

    def test_every_kind_of_display_and_an_empty_setting_are_taken(self):
        for display in ('auto', 'none', 'cga', 'hercules', 'olivetti', 'ega', 'ega-mono', 'vga', ''):
            with self.subTest(display=display):
                self.assertEqual(run('{Wait 3}q', display=display, exe=NUVRA).status, 3)
        self.assertEqual(run('q', date='', exe=NUVRA).status, 3)


if __name__ == '__main__':
    unittest.main()
