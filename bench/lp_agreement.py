"""The linear-programming screen's answers against GLPK and HiGHS on thousands
of random models, to judge a change of the simplex from outside.

Families (each its own random stream, so that one family's count does not
move another's models; every family mixes "MAX" and "MIN"):
  mixed        1 to 12 variables and rows, integers of both signs (every outcome)
  wide         values of two decimals times 10^-4 ... 10^4 within one model
  degenerate   zero bounds, repeated and scaled rows, ties in ratios and costs
               (the first one Beale's cycling example, optimum 1.25,
               on which glpsol --exact cycles)
  medium       20 to 60 rows and columns, dense ones, ones that need a
               feasible basis first and ones of mixed signs
  ill          150 x 150 integer rows round(M / (i + j + 1 + s)), Hilbert-like,
               condition 4e14 to 5e16 (most near 1e15), with an optimum known
               by construction
The answers: the screen run headless (its last snapshot), glpsol --exact
(plain glpsol where the exact run does not finish in --glpsol-limit seconds,
--ill-limit for the ill-conditioned ones)
and HiGHS (SciPy's linprog in ONE /usr/bin/python3 process for the whole
batch, which also gives the ill-conditioned matrices' condition). Outcomes
must be the same; objectives the same to 6 digits of their own size. Each
model where any two differ is kept in --keep (the screen's .dat and the
CPLEX .lp), and listed ("pass limit" is the screen's "*** Εκφυλισμένη λύση
***"; "unknown" comes with the screen's last line, an error strip, say).

Usage: python3 bench/lp_agreement.py [--exe build/nuvra [--exe OTHER]] [--models 2000]
       [--medium 300] [--ill 3] [--seed 1993] [--jobs 4] [--keep DIR]
       [--families mixed,wide,degenerate,medium,ill]
       [--glpsol-limit 30] [--ill-limit 900]
Exit status 1 when the screen differs from the reference it is judged by."""
import argparse
import json
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_linprog as linprog  # noqa: E402

SYSTEM_PYTHON = '/usr/bin/python3'
HIGHS = os.path.join(HERE, 'highs_linprog.py')
OUTCOMES = ('optimal', 'infeasible', 'unbounded')
BEALE = ('MAX', [[0.25, -8, -1, 9], [0.5, -12, -0.5, 3], [0, 0, 1, 0]], [0, 0, 1], [0.75, -20, 0.5, -6])


def degenerate_model(gen):
    """Few distinct values: most bounds 0, rows repeated or scaled by 2 or 3
    (bounds alike), coefficients and bounds from small sets so that ratios
    and reduced costs tie."""
    kind = gen.choice(['MAX', 'MIN'])
    n, m = gen.randint(2, 12), gen.randint(2, 12)
    distinct = gen.randint(1, m)
    a = [[gen.choice([0, 0, 1, 1, 2, 2, 3, -1]) for _ in range(n)] for _ in range(distinct)]
    b = [gen.choice([0, 0, 0, 0, 2, 4, 6, -2]) for _ in range(distinct)]
    while len(a) < m:
        k, scale = gen.randrange(distinct), gen.choice([1, 1, 2, 3])
        a.append([scale * v for v in a[k]])
        b.append(scale * b[k])
    order = list(range(m))
    gen.shuffle(order)
    c = [gen.choice([0, 1, 1, 2, 2, -1]) for _ in range(n)]
    return kind, [a[i] for i in order], [b[i] for i in order], c


def mixed_signs_model(kind, n, m, gen):
    """Integers of both signs in every place: mostly infeasible or unbounded."""
    a = [[gen.randint(-5, 9) for _ in range(n)] for _ in range(m)]
    return kind, a, [gen.randint(-20, 40) for _ in range(m)], [gen.randint(-5, 9) for _ in range(n)]


def medium_model(gen):
    """20 to 60 rows and columns: a dense model, one whose slack basis is
    broken (bench_linprog's two large families, both optimal) or one of
    mixed signs, at sizes the exact judging of both programs reaches."""
    kind = gen.choice(['MAX', 'MIN'])
    n, m = gen.randint(20, 60), gen.randint(20, 60)
    make = gen.choice([linprog.dense_model, linprog.phase_one_model, linprog.phase_one_model, mixed_signs_model])
    return make(kind, n, m, gen)


def ill_model(gen, kind, size=150):
    """Rows round(M / (i + j + 1 + s)) with M about 1e13 (the condition comes
    out near 1e15, see the run's listing), integers the file states exactly;
    bounds A x* and costs A' y* for positive integers x*, y*, so that x* is
    the one optimum (every row tight, every variable basic) for "MAX" (<=)
    and "MIN" (>=) alike, with the objective y*' A x* known exactly."""
    scale, shift = gen.choice([8, 10, 12]) * 10 ** 12, gen.randint(0, 3)
    a = [[round(scale / (i + j + 1 + shift)) for j in range(size)] for i in range(size)]
    x = [gen.randint(1, 9) for _ in range(size)]
    y = [gen.randint(1, 9) for _ in range(size)]
    b = [sum(p * q for p, q in zip(row, x)) for row in a]
    c = [sum(a[i][j] * y[i] for i in range(size)) for j in range(size)]
    return (kind, a, b, c), sum(p * q for p, q in zip(c, x))


