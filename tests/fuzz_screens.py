"""Seeded, bounded fuzzing of every screen through the headless run.

Each run reaches one screen from the main menu and then types a random mix of
numbers of every shape, texts, long lines, Greek letters, editing and moving
keys, F10, Esc and waits, with data files of bad content lying in the folder.
A run fails when the program ends with a status other than 0 or 3, a sanitizer
reports, the run outlasts its time limit, or "inf"/"nan" stands on a screen or
in a file the run wrote. Failing scripts are written to the output folder.

    python3 tests/fuzz_screens.py [--runs N] [--seed S] [--screens a,b] [--exe PATH]

The executable is build-asan/nuvra unless --exe or NUVRA_EXE says otherwise.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')

# The way from the main menu to each screen. The statistics and probability
# submenus move the bar and take Enter; the research menu chooses by letter.
SCREENS = {
    **{f'stat{k}': '{Enter}' + '{Down}' * (k - 1) + '{Enter}' for k in range(1, 5)},
    **{f'prob{k}': '{Down}{Enter}' + '{Down}' * (k - 1) + '{Enter}' for k in range(1, 7)},
    **{f'res{k}': '{Down}{Down}{Enter}' + c for k, c in zip(range(1, 4), 'gxo')},
    **{f'main{k}': '{Down}' * (k - 1) + '{Enter}' for k in range(4, 7)},
}

NUMBERS = ['0', '-0', '00', '0.0', '1', '-1', '2', '3', '5', '.5', '.25', '1e38', '-1e38', '3.4e38',
           '1e39', '-1e39', '1e400', '1d300', '1e-45', '1e-46', '1e-400', '12345678901234567890',
           '0.000000000000000000001', '32767', '32768', '-32768', '-32769', '65536', '99999',
           '&H', '&HFFFF', '&H7FFF', '&O', '&O777', '1 2', '.', '-', '+', ',', '1,2', '1,2,3',
           '0,0', '0,0,0', '.,.', '1e', 'e5', '--1', '1..2', '1e+', '255', '1000', '251', '19', '18']
GREEK = 'αβγδεζηθικλμξοπρστυφχψωΑΒΓΔΕΖΗΘΛΞΠΣΦΨΩάέήίόύώ'
KEYS = ['{Enter}', '{Enter}', '{Enter}', '{Enter}', '{Esc}', '{F10}', '{Bksp}', '{Up}', '{Down}',
        '{Left}', '{Right}', '{Home}', '{End}', '{Del}', '{Ins}', '{Tab}', '{Space}', '{PgUp}',
        '{PgDn}', '{F1}', '{Wait 1}', '{Wait 3}']
WORDS = ['MAX', 'MIN', 'max', 'SCRN:', 'scrn:', 'LPT1', 'y', 'n', 'Y', 'N', 'N', 'ν', 'Ν', 'ο', 'Ο',
         'x', 'g', 'o', '1', '2', 'out.txt', 'REP.TXT', 'nodir/x.dat', '/', '']

# Data files lying in every run's folder, named so a script can type them.
FILES = {
    'E.DAT': b'',
    'S.DAT': b' \r\n\r\n ,,, \t\r\n',
    'G.DAT': b'abc,def\r\n\x00\x01\xff\xfe garbage \x1a more\r\n1,2,x\r\n',
    'H.DAT': b'99999\r\n1\r\n2\r\n3\r\n',
    'HH.DAT': b'1e30\r\n1e30\r\n1\r\n',
    'N.DAT': b'-5\r\n-5\r\n1,2,3\r\n',
    'B.DAT': b'32767\r\n3\r\n1,2,3\r\n',
    'BB.DAT': b'32767\r\n32767\r\n1\r\n',
    'Z.DAT': b'0\r\n0\r\n0\r\n0\r\n',
    'O.DAT': b'1\r\n',
    'U.DAT': b'1e39,2\r\n3,4\r\n',
    'T.DAT': b'1e-45,1e-45\r\n1e-45,2e-45\r\n3e-45,1e-45\r\n',
    'Q.DAT': b'1e38,1e38\r\n-1e38,1e38\r\n3e38,-3e38\r\n1e38,2e38\r\n',
    'W.DAT': ('1,' * 3000).encode() + b'\r\n',
    'EQ.DAT': b'7,7,7,7\r\n7,7,7,7\r\n',
    'L1.DAT': b'MAX\r\n2\r\n3\r\n1 0 4\r\n0 2 12\r\n3 2 18\r\n3 5\r\n',
    'L2.DAT': b'MIN\r\n32767\r\n2\r\n1\r\n',
    'L3.DAT': b'FOO\r\n2\r\n2\r\n1 1 1\r\n',
    'L4.DAT': b'MAX\r\n-3\r\n-2\r\n',
    'L5.DAT': b'MAX\r\n2\r\n2\r\n1e38 1e38 1e38\r\n1e38 -1e38 1e38\r\n1e38 1e38\r\n',
    'L6.DAT': b'MAX\r\n1\r\n1\r\n0 0\r\n0\r\n',
    'L7.DAT': b'MAX\r\n2\r\n1\r\n-1 -1 -5\r\n1 1\r\n',
    'C1.DAT': b' 5 \r\n 3  1  1 \r\n 2  1  1 \r\n 4  2  2  3 \r\n 0  1  4 \r\n',
    'C2.DAT': b'4\r\n1 1 99\r\n1 1 -3\r\n1 1 3\r\n',
    'C3.DAT': b'3\r\n1 1 3\r\n1 1 2\r\n',
    'C4.DAT': b'32767\r\n1 0\r\n',
    'C5.DAT': b'3\r\n1e38 1 1\r\n1e38 1 2\r\n',
    'C6.DAT': b'3\r\n-5 32767 1\r\n',
    'C7.DAT': b'1\r\n',
    'C8.DAT': b'-2\r\n',
    'C9.DAT': b'3\r\n1 2 1 1\r\n1 0\r\n',
    'M1.DAT': b'3\r\n2\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n',
    'M2.DAT': b'2\r\n30000\r\n1 2\r\n',
    'M3.DAT': b'-1\r\n-1\r\n',
    'M4.DAT': b'3\r\n1\r\n1 1e38\r\n2 -1e38\r\n3 1e38\r\n',
    'M5.DAT': b'5\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n',
    'M6.DAT': b'4\r\n2\r\n1 1 1\r\n2 2 2\r\n3 3 3\r\n4 4 4\r\n',
    'G1.DAT': b'2\r\n1e38 1e38 1e38\r\n1e38 -1e38 1e38\r\n',
    'G2.DAT': b'32767\r\n1 2\r\n',
    'G3.DAT': b'0\r\n',
    'G4.DAT': b'-3\r\n',
    'G5.DAT': b'2\r\n1e-45 1e-45 1\r\n1e-45 -1e-45 1\r\n',
    'G6.DAT': b'20\r\n1 2 3\r\n',
    # large counts with all the numbers they call for
    'MV.DAT': b'1\r\n3000\r\n' + b'1 2 ' * 1501 + b'\r\n',
    'GV.DAT': b'150\r\n' + b'1 2 3 ' * (150 * 151 // 3 + 1) + b'\r\n',
    'CV.DAT': b'3000\r\n' + b'1 1 1 ' * 3000 + b'\r\n',
    'LV.DAT': b'MAX\r\n60\r\n60\r\n' + b'1 -1 ' * (60 * 61) + b'\r\n',
    'PV.DAT': b'1 2 ' * 40000 + b'\r\n',
}

NON_FINITE = re.compile(r'(?<![A-Za-z])(inf|nan)(?![A-Za-z])', re.IGNORECASE)
SANITIZER = re.compile(r'AddressSanitizer|runtime error:|LeakSanitizer|UndefinedBehaviorSanitizer')


def random_text(rng, alphabet, lo, hi):
    while True:
        t = ''.join(rng.choice(alphabet) for _ in range(rng.randint(lo, hi)))
        if 'inf' not in t.lower() and 'nan' not in t.lower():  # an echo would read as a fault
            return t


LATIN = 'ABCDEFGHJKLMOPQRSTUVWXYZbcdeghjklmopqrstuvwxyz0123456789 .,-+&'


def number(rng):
    if rng.random() < 0.5:
        return rng.choice(NUMBERS)
    return rng.choice(['1', '2', '3', '4', '5', '7', '10', '.5', '2.5', '-3', '100'])


# Each kind of item with its weight in a script.
ITEMS = [
    (45, lambda rng: number(rng) + '{Enter}'),
    (12, lambda rng: ",".join(number(rng) for _ in range(rng.choice([2, 2, 3, 3, 4]))) + '{Enter}'),
    (12, lambda rng: '{Enter}'),
    (8, lambda rng: rng.choice(KEYS)),
    (4, lambda rng: rng.choice(list(FILES)) + '{Enter}'),
    (6, lambda rng: rng.choice(WORDS) + '{Enter}'),
    (6, lambda rng: random_text(rng, LATIN + GREEK, 1, 12) + rng.choice(['{Enter}', ''])),
    (2, lambda rng: random_text(rng, LATIN + GREEK, 300, 300) + '{Enter}'),
    (3, lambda rng: rng.choice(GREEK) * rng.randint(1, 3)),
    (1, lambda rng: '{Esc}'),
    (1, lambda rng: '{F10}'),
]


def item(rng):
    return rng.choices([f for _, f in ITEMS], [w for w, _ in ITEMS])[0](rng)


# The screens that open with the data-source question.
ASK_FILE = {'stat1', 'stat2', 'stat3', 'stat4', 'prob5', 'res1', 'res2'}


def episode(rng, screen):
    """The way to the screen, its first answer and a random body."""
    items = [SCREENS[screen]]
    if screen == 'main5':
        items.append(rng.choice(['echo ', ': ', '']))
    elif screen in ASK_FILE and rng.random() < 0.5:
        items.append(rng.choice(list(FILES)) + '{Enter}')
    items += [item(rng) for _ in range(rng.randint(5, 40))]
    return ''.join(items)


def script(rng, screen):
    return ''.join(episode(rng, screen) for _ in range(rng.randint(1, 4)))


def safe_env(bindir):
    """Only the spreadsheet on PATH and a printer made of shell built-ins, so a
    random text that reaches the command shell cannot run anything else."""
    return {'PATH': bindir, 'SHELL': '/bin/sh',
            'NUVRA_PRINTER': 'while read -r l; do :; done',
            'ASAN_OPTIONS': 'detect_leaks=0:abort_on_error=0:exitcode=99',
            'UBSAN_OPTIONS': 'print_stacktrace=1:halt_on_error=1:exitcode=98'}


def check(keys, exe, env, timeout):
    """Runs one script; returns the fault found, or None."""
    try:
        r = harness.run(keys, files=FILES, env=env, timeout=timeout, exe=exe)
    except subprocess.TimeoutExpired:
        return f'hang: no end within {timeout} s'
    if SANITIZER.search(r.stderr):
        return 'sanitizer: ' + r.stderr[-3000:]
    if r.status not in (0, 3):
        return f'status {r.status}: {r.stderr[-2000:]}'
    for i, snap in enumerate(r.snaps):
        for n, row in enumerate(snap['text'], 1):
            if NON_FINITE.search(row):
                return f'non-finite on screen, snapshot {i + 1} row {n}: {row.rstrip()}'
    for name, content in r.files.items():
        if name in FILES and FILES[name] == content:
            continue
        text = content.decode('utf-8', 'replace')
        if NON_FINITE.search(text):
            return f'non-finite in written file {name}: {text[:300]!r}'
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--runs', type=int, default=20, help='runs per screen')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--screens', default=','.join(SCREENS))
    ap.add_argument('--exe', default=os.environ.get('NUVRA_EXE') or os.path.join(ROOT, 'build-asan', 'nuvra'))
    ap.add_argument('--timeout', type=float, default=20)
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 2)
    ap.add_argument('--out', default='fuzz-failures')
    a = ap.parse_args()
    # Copies of nuvra and the spreadsheet beside it, so a rebuild during the
    # runs changes nothing and the spreadsheet is found where nuvra looks.
    bindir = tempfile.mkdtemp(prefix='nuvra-fuzz-bin-')
    exe = shutil.copy2(a.exe, os.path.join(bindir, 'nuvra'))
    tabrix = os.path.join(os.path.dirname(os.path.abspath(a.exe)), 'tabrix')
    if os.path.exists(tabrix):
        shutil.copy2(tabrix, bindir)
    env = safe_env(bindir)

    cases = []
    for screen in a.screens.split(','):
        for i in range(a.runs):
            rng = random.Random(f'{a.seed}:{screen}:{i}')
            cases.append((screen, i, script(rng, screen)))

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        results = pool.map(lambda c: (c, check(c[2], exe, env, a.timeout)), cases)
        for (screen, i, keys), fault in results:
            if fault is None:
                continue
            failures += 1
            os.makedirs(a.out, exist_ok=True)
            path = os.path.join(a.out, f'{screen}-{a.seed}-{i}.keys')
            with open(path, 'w', encoding='utf-8') as f:
                f.write(keys)
            print(f'FAIL {screen} run {i}: {fault.splitlines()[0][:300]}\n  script: {path}', flush=True)
    shutil.rmtree(bindir)
    print(f'{len(cases)} runs over {len(a.screens.split(","))} screens ({a.runs} each), seed {a.seed}: '
          f'{failures} failing')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
