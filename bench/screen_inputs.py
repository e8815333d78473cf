"""The heavy screens' largest inputs, for bench_goals.py: 32767 distinct
values, a linear system of 1000 equations, a network of 32767 nodes. Each
maker writes its file into a folder and returns the key script, the floor's
command (bench/floor.cpp) and a pattern of what the screen shows only when it
has done the whole job."""
import os

ANY_KEYS = ' ' * 60  # more than any of the screens' key prompts


def write(folder, name, lines):
    with open(os.path.join(folder, name), 'w', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')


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