FAMILIES = ('mixed', 'wide', 'degenerate', 'medium', 'ill')
SMALL = ('mixed', 'wide', 'degenerate')


def make_tasks(args):
    """(family, index, model, objective known by construction or None) for
    every model asked for; the small ones shared evenly among the small
    families asked for."""
    small = [f for f in args.families if f in SMALL]
    counts = {f: args.models // len(small) + (k < args.models % len(small)) for k, f in enumerate(small)}
    counts.update(medium=args.medium, ill=args.ill)
    makers = {'mixed': linprog.mixed_model, 'wide': linprog.wide_model, 'degenerate': degenerate_model,
              'medium': medium_model}
    tasks = []
    for family in args.families:
        gen = random.Random(args.seed * 100 + FAMILIES.index(family))
        for k in range(counts[family]):
            if family == 'ill':
                model, known = ill_model(gen, ('MAX', 'MIN')[k % 2])
            elif family == 'degenerate' and k == 0:
                model, known = BEALE, 1.25
            else:
                model, known = makers[family](gen), None
            tasks.append((family, k, model, known))
    return tasks


def start_worker(exes, limits):
    global programs, glpsol_limits
    programs, glpsol_limits = exes, limits


programs, glpsol_limits = [], {}


def solve_task(task):
    """Each program's answer and glpsol's (exact, else plain) for one model."""
    model, limit = task[2], glpsol_limits['ill' if task[0] == 'ill' else 'small']
    ours = []
    with tempfile.TemporaryDirectory(prefix='lp_agreement.') as folder:
        for exe in programs:
            linprog.EXE = exe
            answer = linprog.run_nuvra(folder, model)
            if answer[0] == 'unknown':
                answer = (f"unknown ({screen_message(os.path.join(folder, 'dump'))})", *answer[1:])
            ours.append(answer)
        glpk = linprog.run_glpsol(folder, model, limit, exact=True)
        how = 'glpsol --exact'
        if glpk[0] not in OUTCOMES:
            glpk, how = linprog.run_glpsol(folder, model, limit), 'glpsol'
    return ours, glpk, how


def screen_message(dump):
    """The message line of the screen's last snapshot (an error strip, say)."""
    with open(dump, encoding='utf-8') as f:
        last = json.loads(f.read().splitlines()[-1])['text']
    rows = [row.strip() for row in last if row.strip() and 'Πατήστε' not in row]
    return rows[-1] if rows else 'an empty screen'


def highs_answers(tasks, out):
    """HiGHS on every model in one /usr/bin/python3 process."""
    lines = ''.join(json.dumps({'kind': m[0], 'a': m[1], 'b': m[2], 'c': m[3], 'cond': f == 'ill'}) + '\n'
                    for f, _, m, _ in tasks)
    p = subprocess.run([SYSTEM_PYTHON, HIGHS, 'batch'], input=lines, capture_output=True, text=True, check=False)
    answers = [json.loads(line[7:]) for line in p.stdout.splitlines() if line.startswith('answer ')]
    if p.returncode or len(answers) != len(tasks):
        sys.stderr.write(p.stderr)
        missing = {'outcome': 'no answer', 'objective': None, 'cond': None, 'status': None}
        answers += [missing] * (len(tasks) - len(answers))
    out.extend(answers)


def agrees(ours, theirs):
    return theirs[0] in OUTCOMES and linprog.same(ours, theirs)


def reference(glpk, how, highs, known):
    """What the screen is judged by: the exact run, else the construction's
    optimum, else glpsol and HiGHS where they agree; None where nothing decides."""
    if how == 'glpsol --exact':
        return glpk, how
    if known is not None:
        return ('optimal', float(known)), 'construction'
    if glpk[0] in OUTCOMES and agrees(glpk, highs):
        return glpk, 'glpsol and HiGHS'
    return None, 'undecided'


def keep_model(folder, name, model):
    """The model as the screen's file and as CPLEX LP, in `folder`; the former's path."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path + '.dat', 'w') as f:
        f.write(linprog.nuvra_file(model))
    with open(path + '.lp', 'w') as f:
        f.write(linprog.lp_file(model))
    return path + '.dat'


class Tally:
    """One program's counts on one family."""

    def __init__(self):
        self.models = self.glpsol = self.highs = self.wrong = self.undecided = 0
        self.outcomes, self.exact = {}, 0
        self.seconds = 0.0

    def add(self, ref, how, ours, glpk, highs):
        self.models += 1
        self.exact += how == 'glpsol --exact'
        self.glpsol += agrees(ours, glpk)
        self.highs += agrees(ours, highs)
        self.seconds = max(self.seconds, ours[2])
        if ref is None:
            self.undecided += 1
            return
        self.outcomes[ref[0]] = self.outcomes.get(ref[0], 0) + 1
        self.wrong += not agrees(ours, ref)


def judge(tasks, solved, highs, number, keep, seed):
    """The tallies of the program `number` of --exe, and the lines of the
    models where it, glpsol and HiGHS do not all agree (and of every ill one)."""
    tallies, listing = {}, []
    for (family, k, model, known), (answers, glpk, how), h in zip(tasks, solved, highs):
        ours, theirs_h = answers[number], (h['outcome'], h['objective'])
        ref, by = reference(glpk, how, theirs_h, known)
        tallies.setdefault(family, Tally()).add(ref, by, ours, glpk, theirs_h)
        line = (f"{family} #{k} {model[0]} {len(model[3])} x {len(model[2])}: NUVRA {ours[0]} {ours[1]} "
                f"({ours[2]:.2f} s) / {how} {glpk[0]} {glpk[1]} / HiGHS {theirs_h[0]} {theirs_h[1]}"
                f"{' (status %s)' % h.get('status') if theirs_h[0] not in OUTCOMES else ''}")
        if known is not None:
            line += f" / construction {float(known)!r}"
        if h['cond'] is not None:
            line += f", condition {h['cond']:.3g}"
        verdict = verdict_of(ours, ref, by, glpk, theirs_h)
        if verdict != 'agrees':
            listing.append(f"  {verdict}: {line} -> {keep_model(keep, f'{family}-{seed}-{k}', model)}")
        elif family == 'ill':
            listing.append(f"  agrees: {line}")
    return tallies, listing


def verdict_of(ours, ref, by, glpk, highs):
    if ref is None:
        return 'undecided'
    if not agrees(ours, ref):
        return f'NUVRA differs from {by}'
    return 'agrees' if agrees(ours, glpk) and agrees(ours, highs) else 'a peer differs'


def report(tallies, listing, exe):
    print(f"\nNUVRA: {exe}")
    print('| family | models | reference outcomes (optimal / infeasible / unbounded) | judged by glpsol --exact '
          '| same as glpsol | same as HiGHS | NUVRA differs from its reference | undecided | slowest NUVRA run |')
    print('|---|---|---|---|---|---|---|---|---|')
    for family, t in tallies.items():
        outcomes = ' / '.join(str(t.outcomes.get(o, 0)) for o in OUTCOMES)
        print(f"| {family} | {t.models} | {outcomes} | {t.exact} | {t.glpsol} | {t.highs} | {t.wrong} "
              f"| {t.undecided} | {t.seconds:.3f} s |")
    total = sum(t.wrong for t in tallies.values())
    print(f"\n{sum(t.models for t in tallies.values())} models, NUVRA differs from its reference on {total}")
    print('\n'.join(listing), flush=True)
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--exe', action='append', help='a NUVRA program to judge (given again: several, '
                        'each on the same models; default build/nuvra)')
    parser.add_argument('--models', type=int, default=2000, help='small models (mixed, wide, degenerate)')
    parser.add_argument('--medium', type=int, default=300)
    parser.add_argument('--ill', type=int, default=3)
    parser.add_argument('--seed', type=int, default=1993)
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--keep', default=os.path.join(tempfile.gettempdir(), 'lp_agreement'))
    parser.add_argument('--families', default='mixed,wide,degenerate,medium,ill')
    parser.add_argument('--glpsol-limit', type=float, default=30, help="seconds of one glpsol run")
    parser.add_argument('--ill-limit', type=float, default=900, help="seconds of one glpsol run, ill family")
    args = parser.parse_args()
    args.families = [f for f in args.families.split(',') if f]
    unknown = set(args.families) - set(FAMILIES)
    if unknown:
        parser.error(f"no family {', '.join(sorted(unknown))} (there are {', '.join(FAMILIES)})")
    exes = [os.path.abspath(e) for e in args.exe or [os.path.join(HERE, '..', 'build', 'nuvra')]]
    missing = [what for what, ok in [('glpsol (glpk-utils)', shutil.which('glpsol')),
                                     (SYSTEM_PYTHON, os.path.exists(SYSTEM_PYTHON))] +
               [(exe, os.access(exe, os.X_OK)) for exe in exes] if not ok]
    if missing:
        print('SKIPPED: missing ' + ', '.join(missing))
        return 0
    tasks = make_tasks(args)
    limits = {'small': args.glpsol_limit, 'ill': args.ill_limit}
    start = time.perf_counter()
    highs = []
    with multiprocessing.Pool(args.jobs, initializer=start_worker, initargs=(exes, limits)) as pool:
        # started after the workers, so that none of them holds its input open
        peer = threading.Thread(target=highs_answers, args=(tasks, highs))
        peer.start()
        # the slow families last in the list go first, so they do not make the tail
        solved = pool.map(solve_task, tasks[::-1], chunksize=1)[::-1]
    peer.join()
    wrong = 0
    for number, exe in enumerate(exes):
        wrong += report(*judge(tasks, solved, highs, number, args.keep, args.seed), exe)
    print(f"({time.perf_counter() - start:.0f} s, {args.jobs} jobs; kept models in {args.keep})")
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
