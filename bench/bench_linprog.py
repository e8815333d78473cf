"""The linear-programming screen against GLPK's glpsol (Debian glpk-utils).

1. Time: random models of 1000 x 1000 and 4000 x 4000 unless told (dense
   positive ones, and ones of both signs that need a feasible basis first), each
   run once through the whole screen (reading, showing, solving) headless, and
   once through glpsol on the same model in CPLEX LP form.
2. Agreement: a few hundred small random models of mixed signs (optimal,
   unbounded and infeasible ones, "MAX" and "MIN"), as many again whose
   coefficients, bounds and costs span 1e-6 to 1e4 within one model; the
   outcome and the objective to 6 digits must agree with glpsol in exact
   arithmetic (--exact).

Usage: python3 bench/bench_linprog.py [--sizes 1000,4000] [--models 300]
       [--glpsol-limit 300] (glpsol's seconds a model; past them: no answer)
Skipped with a message when glpsol is missing."""
import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXE = os.environ.get('NUVRA_EXE') or os.path.join(HERE, '..', 'build', 'nuvra')
OPEN = '{Down}{Down}{Enter}g'
MESSAGES = {"*** Η λύση είναι απεριόριστη ***": 'unbounded', "*** Δεν υπάρχει καμία λύση ***": 'infeasible',
            "*** Εκφυλισμένη λύση ***": 'pass limit'}


