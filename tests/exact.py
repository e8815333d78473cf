"""Exact references in rational arithmetic: linear systems solved exactly,
and least-squares fits with a constant term from the normal equations
solved exactly."""
from fractions import Fraction


def solve(rows, rhs):
    """The solution of rows · x = rhs, or None for a singular matrix."""
    n = len(rows)
    a = [[Fraction(str(v)) for v in row] + [Fraction(str(b))] for row, b in zip(rows, rhs)]
    for k in range(n):
        r = next((r for r in range(k, n) if a[r][k] != 0), None)
        if r is None:
            return None
        a[k], a[r] = a[r], a[k]
        a[k] = [v / a[k][k] for v in a[k]]
        for i in range(n):
            if i != k and a[i][k] != 0:
                f = a[i][k]
                a[i] = [vi - f * vk for vi, vk in zip(a[i], a[k])]
    return [a[i][n] for i in range(n)]


def least_squares(columns, y):
    """b[0] … b[k] of Y = b0 + b1·X1 + … by least squares, with the regression
    and residual sums of squares about the mean: (b, ssr, sse), or None when
    the columns and the constant are dependent. Values are decimal texts or
    numbers, taken exactly."""
    X = [[Fraction(str(v)) for v in col] for col in columns]
    Y = [Fraction(str(v)) for v in y]
    n = len(Y)
    design = [[Fraction(1)] * n] + X
    normal = [[sum(p * q for p, q in zip(u, w)) for w in design] for u in design]
    b = solve(normal, [sum(p * q for p, q in zip(u, Y)) for u in design])
    if b is None:
        return None
    mean = sum(Y) / n
    fitted = [sum(c * col[i] for c, col in zip(b, design)) for i in range(n)]
    sse = sum((yi - fi) ** 2 for yi, fi in zip(Y, fitted))
    ssr = sum((fi - mean) ** 2 for fi in fitted)
    return b, ssr, sse
