"""The heavy screens end to end against their floors, in one run.

Each screen runs headless on its largest input (32767 distinct values, a
linear system of 1000 equations, a network of 32767 nodes, a dense 1000 x 1000
linear programme) and is timed from start to exit; its floor is bench/floor.cpp
(read the file, compute, make every number's text with std::to_chars) or, for
the linear programme, glpsol solving the same model (Debian glpk-utils,
installed when missing). Runs alternate between the screen and its floor; the
ratio is the median of the per-pair ratios, with the lowest and highest.
Writes the table into bench/RESULTS.md."""
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get('BUILD', os.path.join(ROOT, 'build'))
NUVRA = os.path.join(BUILD, 'nuvra')
RUNS = int(os.environ.get('RUNS', '7'))
ANY_KEYS = ' ' * 60  # more than any of the screens' key prompts


def install_missing(packages):
    missing = [p for p in packages
               if 'install ok installed' not in subprocess.run(['dpkg-query', '-W', '-f=${Status}', p],
                                                              capture_output=True, text=True).stdout]
    if missing:
        sudo = [] if os.geteuid() == 0 else ['sudo', '-n']
        env = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
        subprocess.run(sudo + ['apt-get', 'update', '-qq'], check=True, env=env)
        subprocess.run(sudo + ['apt-get', 'install', '-y', '-qq', '--no-install-recommends'] + missing,
                       check=True, env=env)


def write(folder, name, lines):
    with open(os.path.join(folder, name), 'w', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')


# Each maker writes the input and returns the key script, the floor's command
# and a pattern of what the screen shows only when it has done the whole job.
def one_variable(folder, rng, n=32767):
    values = rng.sample(range(1, 10_000_000), n)
    write(folder, 'd.dat', [f'{v / 1000:g}' for v in values])
    return '{Enter}{Enter}d.dat{Enter}' + ANY_KEYS, ['floor', 'onevar', 'd.dat'], 'Τυπικο Σφαλμα για το ΜΕΣΟ'


def linear_system(folder, rng, n=1000):
    lines = [str(n)]
    for i in range(n):
        row = [round(rng.uniform(-1, 1), 3) + (n / 4 if i == j else 0) for j in range(n)]
        lines.append(','.join(f'{v:g}' for v in row) + f',{rng.uniform(-1, 1):.4f}')
    write(folder, 's.dat', lines)
    # the list of the unknowns (the equations shown before it hold X(n) too)
    return '{Down}{Enter}e{Enter}s.dat{Enter}' + ANY_KEYS, ['floor', 'linsys', 's.dat'], rf'" {{20,}}X\({n}\) ='


def critical_path(folder, rng, n=32767):
    """A forward-numbered network whose end node follows every task that no
    other task follows, so that no time comes out negative."""
    lines, followed = [str(n)], set()
    for k in range(2, n):
        before = sorted(rng.sample(range(max(1, k - 20), k), min(k - 1, rng.randint(1, 3))))
        followed.update(before)
        lines.append(' '.join(str(v) for v in [round(rng.uniform(0.5, 9.5), 2), len(before), *before]))
    last = [k for k in range(2, n) if k not in followed]
    lines.append(' '.join(str(v) for v in [0, len(last), *last]))
    write(folder, 'n.dat', lines)
    # the end of the critical list: its last task, then the end node
    return '{Down}{Down}{Enter}xn.dat{Enter}' + ANY_KEYS, ['floor', 'cpm', 'n.dat'], rf'[0-9] {n} *"'


def linear_programme(folder, rng, n=1000, m=1000):
    a = [[rng.randint(1, 99) for _ in range(n)] for _ in range(m)]
    b = [rng.randint(1000, 100000) for _ in range(m)]
    c = [rng.randint(1, 99) for _ in range(n)]
    write(folder, 'm.dat', ['MAX', str(n), str(m), *[' '.join(map(str, a[i] + [b[i]])) for i in range(m)],
                            ' '.join(map(str, c))])
    terms = lambda row: ' + '.join(f'{v} x{j + 1}' for j, v in enumerate(row))
    with open(os.path.join(folder, 'm.lp'), 'w') as f:
        f.write(f'Maximize\n obj: {terms(c)}\nSubject To\n')
        f.writelines(f' c{i + 1}: {terms(a[i])} <= {b[i]}\n' for i in range(m))
        f.write('End\n')
    return ('{Down}{Down}{Enter}gm.dat{Enter}' + ANY_KEYS, ['glpsol', '--cpxlp', 'm.lp', '-o', 'm.out'],
            'Βέλτιστη λύση')


def timed(command, folder, env=None):
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def check_done(folder, env, done):
    """One run with snapshots: the screen must show `done` (a pattern); a
    benchmark of a screen that stopped early would measure nothing."""
    subprocess.run([NUVRA], cwd=folder, env=dict(env, NUVRA_DUMP='dump'), stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, 'dump'), encoding='utf-8') as f:
        if not any(re.search(done, line) for line in f):
            sys.exit(f'bench_screens: the screen never showed {done!r}')


