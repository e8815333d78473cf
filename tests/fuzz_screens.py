"""Seeded, bounded fuzzing of every screen, and of the spreadsheet on its own,
through the headless run.

Each run reaches one screen from the main menu and then types a random mix of
numbers of every shape, texts, long lines, Greek letters, editing and moving
keys, F10, Esc and waits, with data files of bad content lying in the folder
beside special ones: a FIFO nobody writes, an endless device, a folder, an
unreadable file, symbolic and hard links, a read-only file, a folder that
cannot be written and files of megabytes. Some runs save under a small
file-size limit (a full disk); some are long sessions with leak checking.

A run fails when the program ends with a status other than 0 or 3, a sanitizer
reports, the run outlasts its time limit, "inf"/"nan" stands on a screen or in
a file the run wrote (other than a text quoted from a file), a temporary file
is left behind, or a special file has lost its kind or a refused target its
text. Failing scripts are written to the output folder.

    python3 tests/fuzz_screens.py [--runs N | --seconds S] [--seed S] [--screens a,b] [--exe PATH]

The executable is build-asan/nuvra unless --exe or NUVRA_EXE says otherwise.
"""
import argparse
import concurrent.futures
import itertools
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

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
         'x', 'g', 'o', '1', '2', 'out.txt', 'REP.TXT', 'nodir/x.dat', '/', '',
         'RO.TXT', 'LINK.DAT', 'DANGLE.DAT', 'HARD.DAT', 'ROD/IN.DAT', 'ROD/NEW.DAT', 'P.FIFO', 'DIR.DAT']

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
    'QN.DAT': b'nan,inf\r\n-inf 1\r\nNaN 2\r\n',  # not numbers: quoted when refused
    # sheet files for the spreadsheet
    'S1.TAB': b"A1 12\r\nA2 =A1*2\r\nB1 'Total\r\nB2 =SUM(A1:A2)\r\n",
    'S2.TAB': b'A1 1e999\r\nA2 =A1/0\r\n',
    'S3.TAB': b'ZZ9 1\r\n',
    'S4.TAB': b'A1 =B1\r\nB1 =A1\r\n',
}

# Things other than plain files, made in every run's folder; the names a
# script may type as a data file or a file to save to.
SPECIAL = ['P.FIFO', 'ZERO.DAT', 'DIR.DAT', 'NOREAD.DAT', 'LINK.DAT', 'DANGLE.DAT', 'HARD.DAT', 'RO.TXT',
           'ROD/IN.DAT', 'MB.DAT', 'MBX.DAT']
MEGABYTES = {'MB.DAT': b'1 2 ' * (5 << 18),   # 5 MB of numbers: more than a series holds
             'MBX.DAT': b'7' * (6 << 20)}     # one item of 6 MB
READ_ONLY = b'kept\r\n'


def make_special(d):
    os.mkfifo(os.path.join(d, 'P.FIFO'))
    os.symlink('/dev/zero', os.path.join(d, 'ZERO.DAT'))  # endless; only ever read
    os.mkdir(os.path.join(d, 'DIR.DAT'))
    for name, mode, content in (('NOREAD.DAT', 0, b'1,2\r\n'), ('RO.TXT', 0o444, READ_ONLY)):
        with open(os.path.join(d, name), 'wb') as f:
            f.write(content)
        os.chmod(os.path.join(d, name), mode)
    os.symlink('O.DAT', os.path.join(d, 'LINK.DAT'))
    os.symlink('GONE.DAT', os.path.join(d, 'DANGLE.DAT'))
    os.link(os.path.join(d, 'H.DAT'), os.path.join(d, 'HARD.DAT'))
    os.mkdir(os.path.join(d, 'ROD'))
    with open(os.path.join(d, 'ROD', 'IN.DAT'), 'wb') as f:
        f.write(b'1\r\n2\r\n')
    os.chmod(os.path.join(d, 'ROD'), 0o555)
    for name, content in MEGABYTES.items():
        with open(os.path.join(d, name), 'wb') as f:
            f.write(content)


# What each special thing must still be after any run.
KINDS = {'P.FIFO': stat.S_ISFIFO, 'ZERO.DAT': stat.S_ISLNK, 'DIR.DAT': stat.S_ISDIR, 'LINK.DAT': stat.S_ISLNK,
         'DANGLE.DAT': stat.S_ISLNK, 'RO.TXT': stat.S_ISREG, 'ROD': stat.S_ISDIR, 'ROD/IN.DAT': stat.S_ISREG}


# The name of a save's temporary file: ".NAME." and six letters or digits.
TEMPORARY = re.compile(r'^\..+\.[A-Za-z0-9]{6}$')


def special_fault(r):
    """A special file that lost its kind, a refused target changed, or a
    temporary file left behind; None when all is as it should be."""
    for name, is_kind in KINDS.items():
        if name not in r.modes or not is_kind(r.modes[name]):
            return f'{name} is no longer what it was'
    if stat.S_IMODE(r.modes['RO.TXT']) != 0o444 or r.files.get('RO.TXT') != READ_ONLY:
        return 'the read-only RO.TXT was changed'
    hidden = [n for n in r.modes if TEMPORARY.match(os.path.basename(n))]
    if hidden:
        return f'temporary files left: {hidden}'
    return None


