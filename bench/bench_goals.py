"""The program's performance goals, every one measured in one run, each
against its peer or floor: the linear-programming screen against HiGHS
(SciPy's linprog(method="highs"), run by /usr/bin/python3 with Debian's
python3-scipy), CLP (the `clp` program of coinor-clp) and glpsol; the heavy
screens against floor programs built here with -O3 -march=native; the
headless start against a small C program reading a small file; the bytes a
menu key sends against dialog's.

What is timed is always a whole process, started by this script and pinned
to one core (four for the threaded figure) as taskset would pin it: NUVRA
headless reading the file, showing it, computing and reporting; HiGHS as a Python process that loads the model (prepared
beforehand from the screen's own file as a sparse matrix) and calls linprog,
whose call alone is printed beside it; clp and glpsol reading the model from
an MPS or CPLEX LP file. The runs of a figure alternate, NUVRA then each peer,
round after round; a ratio is the median of the ratios of the runs of one
round. Every LP round checks that both reach the same optimum (6 digits).

Prints "figure | NUVRA | peer / floor | ratio | goal | met?" and exits with 1
when a measured figure misses its goal or an objective differs. A figure
whose peer is not installed says so and does not fail the run. A full run
(no option) also writes its table into bench/RESULTS.md.

Usage: python3 bench/bench_goals.py [--rounds N] [--only TEXT] [--skip-big]
       [--core K]"""
import argparse
import os
import platform
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from typing import Callable, List, Optional

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_linprog as linprog  # noqa: E402
import screen_inputs as screens  # noqa: E402
import bench_terminal as terminal  # noqa: E402

ROOT = os.path.dirname(HERE)
NUVRA = os.path.abspath(os.environ.get('NUVRA_EXE') or os.path.join(ROOT, 'build', 'nuvra'))
SYSTEM_PYTHON = '/usr/bin/python3'
GNU_TIME = '/usr/bin/time'
HIGHS = os.path.join(HERE, 'highs_linprog.py')
FLOOR_FLAGS = ['-O3', '-march=native', '-DNDEBUG']
SECTION = '## Goals against the peers and the floors (`bench/bench_goals.py`, run by `make bench`)'
KEYS_AT_MENU = 40
HOW = ('Every time is a whole process, pinned by the affinity it starts with (no taskset process timed): '
       'NUVRA headless (opening the screen, reading the file, showing it, computing, the report); HiGHS a '
       '/usr/bin/python3 process that loads the model, made beforehand from the '
       "screen's file as a sparse matrix (.npz), and calls scipy.optimize.linprog(method='highs'), the call alone "
       'in brackets; `clp m.mps [-maximize] -dualsimplex` on a free MPS file; `glpsol --lp m.lp`; the floors '
       '(`bench/floor.cpp`, `bench/floor_eigen.cpp`, `bench/floor_start.c`) built with -O3 -march=native. '
       'Runs alternate, NUVRA then each peer; a ratio is the median of the ratios of one round; peak memory as '
       'GNU time gives it (both sides of a figure with a memory row run under it); every LP round checks that '
       'both optima agree to 6 digits.')
FORMS = {'HiGHS': 'm.npz', 'CLP': 'm.mps', 'glpsol': 'm.lp'}  # the file each peer reads


@dataclass
class Run:
    wall: float  # seconds
    cpu: float  # seconds, user and system, of every thread
    rss: int  # peak resident KiB
    out: str


def run(argv, cwd, env=None, peak=False, cores=None):
    """One whole process, its output kept in a file (a pipe could fill),
    on `cores`: this script pins itself there while it starts the process,
    so that no other program (taskset) is timed with it. With `peak`, its
    peak memory as GNU time tells it: the peak the kernel gives for a child
    of this script counts this script's own memory, which the child had
    until its exec."""
    peak_file = os.path.join(cwd, 'peak.txt')
    if peak:
        argv = [GNU_TIME, '-f', '%M', '-o', peak_file] + argv
    with tempfile.TemporaryFile('w+', errors='replace') as out:
        own = os.sched_getaffinity(0)
        if cores:
            os.sched_setaffinity(0, cores)
        start = time.perf_counter()
        p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        os.sched_setaffinity(0, own)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        p.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        rss = usage.ru_maxrss
        if peak:
            with open(peak_file) as f:
                rss = int(f.read().split()[-1])
        return Run(wall, usage.ru_utime + usage.ru_stime, rss, out.read())


