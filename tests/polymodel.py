"""The polynomial fit as the screen must show it, from the exact
least-squares fit in rational arithmetic: the coefficients and the figures of
fit, an infinite F and a ratio of two zeros as their words; the printed
number form; and the values of the fitted curve as the graph computes them
(in double)."""
import math
from fractions import Fraction

import exact
import numtext

INFINITE = 'άπειρο'
UNDEFINED = 'αόριστο'
OUT_OF_RANGE = 'εκτός ορίων'


def in_doubles(c):
    """A coefficient, or the word of one beyond the range of the doubles."""
    try:
        return c if c == 0 or float(c) != 0 else OUT_OF_RANGE
    except OverflowError:
        return OUT_OF_RANGE


def number_text(v):
    """The printed text of a figure: a number's, or a word after the sign's blank."""
    return ' ' + v if isinstance(v, str) else numtext.number_text(v)


def doubles(values):
    """Numbers as the graph holds them: the decimal texts read to double."""
    return [float(v) for v in values]


def printed(v):
    """A number as printed: its text and one blank."""
    return number_text(v) + ' '


def fit(xs, ys, m):
    """The fit of order m to the pairs (decimal texts or numbers): dict of
    a, r2, f, r, se, df2 and m, exact but for the square roots; None when the
    powers of X are dependent."""
    columns = [[Fraction(str(x)) ** k for x in xs] for k in range(1, m + 1)]
    solved = exact.least_squares(columns, ys)
    if solved is None:
        return None
    a, ssr, sse = solved
    sst = ssr + sse
    df2 = len(xs) - m - 1
    r2 = ssr / sst if sst else UNDEFINED
    r = math.sqrt(r2) if sst else UNDEFINED
    if df2 == 0:
        f = se = UNDEFINED
    else:
        se = math.sqrt(sse / df2)
        f = ssr / m / (sse / df2) if sse else INFINITE if ssr else UNDEFINED
    return dict(a=[in_doubles(c) for c in a], r2=r2, f=f, r=r, se=se, df2=df2, m=m)


def exact_value(a, x):
    """The polynomial at x (a decimal text or number), exactly."""
    x = Fraction(str(x))
    return sum(c * x ** i for i, c in enumerate(a))


def value(a, x):
    """The curve at x as the graph draws it: the polynomial by Horner's rule
    in double precision."""
    v = 0.0
    for c in reversed(a):
        v = x * v + float(c)
    return v