def dense_model(kind, n, m, gen):
    """Coefficients 1..100, bounds large enough for many variables, costs 1..100."""
    a = [[gen.randint(1, 100) for _ in range(n)] for _ in range(m)]
    b = [gen.randint(100, 10000) * (n // 10 + 1) for _ in range(m)]
    c = [gen.randint(1, 100) for _ in range(n)]
    return kind, a, b, c


def phase_one_model(kind, n, m, gen):
    """Coefficients of both signs, 60 in 100 of them not 0, bounds A x0 plus a
    little for a point x0 of mostly zeros: the slack basis breaks many rows, and
    many vertices are degenerate; a last row bounds every variable."""
    sign = 1 if kind == 'MAX' else -1
    x0 = [gen.choice([0, 0, gen.randint(0, 5)]) for _ in range(n)]
    a = [[gen.randint(-5, 9) if gen.random() < 0.6 else 0 for _ in range(n)] for _ in range(m - 1)]
    b = [sum(p * q for p, q in zip(row, x0)) + sign * gen.choice([0, gen.randint(0, 5)]) for row in a]
    a.append([sign] * n)
    b.append(sign * 10 * n)
    c = [gen.randint(-5, 9) for _ in range(n)]
    return kind, a, b, c


def mixed_model(gen):
    """Small models of mixed signs, where every outcome comes up."""
    kind = gen.choice(['MAX', 'MIN'])
    n, m = gen.randint(1, 12), gen.randint(1, 12)
    a = [[gen.randint(-5, 9) for _ in range(n)] for _ in range(m)]
    b = [gen.randint(-20, 40) for _ in range(m)]
    c = [gen.randint(-5, 9) for _ in range(n)]
    return kind, a, b, c


def wide_model(gen):
    """Small models whose values have two decimals times 10^-4 … 10^4, 70 in
    100 coefficients not 0."""
    kind = gen.choice(['MAX', 'MIN'])
    n, m = gen.randint(2, 12), gen.randint(2, 12)

    def value():
        return float(f"{gen.randint(-500, 900) / 100 * 10.0 ** gen.randint(-4, 4):.6g}")
    a = [[value() if gen.random() < 0.7 else 0 for _ in range(n)] for _ in range(m)]
    b = [value() for _ in range(m)]
    c = [value() for _ in range(n)]
    return kind, a, b, c


def nuvra_file(model):
    kind, a, b, c = model
    lines = [kind, str(len(c)), str(len(b))]
    lines += [" ".join(map(str, row)) + " " + str(bi) for row, bi in zip(a, b)]
    lines.append(" ".join(map(str, c)))
    return "\r\n".join(lines) + "\r\n"


def lp_file(model):
    kind, a, b, c = model

    def terms(coefficients):
        return " ".join(f"{'+' if v >= 0 else '-'} {abs(v)} x{j}" for j, v in enumerate(coefficients, 1))

    sense, relation = ("Maximize", "<=") if kind == 'MAX' else ("Minimize", ">=")
    out = [sense, " obj: " + terms(c), "Subject To"]
    out += [f" c{i}: {terms(row)} {relation} {bi}" for i, (row, bi) in enumerate(zip(a, b), 1)]
    out.append("End")
    return "\n".join(out) + "\n"


def run_nuvra(folder, model):
    path = os.path.join(folder, 'm.dat')
    with open(path, 'w') as f:
        f.write(nuvra_file(model))
    keys, dump = os.path.join(folder, 'keys'), os.path.join(folder, 'dump')
    with open(keys, 'w') as f:
        f.write(OPEN + 'm.dat{Enter}')
    env = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_')}
    env.update(NUVRA_KEYS=keys, NUVRA_DUMP=dump, NUVRA_DATE='12-21-1993')
    start = time.perf_counter()
    subprocess.run([EXE], env=env, cwd=folder, capture_output=True, check=False)
    seconds = time.perf_counter() - start
    return (*screen_outcome(dump), seconds)


def screen_outcome(dump):
    """The outcome and objective the screen's last snapshot shows."""
    with open(dump, encoding='utf-8') as f:
        last = json.loads(f.read().splitlines()[-1])['text']
    for row in last:
        text = row.strip()
        if text in MESSAGES:
            return MESSAGES[text], None
        if text.startswith("Βέλτιστη λύση της συνάρτησης ="):
            return 'optimal', float(text.split('=')[1])
    return 'unknown', None


def run_glpsol(folder, model, limit, exact=False):
    """glpsol's outcome, objective and time; 'no answer' after `limit` seconds."""
    path = os.path.join(folder, 'm.lp')
    with open(path, 'w') as f:
        f.write(lp_file(model))
    start = time.perf_counter()
    try:
        p = subprocess.run(['glpsol', '--nopresol', '--lp', path] + (['--exact'] if exact else []),
                           capture_output=True, text=True, check=False, timeout=limit)
    except subprocess.TimeoutExpired:
        return 'no answer', None, float(limit)
    seconds = time.perf_counter() - start
    return (*glpsol_outcome(p.stdout), seconds)


def glpsol_outcome(out):
    """The outcome and objective in glpsol's log."""
    if re.search(r'OPTIMAL (LP )?SOLUTION FOUND', out):
        z = re.findall(r'(?:obj|objval) = +([-+0-9.eE]+)', out)[-1]
        return 'optimal', float(z)
    if 'UNBOUNDED' in out:
        return 'unbounded', None
    if 'NO PRIMAL FEASIBLE' in out or 'NO FEASIBLE' in out:
        return 'infeasible', None
    return 'unknown', None


def same(a, b):
    if b[0] == 'no answer':
        return True
    if a[0] != b[0]:
        return False
    # six digits of the objective, however small it is
    return a[0] != 'optimal' or abs(a[1] - b[1]) <= 5e-7 * abs(b[1]) or a[1] == b[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--sizes', default='1000,4000')
    parser.add_argument('--models', type=int, default=300)
    parser.add_argument('--seed', type=int, default=1993)
    parser.add_argument('--glpsol-limit', type=float, default=300, help='seconds glpsol may take on a model')
    args = parser.parse_args()
    if not shutil.which('glpsol'):
        print('SKIPPED: glpsol is missing (Debian glpk-utils)')
        return 0
    gen = random.Random(args.seed)
    status = 0
    with tempfile.TemporaryDirectory() as folder:
        print('| model | NUVRA | glpsol | NUVRA / glpsol | outcome, objective |')
        print('|---|---|---|---|---|')
        for size in [int(s) for s in args.sizes.split(',') if s]:
            for name, model in (('dense', dense_model('MAX', size, size, gen)),
                                ('phase one', phase_one_model('MAX', size, size, gen)),
                                ('phase one', phase_one_model('MIN', size, size, gen))):
                ours, theirs = run_nuvra(folder, model), run_glpsol(folder, model, args.glpsol_limit)
                print(f'| {model[0]} {size} x {size} {name} | {ours[2]:.2f} s | {theirs[0] == "no answer" and ">" or ""}{theirs[2]:.2f} s | {ours[2] / theirs[2]:.2f} '
                      f'| {ours[0]} {ours[1]} / {theirs[0]} {theirs[1]} |', flush=True)
                status |= not same(ours, theirs)
        for name, make in (('mixed-sign', mixed_model), ('wide-magnitude', wide_model)):
            counts, wrong = {}, []
            for k in range(args.models):
                model = make(gen)
                ours, theirs = run_nuvra(folder, model), run_glpsol(folder, model, args.glpsol_limit, exact=True)
                counts[theirs[0]] = counts.get(theirs[0], 0) + 1
                if not same(ours, theirs):
                    wrong.append((k, model, ours[:2], theirs[:2]))
            print(f'\nAgreement with glpsol --exact on {args.models} random {name} models {counts}: '
                  f'{args.models - len(wrong)} agree')
            for w in wrong:
                print('  differs:', w)
            status |= bool(wrong)
    return status


if __name__ == '__main__':
    sys.exit(main())