def measure(name, make, floor_exe, folder):
    keys, floor, done = make(folder, random.Random(name))
    with open(os.path.join(folder, 'keys'), 'w') as f:
        f.write(keys)
    env = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_')}
    env.update(NUVRA_KEYS='keys', NUVRA_DISPLAY='vga', NUVRA_DATE='12-24-2026')
    check_done(folder, env, done)
    if floor[0] == 'floor':
        floor = [floor_exe, *floor[1:]]
    pairs = [(timed([NUVRA], folder, env), timed(floor, folder)) for _ in range(RUNS)]
    ratios = sorted(s / f for s, f in pairs)
    return (name, statistics.median(s for s, _ in pairs), statistics.median(f for _, f in pairs),
            statistics.median(ratios), ratios[0], ratios[-1])


SCREENS = [
    ('one-variable statistics, 32767 distinct values', one_variable),
    ('linear system N = 1000, whole screen', linear_system),
    ('critical path, 32767 nodes', critical_path),
    ('LP 1000 x 1000 (floor: glpsol)', linear_programme),
]


def table(rows):
    out = ['| screen, largest input | screen | floor | ratio (median) | lowest | highest |',
           '|---|---|---|---|---|---|']
    out += [f'| {n} | {s * 1000:.0f} ms | {f * 1000:.0f} ms | {r:.2f} | {lo:.2f} | {hi:.2f} |'
            for n, s, f, r, lo, hi in rows]
    return '\n'.join(out)


def record(text):
    path = os.path.join(ROOT, 'bench', 'RESULTS.md')
    with open(path, encoding='utf-8') as f:
        results = f.read()
    section = ('## Heavy screens against their floors (`bench/bench_screens.py`, run by `make bench`)\n\n'
               + text + '\n')
    pattern = re.compile(r'## Heavy screens against their floors.*?(?=\n## |\Z)', re.S)
    results = pattern.sub(lambda _: section.rstrip('\n'), results) if pattern.search(results) \
        else results.rstrip('\n') + '\n\n' + section
    with open(path, 'w', encoding='utf-8') as f:
        f.write(results)


def main():
    install_missing(['glpk-utils'])
    with tempfile.TemporaryDirectory() as folder:
        floor_exe = os.path.join(folder, 'floor')
        subprocess.run(['g++', '-std=c++20', '-O2', os.path.join(ROOT, 'bench', 'floor.cpp'), '-o', floor_exe],
                       check=True)
        rows = [measure(name, make, floor_exe, folder) for name, make in SCREENS]
    text = table(rows)
    print(text)
    record(f'Measured by `make bench` on {time.strftime("%Y-%m-%d")}, {os.cpu_count()} cores, '
           f'{RUNS} alternating runs of each (times are medians; every ratio is one run of the screen '
           f'over the floor run next to it).\n\n' + text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
