"""HiGHS on a model of the linear-programming screen, through SciPy's
linprog(method="highs"). Run by Debian's /usr/bin/python3 (python3-scipy).

  highs_linprog.py prepare MODEL.dat MODEL.npz   the screen's model file as a
      sparse matrix (CSC, HiGHS's own form) with its bounds and costs
  highs_linprog.py solve MODEL.npz               loads it, solves it and prints
      "optimal OBJECTIVE SECONDS" (or the outcome and SECONDS), where SECONDS
      is the linprog call alone
  highs_linprog.py batch                         models as JSON lines on
      stdin ({"kind", "a", "b", "c", "cond"}: the screen's kind, rows, bounds,
      costs; cond true for the matrix's 2-norm condition too), one JSON line
      "answer" and {"outcome", "objective", "cond", "status"} out for each, in the
      same order (HiGHS may write lines of its own)"""
import json
import sys
import time

import numpy as np
from scipy import optimize, sparse


def prepare(source, target):
    """The screen's file: MAX or MIN, the numbers of variables and of
    constraints, each constraint's coefficients and bound, the costs. MAX
    constraints are <=, MIN ones >=; every variable is at least 0."""
    with open(source) as f:
        items = f.read().split()
    kind, n, m = items[0], int(items[1]), int(items[2])
    numbers = np.array(items[3:], dtype=float)
    rows = numbers[:m * (n + 1)].reshape(m, n + 1)
    costs = numbers[m * (n + 1):m * (n + 1) + n]
    np.savez(target, maximize=kind == 'MAX', costs=costs, bounds=rows[:, n],
             **{f'a_{k}': v for k, v in _csc_parts(sparse.csc_matrix(rows[:, :n])).items()})


def _csc_parts(a):
    return {'data': a.data, 'indices': a.indices, 'indptr': a.indptr, 'shape': np.array(a.shape)}


def solve(target):
    model = np.load(target)
    a = sparse.csc_matrix((model['a_data'], model['a_indices'], model['a_indptr']), shape=tuple(model['a_shape']))
    outcome, objective, seconds, _ = answer(bool(model['maximize']), a, model['costs'], model['bounds'])
    print(outcome, repr(objective) if outcome == 'optimal' else '-', seconds)


def answer(maximize, a, costs, bounds):
    """HiGHS's outcome, objective (None unless optimal), the seconds of the
    call and linprog's status (4: numerical difficulties)."""
    # linprog minimises subject to A x <= b: a MAX model's costs change sign,
    # a MIN model's >= rows do
    costs = -costs if maximize else costs
    a_ub, b_ub = (a, bounds) if maximize else (-a, -bounds)
    start = time.perf_counter()
    result = optimize.linprog(costs, A_ub=a_ub, b_ub=b_ub, bounds=(0, None), method='highs')
    seconds = time.perf_counter() - start
    outcome = {0: 'optimal', 2: 'infeasible', 3: 'unbounded'}.get(result.status, 'unknown')
    objective = (-result.fun if maximize else result.fun) if outcome == 'optimal' else None
    return outcome, objective, seconds, result.status


def batch():
    """One process for many models: Python and SciPy start once."""
    for line in sys.stdin:
        model = json.loads(line)
        rows = np.array(model['a'], dtype=float).reshape(len(model['b']), len(model['c']))
        outcome, objective, _, status = answer(model['kind'] == 'MAX', sparse.csc_matrix(rows),
                                       np.array(model['c'], dtype=float), np.array(model['b'], dtype=float))
        cond = float(np.linalg.cond(rows)) if model.get('cond') else None
        answer_line = {'outcome': outcome, 'objective': objective, 'cond': cond, 'status': status}
        print('answer', json.dumps(answer_line), flush=True)


if __name__ == '__main__':
    if sys.argv[1:2] == ['prepare'] and len(sys.argv) == 4:
        prepare(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ['solve'] and len(sys.argv) == 3:
        solve(sys.argv[2])
    elif sys.argv[1:] == ['batch']:
        batch()
    else:
        sys.exit(__doc__)