NON_FINITE = re.compile(r'(?<![A-Za-z])(inf|nan)(?![A-Za-z])', re.IGNORECASE)
SANITIZER = re.compile(r'AddressSanitizer|runtime error:|LeakSanitizer|UndefinedBehaviorSanitizer')


# The program may quote a file: an item between single quotes ("'nan' is
# not a number"), a whole line ("Line 2 names no cell: -inf 1"), or the
# header words that name the columns ("Στήλες: 1=nan  2=inf").
QUOTED = re.compile(r"'[^']*'")
COLUMN_NAMES = re.compile(r"\d+=\S+")
FILE_LINES = [line for content in FILES.values() for line in content.decode('utf-8', 'replace').splitlines()
              if len(line.strip()) >= 5 and NON_FINITE.search(line)]


def quoted_from_a_file(text, m):
    if any(q.start() < m.start() and m.end() < q.end() for q in QUOTED.finditer(text)):
        return True
    if 'Στήλες:' in text and any(c.start() < m.start() and m.end() <= c.end() for c in COLUMN_NAMES.finditer(text)):
        return True
    return any(0 <= m.start() - text.find(line) < len(line) for line in FILE_LINES if line in text)


def non_finite(text):
    """The first "inf" or "nan" in a text that the program did not quote from a file."""
    for m in NON_FINITE.finditer(text):
        if not quoted_from_a_file(text, m):
            return m.group(0)
    return None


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
    (4, lambda rng: rng.choice(list(FILES) + SPECIAL) + '{Enter}'),
    (6, lambda rng: rng.choice(WORDS) + '{Enter}'),
    (6, lambda rng: random_text(rng, LATIN + GREEK, 1, 12) + rng.choice(['{Enter}', ''])),
    (2, lambda rng: random_text(rng, LATIN + GREEK, 300, 300) + '{Enter}'),
    (3, lambda rng: rng.choice(GREEK) * rng.randint(1, 3)),
    (1, lambda rng: '{Esc}'),
    (1, lambda rng: '{F10}'),
]

# The spreadsheet's own keys: entries, formulas, its menu and its files.
FORMULAS = ['SUM(A1:A3)', 'AVG(A1:B9)', 'A1*2', 'A1/0', 'A1+B1', '(A1', 'SUM(Z99:A1)', 'A1^2', '1/3', 'B1-A1']
SHEET_NAMES = ['S1.TAB', 'S2.TAB', 'S3.TAB', 'S4.TAB', 'G.DAT', 'E.DAT', 'MB.DAT', 'ZERO.DAT', 'P.FIFO',
               'DIR.DAT', 'RO.TXT', 'LINK.DAT', 'ROD/IN.DAT', 'out.tab', 'nodir/x.tab', '']
SHEET_ITEMS = [
    (20, lambda rng: '+' + number(rng) + '{Enter}'),
    (10, lambda rng: '=' + rng.choice(FORMULAS) + '{Enter}'),
    (8, lambda rng: "'" + random_text(rng, LATIN + GREEK, 1, 20) + '{Enter}'),
    (15, lambda rng: rng.choice(['{Up}', '{Down}', '{Left}', '{Right}', '{PgUp}', '{PgDn}', '{Home}'])),
    (8, lambda rng: '/' + rng.choice('SLW') + rng.choice(SHEET_NAMES) + '{Enter}'),
    (6, lambda rng: '/' + rng.choice('EATCBG') + rng.choice(['', 'A1', 'B2', 'Z99', 'A100', '9']) + '{Enter}'),
    (4, lambda rng: rng.choice(['{Esc}', '{Enter}', 'H', '{Bksp}', '{Wait 1}'])),
    (1, lambda rng: '/Q'),
]


def item(rng, items=ITEMS):
    return rng.choices([f for _, f in items], [w for w, _ in items])[0](rng)


# The screens that open with the data-source question.
ASK_FILE = {'stat1', 'stat2', 'stat3', 'stat4', 'prob5', 'res1', 'res2'}
TABRIX = 'tabrix'  # the spreadsheet run on its own


def episode(rng, screen):
    """The way to the screen, its first answer and a random body."""
    if screen == TABRIX:
        return ''.join(item(rng, SHEET_ITEMS) for _ in range(rng.randint(5, 40)))
    items = [SCREENS[screen]]
    if screen == 'main5':
        items.append(rng.choice(['echo ', ': ', '']))
    elif screen in ASK_FILE and rng.random() < 0.5:
        items.append(rng.choice(list(FILES) + SPECIAL) + '{Enter}')
    items += [item(rng) for _ in range(rng.randint(5, 40))]
    return ''.join(items)


def case(seed, screen, i):
    """Run i of a screen: its script and its kind (plain, a full disk, or a
    long session checked for leaks)."""
    rng = random.Random(f'{seed}:{screen}:{i}')
    kind = rng.choices(['plain', 'full-disk', 'long'], [6, 2, 1])[0]
    episodes = rng.randint(15, 25) if kind == 'long' else rng.randint(1, 4)
    return kind, ''.join(episode(rng, screen) for _ in range(episodes))