# -- the programs ------------------------------------------------------------

@dataclass
class Side:
    """A program of a contest: its command and what its run answered."""
    label: str
    argv: List[str]
    env: Optional[dict] = None
    answer: Callable[[Run], tuple] = lambda r: (None, None)  # outcome, objective
    solve_seconds: Optional[Callable[[Run], float]] = None  # a part of the run timed by the program itself
    missing: str = ''  # why the program cannot run here


def nuvra_env(keys, dump=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_')}
    env.update(NUVRA_KEYS=keys, NUVRA_DISPLAY='vga', NUVRA_DATE='12-24-2026')
    if dump:
        env['NUVRA_DUMP'] = dump
    return env


def screen_answer(dump):
    """What the LP screen's last snapshot shows; the snapshots are removed,
    so that a run that writes none cannot pass for the one before it."""
    try:
        return linprog.screen_outcome(dump)
    except (OSError, ValueError, IndexError):
        return 'no answer', None
    finally:
        if os.path.exists(dump):
            os.remove(dump)


def highs_answer(r):
    words = last_line(r).split()
    return (words[0], float(words[1]) if words[0] == 'optimal' else None) if len(words) == 3 else ('unknown', None)


def last_line(r):
    lines = r.out.strip().splitlines()
    return lines[-1] if lines else ''


def clp_answer(r):
    found = re.search(r'^Optimal objective ([-+0-9.eE]+)', r.out, re.M)
    if found:
        return 'optimal', float(found.group(1))
    return ('infeasible' if 'infeasible' in r.out.lower() else 'unbounded' if 'unbounded' in r.out.lower()
            else 'unknown'), None


def highs_missing():
    if not os.path.exists(SYSTEM_PYTHON):
        return f'{SYSTEM_PYTHON} missing'
    ok = subprocess.run([SYSTEM_PYTHON, '-c', 'import scipy.optimize'], capture_output=True).returncode == 0
    return '' if ok else 'SciPy missing (python3-scipy)'


def program_missing(name, package):
    return '' if shutil.which(name) else f'{name} missing ({package})'


# -- the models --------------------------------------------------------------

def sparse_model(kind, n, m, gen, density=0.05):
    """Coefficients 1..100 in `density` of the cells, every column holding one
    at least, bounds that leave the slack basis feasible, costs 1..100."""
    a = [[gen.randint(1, 100) if gen.random() < density else 0 for _ in range(n)] for _ in range(m)]
    for j in range(n):
        if not any(row[j] for row in a):
            a[gen.randrange(m)][j] = gen.randint(1, 100)
    b = [gen.randint(100, 10000) * (sum(1 for v in row if v) // 10 + 1) for row in a]
    c = [gen.randint(1, 100) for _ in range(n)]
    return kind, a, b, c


def one_row_model(n, gen):
    """MIN of positive costs over one >= row of n positive coefficients."""
    return 'MIN', [[gen.randint(1, 100) for _ in range(n)]], [gen.randint(1000, 100000)], \
        [gen.randint(1, 100) for _ in range(n)]


def one_column_model(m, gen):
    """MAX of one variable under m <= rows."""
    return 'MAX', [[gen.randint(1, 100)] for _ in range(m)], [gen.randint(100, 10000) for _ in range(m)], \
        [gen.randint(1, 100)]


def mps_file(model):
    """The model in free MPS: MAX rows as L, MIN rows as G (clp -maximize
    for MAX), every variable at least 0 (MPS's default)."""
    kind, a, b, c = model
    relation = 'L' if kind == 'MAX' else 'G'
    out = ['NAME model', 'ROWS', ' N obj'] + [f' {relation} c{i}' for i in range(1, len(a) + 1)] + ['COLUMNS']
    for j, cost in enumerate(c):
        if cost:
            out.append(f' x{j + 1} obj {cost}')
        out += [f' x{j + 1} c{i + 1} {row[j]}' for i, row in enumerate(a) if row[j]]
    out.append('RHS')
    out += [f' rhs c{i + 1} {bi}' for i, bi in enumerate(b) if bi]
    out.append('ENDATA')
    return '\n'.join(out) + '\n'


# -- contests ----------------------------------------------------------------

@dataclass
class Figure:
    label: str
    peer: int  # which peer of the contest
    measure: str  # 'wall', 'cpu' or 'rss'
    goal: float  # the ratio NUVRA / peer must be at most this


@dataclass
class Contest:
    name: str
    rounds: int
    figures: List[Figure]
    big: bool = False


def alternate(nuvra, peers, rounds, folder, peak, cores):
    """NUVRA, then each peer, `rounds` times; the runs and the disagreements
    of the objectives found on the way, by peer."""
    runs = {'nuvra': [], 'peers': [[] for _ in peers]}
    differ = {}
    for r in range(rounds):
        ours = run(nuvra.argv, folder, nuvra.env, peak, cores)
        runs['nuvra'].append(ours)
        answer = nuvra.answer(ours)
        for k, peer in enumerate(peers):
            theirs = run(peer.argv, folder, peer.env, peak, cores)
            runs['peers'][k].append(theirs)
            other = peer.answer(theirs)
            if answer[0] is not None and other[0] is not None and not same_optimum(answer, other):
                differ.setdefault(peer.label, []).append(f'round {r + 1}: NUVRA {answer}, {peer.label} {other}')
    return runs, differ


def same_optimum(a, b):
    """Both optimal, the objectives the same to 6 digits."""
    return a[0] == b[0] == 'optimal' and abs(a[1] - b[1]) <= 1e-6 * max(abs(a[1]), abs(b[1]), 1e-300)


def figure_row(figure, nuvra_runs, peer, peer_runs, differ):
    """One line of the table: medians of both, the median of the per-round
    ratios, the goal and whether it is met (None: not measured)."""
    if peer.missing:
        return unmeasured(figure.label, f'peer missing: {peer.missing}', figure.goal), None
    ours = [getattr(r, figure.measure) for r in nuvra_runs]
    theirs = [getattr(r, figure.measure) for r in peer_runs]
    ratio = statistics.median(o / t for o, t in zip(ours, theirs))
    ours_text = amount(statistics.median(ours), figure.measure)
    peer_text = amount(statistics.median(theirs), figure.measure)
    if figure.measure == 'cpu':
        ours_text += f' (wall {amount(statistics.median(r.wall for r in nuvra_runs), "wall")})'
        peer_text += f' (wall {amount(statistics.median(r.wall for r in peer_runs), "wall")})'
    if peer.solve_seconds and figure.measure == 'wall':
        peer_text += f' (linprog call alone {statistics.median(peer.solve_seconds(r) for r in peer_runs):.3f} s)'
    met = ratio <= figure.goal and not differ
    verdict = 'yes' if met else 'NO: objectives differ' if differ else 'no'
    return [figure.label, ours_text, f'{peer.label} {peer_text}', f'{ratio:.2f}', f'≤ {figure.goal:g}', verdict], met


def unmeasured(label, why, goal):
    return [label, '—', why, '—', f'≤ {goal:g}', 'not measured']


def amount(value, measure):
    if measure == 'rss':
        return f'{value / 1024:.1f} MiB'
    suffix = ' CPU' if measure == 'cpu' else ''
    return f'{value * 1000:.1f} ms{suffix}' if value < 1 else f'{value:.2f} s{suffix}'


class Bench:
    """The contests of the run, their models and floors made in one folder."""

    def __init__(self, folder, core, rounds):
        self.folder, self.rounds = folder, rounds
        allowed = os.sched_getaffinity(0)
        self.one = {core}
        self.threaded = {c for c in range(core, core + 4) if c in allowed}
        self.threaded_cores = ','.join(str(c) for c in sorted(self.threaded))
        self.highs_missing = highs_missing()
        self.kinds = {}
        self.rows, self.failed, self.unmeasured = [], False, False

    # the floors, built beside the bench with the same flags
    def build_floors(self):
        out = os.path.join(self.folder, 'floors')
        os.makedirs(out, exist_ok=True)
        self.floor = os.path.join(out, 'floor')
        self.floor_eigen = os.path.join(out, 'floor_eigen')
        self.floor_start = os.path.join(out, 'floor_start')
        subprocess.run(['g++', '-std=c++20', *FLOOR_FLAGS, os.path.join(HERE, 'floor.cpp'), '-o', self.floor],
                       check=True)
        subprocess.run(['gcc', *FLOOR_FLAGS, os.path.join(HERE, 'floor_start.c'), '-o', self.floor_start],
                       check=True)
        self.eigen_missing = '' if os.path.isdir('/usr/include/eigen3') else 'Eigen missing (libeigen3-dev)'
        if not self.eigen_missing:
            subprocess.run(['g++', '-std=c++20', *FLOOR_FLAGS, '-isystem', '/usr/include/eigen3',
                            os.path.join(HERE, 'floor_eigen.cpp'), '-o', self.floor_eigen], check=True)

    def model_folder(self, name, make, peers):
        """The folder of a model: the screen's file m.dat and the forms of it
        the peers read, each made once for every contest on that model."""
        folder = os.path.join(self.folder, re.sub(r'\W+', '_', name))
        os.makedirs(folder, exist_ok=True)
        writers = {'m.dat': linprog.nuvra_file, 'm.mps': mps_file, 'm.lp': linprog.lp_file}
        wanted = ['m.dat'] + [FORMS[p] for p in peers if FORMS[p] in writers]
        missing = [f for f in wanted if not os.path.exists(os.path.join(folder, f))]
        if missing:
            model = make(random.Random(name))
            self.kinds[name] = model[0]
            for form in missing:
                with open(os.path.join(folder, form), 'w') as f:
                    f.write(writers[form](model))
            del model
        if 'HiGHS' in peers and not self.highs_missing and not os.path.exists(os.path.join(folder, 'm.npz')):
            subprocess.run([SYSTEM_PYTHON, HIGHS, 'prepare', 'm.dat', 'm.npz'], cwd=folder, check=True)
        with open(os.path.join(folder, 'keys'), 'w') as f:
            f.write(linprog.OPEN + 'm.dat{Enter}')
        return folder, self.kinds[name]

    def lp_sides(self, folder, kind):
        dump = os.path.join(folder, 'dump')
        nuvra = Side('NUVRA', [NUVRA], nuvra_env('keys', dump), lambda r: screen_answer(dump))
        highs = Side('HiGHS', [SYSTEM_PYTHON, HIGHS, 'solve', 'm.npz'], None, highs_answer,
                     lambda r: float(last_line(r).split()[2]), self.highs_missing)
        clp = Side('CLP', ['clp', 'm.mps'] + (['-maximize'] if kind == 'MAX' else []) + ['-dualsimplex'],
                   None, clp_answer, None, program_missing('clp', 'coinor-clp'))
        glpsol = Side('glpsol', ['glpsol', '--lp', 'm.lp'], None,
                      lambda r: linprog.glpsol_outcome(r.out), None, program_missing('glpsol', 'glpk-utils'))
        return nuvra, {'HiGHS': highs, 'CLP': clp, 'glpsol': glpsol}

    def lp(self, contest, model_name, make, peer_names, threaded=False):
        folder, kind = self.model_folder(model_name, make, peer_names)
        nuvra, peers = self.lp_sides(folder, kind)
        self.contest(contest, nuvra, [peers[p] for p in peer_names], folder, self.threaded if threaded else self.one)

    def screen(self, contest, make, floor_argv, missing=''):
        """A heavy screen against its floor; a screen that does not reach the
        end of its job fails the run."""
        folder = os.path.join(self.folder, re.sub(r'\W+', '_', contest.name))
        os.makedirs(folder)
        keys, _, done = make(folder, random.Random(contest.name))
        with open(os.path.join(folder, 'keys'), 'w') as f:
            f.write(keys)
        if not reaches(folder, done):
            self.report(contest.figures[0].label, f'the screen never showed {done!r}')
            return
        self.contest(contest, Side('NUVRA', [NUVRA], nuvra_env('keys')), [Side('floor', floor_argv, missing=missing)],
                     folder, self.one)

    def start_up(self, contest):
        folder = os.path.join(self.folder, 'start')
        os.makedirs(folder)
        with open(os.path.join(folder, 'keys'), 'w'):
            pass
        with open(os.path.join(folder, 'small.txt'), 'w') as f:
            f.write('a small file of a few lines\n' * 20)
        self.contest(contest, Side('NUVRA', [NUVRA], nuvra_env('keys')),
                     [Side('C program', [self.floor_start, 'small.txt'])], folder, self.one)

    def contest(self, contest, nuvra, peers, folder, cores):
        present = [p for p in peers if not p.missing]
        rounds = self.rounds or contest.rounds
        against = ', '.join(p.label for p in present) or 'no peer'
        print(f'  {contest.name}: {rounds} round{"s" if rounds > 1 else ""} of NUVRA, {against}', flush=True)
        peak = any(f.measure == 'rss' for f in contest.figures) and os.path.exists(GNU_TIME)
        runs, differ = alternate(nuvra, present, rounds, folder, peak, cores) if present else ({'nuvra': []}, {})
        for line in sum(differ.values(), []):
            print(f'    objectives differ, {line}')
        for figure in contest.figures:
            peer = peers[figure.peer]
            if figure.measure == 'rss' and not peak:
                self.add(unmeasured(figure.label, 'GNU time missing (time)', figure.goal), None)
                continue
            peer_runs = runs['peers'][present.index(peer)] if peer in present else []
            row, met = figure_row(figure, runs['nuvra'], peer, peer_runs, differ.get(peer.label))
            self.add(row, met)

    def report(self, label, problem):
        self.add([label, '—', '—', '—', '—', f'NO: {problem}'], False)

    def add(self, row, met):
        self.rows.append(row)
        self.failed |= met is False
        self.unmeasured |= met is None
        print('    ' + ' | '.join(row), flush=True)

    def menu_keys(self, label, goal):
        """Bytes of a Down or Up key at the main menu, NUVRA and dialog on a
        pseudo-terminal (not pinned: bytes do not depend on the processor)."""
        if not shutil.which('dialog'):
            self.add(unmeasured(label, 'peer missing: dialog missing (dialog)', goal), None)
            return
        print(f'  {label}: {KEYS_AT_MENU} keys each of NUVRA, dialog, dialog showing NUVRA\'s descriptions',
              flush=True)
        nuvra = key_bytes(terminal.Nuvra)
        plain = key_bytes(terminal.Dialog)
        terminal.DialogSameHelp.take_descriptions()
        same = key_bytes(terminal.DialogSameHelp)
        ratio = nuvra / plain
        self.add([label, f'{nuvra:.0f} bytes', f'dialog {plain:.0f} bytes', f'{ratio:.2f}', f'≤ {goal:g}',
                  'yes' if ratio <= goal else 'no'], ratio <= goal)
        self.add([label + ", dialog showing NUVRA's descriptions", f'{nuvra:.0f} bytes', f'dialog {same:.0f} bytes',
                  f'{nuvra / same:.2f}', '(shown only)', '—'], True)


def reaches(folder, done):
    """One run with snapshots: does the screen show `done` (a pattern)?"""
    subprocess.run([NUVRA], cwd=folder, env=nuvra_env('keys', 'check.dump'), stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, 'check.dump'), encoding='utf-8') as f:
        return any(re.search(done, line) for line in f)


def key_bytes(program):
    p, _ = terminal.start(program)
    p.pump(1.0)
    _, sent = terminal.answer_keys(program, p, KEYS_AT_MENU)
    p.send(program.quit)
    p.finish()
    return statistics.median(sent)


# -- the run -----------------------------------------------------------------

def contests(bench):
    """Every figure, in the order of the table."""
    out = []

    def lp(name, rounds, make, peers, memory=False, big=False, threaded=False):
        if threaded:
            figures = [Figure(f"{name}: CPU seconds / {peer}'s", k, 'cpu', 1) for k, peer in enumerate(peers)]
        else:
            figures = [Figure(f'{name} / {peer}', k, 'wall', 1) for k, peer in enumerate(peers)]
        if memory:
            figures += [Figure(f'{name}: peak memory / {peer}', k, 'rss', 1) for k, peer in enumerate(peers)]
        contest = Contest(name, rounds, figures, big)
        out.append((contest, lambda: bench.lp(contest, model_key(name), make, peers, threaded)))

    def model_key(name):
        return re.sub(r',? (one processor|threaded).*', '', name)

    for n in (2000, 4000):
        lp(f'LP dense {n}², one processor', 7 if n == 2000 else 5,
           lambda g, n=n: linprog.dense_model('MAX', n, n, g), ['HiGHS'], big=n == 4000)
    lp(f'LP dense 4000², threaded (cores {bench.threaded_cores})', 5,
       lambda g: linprog.dense_model('MAX', 4000, 4000, g), ['HiGHS'], big=True, threaded=True)
    lp('LP sparse 2000² (95 % zeros), one processor', 7,
       lambda g: sparse_model('MAX', 2000, 2000, g), ['CLP', 'HiGHS'])
    lp('LP one row of 32,767 variables (MIN), one processor', 11, lambda g: one_row_model(32767, g), ['HiGHS'],
       memory=True)
    lp('LP one variable in 32,767 rows (MAX), one processor', 11, lambda g: one_column_model(32767, g), ['HiGHS'],
       memory=True)
    lp('LP dense 1000², one processor', 11, lambda g: linprog.dense_model('MAX', 1000, 1000, g),
       ['glpsol', 'HiGHS'])
    lp('LP phase one 2000² (MAX), one processor', 5,
       lambda g: linprog.phase_one_model('MAX', 2000, 2000, g), ['HiGHS'])

    def screen(name, rounds, make, floor, missing=''):
        contest = Contest(name, rounds, [Figure(f'{name} / floor', 0, 'wall', 1.5)])
        out.append((contest, lambda: bench.screen(contest, make, floor(), missing)))

    for n in (1000, 32767):
        screen(f'one-variable statistics, {n:,} values', 31 if n == 1000 else 21,
               lambda folder, rng, n=n: screens.one_variable(folder, rng, n), lambda: [bench.floor, 'onevar', 'd.dat'])
    for n in (1000, 2000):
        screen(f'linear system N = {n} (floor: Eigen PartialPivLU, solve and inverse)', 11 if n == 1000 else 7,
               lambda folder, rng, n=n: screens.linear_system(folder, rng, n),
               lambda: [bench.floor_eigen, 's.dat'], bench.eigen_missing)
    screen('critical path, 32,767 nodes', 21, screens.critical_path, lambda: [bench.floor, 'cpm', 'n.dat'])
    start = Contest('headless start-up (empty key script)', 51,
                    [Figure('headless start-up (empty key script) / a C program reading a small file', 0, 'wall', 2)])
    out.append((start, lambda: bench.start_up(start)))
    keys = Contest('bytes per menu key', 1, [])
    out.append((keys, lambda: bench.menu_keys('bytes per menu key (Down, Up at the main menu) / dialog', 1)))
    return out


def table(rows):
    head = ['figure', 'NUVRA', 'peer / floor', 'ratio', 'goal', 'met?']
    lines = ['| ' + ' | '.join(head) + ' |', '|' + '---|' * len(head)]
    return '\n'.join(lines + ['| ' + ' | '.join(r) + ' |' for r in rows])


def machine():
    return (f'{terminal.processor_model() or platform.processor()}, {os.cpu_count()} cores, '
            f'{platform.system()} {platform.release()}')


def pick_core(asked):
    """The asked core when this process may run on it and the three after it,
    else the last four it may run on."""
    allowed = sorted(os.sched_getaffinity(0))
    if all(c in allowed for c in range(asked, asked + 4)):
        return asked
    return allowed[max(0, len(allowed) - 4)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--rounds', type=int, help='rounds of every figure (default: 5 to 51 by its size)')
    parser.add_argument('--only', help='only the figures whose name holds this text')
    parser.add_argument('--skip-big', action='store_true', help='without the 4000 x 4000 models')
    parser.add_argument('--core', type=int, default=8, help='the core of one-processor runs; threaded: it and 3 more')
    args = parser.parse_args()
    core = pick_core(args.core)
    load = os.getloadavg()
    began = time.time()
    with tempfile.TemporaryDirectory() as folder:
        bench = Bench(folder, core, args.rounds)
        if core + 1 in os.sched_getaffinity(0):
            os.sched_setaffinity(0, {core + 1})  # this script itself, beside the timed runs
        bench.build_floors()
        print(f'bench_goals: NUVRA and its peers on core {core} (threaded: {bench.threaded_cores})', flush=True)
        for contest, measure in contests(bench):
            if args.only and args.only.lower() not in contest.name.lower():
                continue
            if args.skip_big and contest.big:
                continue
            measure()
    text = table(bench.rows)
    after = os.getloadavg()
    note = (f'Measured on {time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime(began))}, {machine()}; load average '
            f'{load[0]:.1f} before and {after[0]:.1f} after, {time.time() - began:.0f} s in all. '
            f'One-processor figures on core {core}, the threaded one on cores {bench.threaded_cores}. ' + HOW)
    print('\n' + note + '\n\n' + text)
    if bench.unmeasured:
        print('\nA figure whose peer is missing is not measured; it does not fail the run.')
    print('\nbench_goals: ' + ('a measured figure misses its goal' if bench.failed else 'every measured goal met'))
    if not (args.rounds or args.only or args.skip_big):
        terminal.write_section(os.path.join(HERE, 'RESULTS.md'), f'{SECTION}\n\n{note}\n\n{text}\n')
    return 1 if bench.failed else 0


if __name__ == '__main__':
    sys.exit(main())
