"""The console's number texts, modelled exactly: the text a number prints as
(a blank or "-", 7 significant digits halves up, the fixed form where it
fits, else the exponent form), and the fixed and exponent fields of printing
through a picture. Values may be ints, floats (taken at their exact binary
value), Fractions or Decimals; they are rounded once, exactly."""
from fractions import Fraction


def exact(x):
    """The exact value of x as a Fraction."""
    return x if isinstance(x, Fraction) else Fraction(x)


def leading_digits(x, n):
    """The first n significant digits of |x|, halves up, and the place of the
    point: |x| = 0.digits x 10^point (x not 0)."""
    a = abs(exact(x))
    point = len(str(a.numerator)) - len(str(a.denominator))
    while a >= Fraction(10) ** point:
        point += 1
    while a < Fraction(10) ** (point - 1):
        point -= 1
    scaled = a * Fraction(10) ** (n - point)
    r = (scaled.numerator * 2 + scaled.denominator) // (scaled.denominator * 2)
    if r == 10 ** n:
        r, point = r // 10, point + 1
    return str(r), point


def number_text(x, zero_below=0):
    """The console's text of a number. A reference computed in limited
    precision passes zero_below: smaller magnitudes stand for 0."""
    v = exact(x)
    if v == 0 or abs(v) < Fraction(zero_below):
        return ' 0'
    sign = '-' if v < 0 else ' '
    digits, point = leading_digits(v, 7)
    digits = digits.rstrip('0')
    k = len(digits)
    if abs(point - k) <= 7 and point <= 7:
        if point >= k:
            return sign + digits + '0' * (point - k)
        if point <= 0:
            return sign + '.' + '0' * -point + digits
        return sign + digits[:point] + '.' + digits[point:]
    return sign + digits[0] + ('.' + digits[1:] if k > 1 else '') + 'E%+03d' % (point - 1)


def num(x):
    """A number as the console prints it: its text and one blank."""
    return number_text(x) + ' '


def exponent_field(x, before, after):
    """x through a picture of `before` places before the point (the sign's
    among them), `after` after it, and ^^^^."""
    lead = before - 1
    digits, point = leading_digits(x, lead + after) if x else ('0' * (lead + after), lead)
    return ('-' if x < 0 else ' ') + digits[:lead] + '.' + digits[lead:] + 'E%+03d' % (point - lead)


def fixed_field(x, before, after):
    """x through a picture of `before` places before the point and `after`
    after it: "%" before a number too wide for it, the exponent form where it
    is more than 4 places too wide."""
    scaled = abs(exact(x)) * 10 ** after
    r = (scaled.numerator * 2 + scaled.denominator) // (scaled.denominator * 2)
    integer, fraction = str(r // 10 ** after), str(r % 10 ** after).zfill(after)
    integer = '' if integer == '0' else integer
    sign = '-' if x < 0 else ''
    tail = '.' + fraction if after else ''
    missing = len(sign + integer) - before
    if missing > 4:
        return '%' + exponent_field(x, before, after)
    if missing > 0:
        return '%' + sign + integer + tail
    integer = integer or '0'
    return ' ' * (before - len(sign + integer)) + sign + integer + tail


