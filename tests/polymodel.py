"""An independent model of the polynomial fit as the program must compute it
(single-precision values, the running power in double precision, every
operation rounded to its own type), the printed number form, and an exact
least-squares fit in rational arithmetic for the accuracy table."""
import math
import struct
from decimal import Decimal, Context, ROUND_HALF_UP
from fractions import Fraction

OVERFLOW, DIVISION_BY_ZERO, ILLEGAL_CALL = 6, 11, 5
NEAR_ZERO = None  # set below: the single nearest to 1E-37


class Fault(Exception):
    """An arithmetic fault with the program's error number."""

    def __init__(self, code):
        super().__init__(code)
        self.code = code


def f32(v):
    """v rounded to single precision; beyond its range an overflow."""
    try:
        r = struct.unpack('<f', struct.pack('<f', v))[0]
    except OverflowError:
        raise Fault(OVERFLOW) from None
    if math.isinf(r):
        raise Fault(OVERFLOW)
    return r


def f64(v):
    if math.isinf(v):
        raise Fault(OVERFLOW)
    return v


def div(a, b):
    if b == 0:
        raise Fault(DIVISION_BY_ZERO)
    return a / b


NEAR_ZERO = f32(1e-37)


def number_text(v):
    """The printed form of a single: sign place, up to 7 significant digits,
    the fixed form where it fits, else the exponent form."""
    sign = '-' if v < 0 else ' '
    if v == 0:
        return ' 0'
    d = Context(prec=7, rounding=ROUND_HALF_UP).plus(Decimal(abs(v)))
    _, digits, e = d.normalize().as_tuple()
    digits = ''.join(map(str, digits))
    k = len(digits)
    if abs(e) <= 7 and k + e <= 7:
        if e >= 0:
            return sign + digits + '0' * e
        point = k + e
        whole = digits[:point] if point > 0 else ''
        return sign + whole + '.' + '0' * max(0, -point) + digits[max(point, 0):]
    exp = e + k - 1
    mantissa = digits[0] + ('.' + digits[1:] if k > 1 else '')
    return sign + mantissa + 'E' + ('-' if exp < 0 else '+') + '%02d' % abs(exp)


def printed(v):
    """A number as printed: its text and one blank."""
    return number_text(v) + ' '


def singles(values):
    """Typed or read numbers as the program holds them: the decimal text
    read to double, then rounded to single."""
    return [f32(float(v)) for v in values]


def fit(xs, ys, m):
    """The fit of order m: dict of a, r2, f, r, se, df2; None when the
    elimination finds no pivot; Fault on an arithmetic fault."""
    n = len(xs)
    sx = [0.0] * (2 * m + 2)
    sxy = [0.0] * (m + 3)
    sx[1] = float(n)
    for x, y in zip(xs, ys):
        p = 1.0
        for k in range(2, 2 * m + 2):
            p = f64(x * p)
            sx[k] = f32(sx[k] + p)
        p = y
        for k in range(1, m + 2):
            sxy[k] = f32(sxy[k] + p)
            p = f64(x * p)
        sxy[m + 2] = f32(sxy[m + 2] + f32(y * y))
    size = m + 1
    a = [None] + [[None] + [sx[i + j - 1] for j in range(1, size + 1)] + [sxy[i]]
                  for i in range(1, size + 1)]
    for k in range(1, size + 1):
        r = next((r for r in range(k, size + 1) if a[r][k] != 0), None)
        if r is None:
            return None
        a[k], a[r] = a[r], a[k]
        piv = f32(div(1.0, a[k][k]))
        a[k] = [None] + [f32(v * piv) for v in a[k][1:]]
        for i in range(1, size + 1):
            if i != k:
                f = -a[i][k]
                a[i] = [None] + [f32(f32(a[k][j] * f) + a[i][j]) for j in range(1, size + 2)]
    coef = [a[i + 1][size + 1] for i in range(size)]
    count = float(n)
    ssr = 0.0
    for i in range(2, m + 2):
        ssr = f32(ssr + f32(f32(sxy[i] - f32(div(f32(sx[i] * sxy[1]), count))) * coef[i - 1]))
    sst = f32(sxy[m + 2] - f32(div(f32(sxy[1] * sxy[1]), count)))
    sse = f32(sst - ssr)
    df2 = float(n - m - 1)
    msr = ssr / m
    if df2 == 0:
        df2 = NEAR_ZERO
    mse = f32(div(sse, df2))
    if mse == 0:
        mse = NEAR_ZERO
    F = f32(div(msr, mse))
    if sst == 0:
        sst = NEAR_ZERO
    r2 = f32(div(ssr, sst))
    if r2 < 0:
        raise Fault(ILLEGAL_CALL)
    r = f32(math.sqrt(r2))
    se = f32(math.sqrt(abs(f32(div(sse, df2)))))
    return dict(a=coef, r2=r2, f=F, r=r, se=se, df2=df2, m=m)


def value(a, x):
    """The polynomial at x by Horner's rule in single precision."""
    v = 0.0
    for c in reversed(a):
        v = f32(f32(x * v) + c)
    return v


def exact_fit(xs, ys, m):
    """The least-squares coefficients of order m in rational arithmetic (the
    normal equations solved exactly), with R² and the residual standard
    deviation, from the data as given (decimal texts or numbers)."""
    X = [Fraction(str(x)) for x in xs]
    Y = [Fraction(str(y)) for y in ys]
    size = m + 1
    a = [[sum(x ** (i + j) for x in X) for j in range(size)] + [sum(y * x ** i for x, y in zip(X, Y))]
         for i in range(size)]
    for k in range(size):
        r = next(r for r in range(k, size) if a[r][k] != 0)
        a[k], a[r] = a[r], a[k]
        piv = a[k][k]
        a[k] = [v / piv for v in a[k]]
        for i in range(size):
            if i != k and a[i][k] != 0:
                f = a[i][k]
                a[i] = [vi - f * vk for vi, vk in zip(a[i], a[k])]
    coef = [a[i][size] for i in range(size)]
    mean = sum(Y) / len(Y)
    sst = sum((y - mean) ** 2 for y in Y)
    sse = sum((y - sum(c * x ** i for i, c in enumerate(coef))) ** 2 for x, y in zip(X, Y))
    r2 = 1 - sse / sst
    df2 = len(X) - m - 1
    return dict(a=coef, r2=r2, se=math.sqrt(sse / df2) if df2 else 0.0)


def digits_agreeing(approx, exact):
    """Correct significant digits of approx against exact (0 when the sign or
    the magnitude is wrong; 16 when they are equal)."""
    exact = Fraction(exact)
    if exact == 0:
        return 16 if approx == 0 else 0
    err = abs(Fraction(approx) - exact) / abs(exact)
    if err == 0:
        return 16
    return max(0, min(16, int(math.floor(-math.log10(float(err))))))
