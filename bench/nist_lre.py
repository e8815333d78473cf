"""The log relative error of every figure that the polynomial and the multiple
regression screens show, against NIST's certified values, for one build of
the program (the build of this tree unless --exe names another):

    python3 bench/nist_lre.py [--exe PATH]

Each set goes through the headless run: its data file is read, the report is
written to a file and its numbers are compared. Polynomial regression:
Pontius (order 2), Filip (10), Wampler1-5 (5); multiple regression: Longley
(6 variables), Norris (1), and Pontius with X and X² as two variables."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from harness import EXE, run  # noqa: E402
from nist_regression import Certified, lre  # noqa: E402

POLY = '{Enter}{End}{Up}{Enter}'           # statistics submenu, entry 4
MULTI = '{Enter}{Down}{Down}{Enter}'       # statistics submenu, entry 3


def failure(r):
    return r.row(25).strip() if r.snaps else f'exit status {r.status}'


def numbers_after(line, label):
    return float(line.split(label, 1)[1].split()[0])


def poly_figures(exe, name, order):
    """Shown figures of the polynomial report, or the failure text."""
    c = Certified(name)
    data = ''.join(f'{x},{y}\r\n' for x, y in c.pairs())
    r = run(POLY + f'd.dat{{Enter}}{order}{{Enter}} {{Enter}}yrep.txt{{Enter}}', display='none',
            files={'d.dat': data}, exe=exe)
    if 'rep.txt' not in r.files:
        return c, failure(r)
    lines = r.files['rep.txt'].decode('utf-8').split('\r\n')
    shown = {f'B{i}': numbers_after(next(l for l in lines if f'a({i}) =' in l), f'a({i}) =') for i in range(order + 1)}
    figures = next(l for l in lines if 'R²:' in l)
    shown['R²'] = numbers_after(figures, 'R²:')
    shown['F'] = numbers_after(figures, 'F :')
    shown['│R│'] = numbers_after(next(l for l in lines if '│R│:' in l), '│R│:')
    last = next(l for l in lines if 'Σταθ.Απ:' in l)
    shown['SD'] = numbers_after(last, 'Σταθ.Απ:')
    shown['df'] = numbers_after(last, 'd.f. F2:')
    return c, shown


def multi_figures(exe, name, observations=None):
    c = Certified(name)
    obs = observations or c.observations()
    data = f'{len(obs)}\r\n{len(obs[0]) - 1}\r\n' + ''.join(' '.join(o) + '\r\n' for o in obs)
    r = run(MULTI + '{Enter}'.join(['d.dat', 'rep.txt']) + '{Enter}', display='none', files={'d.dat': data}, exe=exe)
    text = r.files.get('rep.txt', b'').decode('utf-8')
    if 'Βαθμοί' not in text:
        return c, failure(r)
    lines = text.split('\r\n')
    equation = next(l for l in lines if l.startswith('Y ='))
    values = [float(t) for t in equation[3:].split() if t != '+' and not t.startswith('X')]
    shown = {f'B{i}': v for i, v in enumerate(values)}
    shown['R²'] = numbers_after(next(l for l in lines if 'R²:' in l), 'R²:')
    shown['SD'] = numbers_after(next(l for l in lines if '(SE)' in l), ':')
    shown['df'] = numbers_after(next(l for l in lines if '(dF)' in l), ':')
    return c, shown


def certified_figure(c, key):
    if key.startswith('B'):
        return c.b[int(key[1:])]
    return {'R²': c.r2, 'F': c.f, '│R│': c.r2 ** 0.5, 'SD': c.residual_sd, 'df': c.df}[key]


def row(screen, label, c, shown):
    if isinstance(shown, str):
        return f'| {screen} | {label} | fails: {shown} | | |'
    cells, worst = [], 7.0
    for key, value in shown.items():
        cert = certified_figure(c, key)
        if cert is None:
            cells.append(f'{key} {value:.7g} (∞)')
            continue
        e = lre(value, cert)
        worst = min(worst, e)
        cells.append(f'{key} {e:.1f}')
    return f'| {screen} | {label} | {worst:.1f} | {", ".join(cells)} |'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--exe', default=EXE)
    exe = os.path.abspath(parser.parse_args().exe)
    print(f'{exe}\n')
    print('| screen | set | fewest digits | LRE of each shown figure |')
    print('|---|---|---|---|')
    for name, order in [('Pontius', 2), ('Filip', 10)] + [(f'Wampler{i}', 5) for i in range(1, 6)]:
        print(row('polynomial', f'{name} (order {order})', *poly_figures(exe, name, order)), flush=True)
    for name in ('Longley', 'Norris'):
        print(row('multiple', name, *multi_figures(exe, name)), flush=True)
    pontius = Certified('Pontius')
    squares = [[x, repr(float(x) ** 2), y] for x, y in pontius.pairs()]
    print(row('multiple', 'Pontius (X, X²)', *multi_figures(exe, 'Pontius', squares)))


if __name__ == '__main__':
    main()
