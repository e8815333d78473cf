"""The NIST StRD linear-regression sets in tests/data: their data, their
certified values, and the log relative error of a shown figure against one."""
import math
import os
import re

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data')
SHOWN_DIGITS = 7


class Certified:
    """One set: rows of numbers (y first, as NIST gives them) and the certified
    estimates b, their standard deviations, the residual standard deviation,
    R², the ANOVA's regression mean square and F (None for an exact fit,
    certified as infinite) and the residual degrees of freedom."""

    def __init__(self, name):
        with open(os.path.join(DATA, name + '.dat'), encoding='ascii') as f:
            text = f.read()
        lines = text.splitlines()
        start = next(i for i, line in enumerate(lines) if re.match(r'\s*Data:\s+y\s', line))
        self.rows = [line.split() for line in lines[start + 1:] if line.strip()]
        estimates = re.findall(r'^\s*B(\d+)\s+(\S+)\s+(\S+)', text, re.M)
        self.b = [float(e[1]) for e in estimates]
        self.b_sd = [float(e[2]) for e in estimates]
        self.residual_sd = float(re.search(r'Residual\s+Standard Deviation\s+(\S+)', text).group(1))
        self.r2 = float(re.search(r'R-Squared\s+(\S+)', text).group(1))
        ms, f = re.search(r'^Regression\s+\d+\s+\S+\s+(\S+)\s+(\S+)', text, re.M).groups()
        self.regression_ms = float(ms)
        self.f = None if f == 'Infinity' else float(f)
        self.df = int(re.search(r'^Residual\s+(\d+)', text, re.M).group(1))

    def pairs(self):
        """(x, y) texts of a set of one predictor."""
        return [(row[1], row[0]) for row in self.rows]

    def observations(self):
        """X1 … Xk then Y, as texts."""
        return [row[1:] + row[:1] for row in self.rows]


def lre(shown, certified, digits=SHOWN_DIGITS):
    """Log relative error of a shown figure, capped at the digits shown; the
    log absolute error when the certified value is 0."""
    if shown == certified:
        return float(digits)
    error = abs(shown - certified) / (abs(certified) if certified else 1)
    return max(0.0, min(float(digits), -math.log10(error)))