def safe_env(bindir, kind):
    """Only the spreadsheet on PATH and a printer made of shell built-ins, so a
    random text that reaches the command shell cannot run anything else. A
    full-disk run writes no snapshots: its files may not grow past a block."""
    env = {'PATH': bindir, 'SHELL': '/bin/sh',
           'NUVRA_PRINTER': 'while read -r l; do :; done',
           'ASAN_OPTIONS': f'detect_leaks={int(kind == "long")}:abort_on_error=0:exitcode=99',
           'UBSAN_OPTIONS': 'print_stacktrace=1:halt_on_error=1:exitcode=98'}
    if kind == 'full-disk':
        env['NUVRA_DUMP'] = ''
    return env


# Runs a program of the copied folder under a file-size limit of one block.
FULL_DISK = '#!/bin/sh\nulimit -f 1\nexec "${0%/*}/$PROGRAM" "$@"\n'


def check(keys, exe, env, timeout):
    """Runs one script; returns the fault found, or None."""
    try:
        r = harness.run(keys, files=FILES, env=env, timeout=timeout, exe=exe, prepare=make_special)
    except subprocess.TimeoutExpired:
        return f'hang: no end within {timeout} s'
    if SANITIZER.search(r.stderr):
        return 'sanitizer: ' + r.stderr[-3000:]
    if r.status not in (0, 3):
        return f'status {r.status}: {r.stderr[-2000:]}'
    for i, snap in enumerate(r.snaps):
        for n, row in enumerate(snap['text'], 1):
            if non_finite(row):
                return f'non-finite on screen, snapshot {i + 1} row {n}: {row.rstrip()}'
    for name, content in r.files.items():
        if name in FILES and FILES[name] == content or name in MEGABYTES:
            continue
        if non_finite(content.decode('utf-8', 'replace')):
            return f'non-finite in written file {name}: {content[:300]!r}'
    return special_fault(r)


def cases_to_run(a):
    """The (screen, i) of every run: --runs of each screen, or as many as
    --seconds allow, one round of the screens at a time."""
    screens = a.screens.split(',')
    if not a.seconds:
        yield from ((s, i) for i in range(a.runs) for s in screens)
        return
    end = time.monotonic() + a.seconds
    for i in itertools.count():
        for s in screens:
            if time.monotonic() >= end:
                return
            yield s, i


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--runs', type=int, default=20, help='runs per screen')
    ap.add_argument('--seconds', type=float, default=0, help='run rounds of every screen for this long instead')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--screens', default=','.join([*SCREENS, TABRIX]))
    ap.add_argument('--exe', default=os.environ.get('NUVRA_EXE') or os.path.join(ROOT, 'build-asan', 'nuvra'))
    ap.add_argument('--timeout', type=float, default=30)
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 2)
    ap.add_argument('--out', default='fuzz-failures')
    a = ap.parse_args()
    # Copies of nuvra and the spreadsheet beside it, so a rebuild during the
    # runs changes nothing and the spreadsheet is found where nuvra looks.
    bindir = tempfile.mkdtemp(prefix='nuvra-fuzz-bin-')
    shutil.copy2(a.exe, os.path.join(bindir, 'nuvra'))
    tabrix = os.path.join(os.path.dirname(os.path.abspath(a.exe)), 'tabrix')
    if os.path.exists(tabrix):
        shutil.copy2(tabrix, bindir)
    full_disk = os.path.join(bindir, 'full-disk')
    with open(full_disk, 'w') as f:
        f.write(FULL_DISK)
    os.chmod(full_disk, 0o755)

    def run_case(screen, i):
        kind, keys = case(a.seed, screen, i)
        program = 'tabrix' if screen == TABRIX else 'nuvra'
        env = safe_env(bindir, kind)
        exe = os.path.join(bindir, program)
        if kind == 'full-disk':
            env['PROGRAM'] = program
            exe = full_disk
        return screen, i, kind, keys, check(keys, exe, env, a.timeout * (4 if kind == 'long' else 1))

    runs = failures = 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        pending = set()
        for screen, i in cases_to_run(a):
            pending.add(pool.submit(run_case, screen, i))
            if len(pending) < 2 * a.jobs:
                continue
            done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for d in done:
                runs += 1
                failures += report(a, *d.result())
        for d in concurrent.futures.as_completed(pending):
            runs += 1
            failures += report(a, *d.result())
    shutil.rmtree(bindir)
    print(f'{runs} runs over {len(a.screens.split(","))} screens, seed {a.seed}: {failures} failing')
    return 1 if failures else 0


def report(a, screen, i, kind, keys, fault):
    """Writes a failing script to the output folder; 1 for a failure, else 0."""
    if fault is None:
        return 0
    os.makedirs(a.out, exist_ok=True)
    path = os.path.join(a.out, f'{screen}-{a.seed}-{i}.keys')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(keys)
    print(f'FAIL {screen} run {i} ({kind}): {fault.splitlines()[0][:300]}\n  script: {path}', flush=True)
    return 1


if __name__ == '__main__':
    sys.exit(main())
