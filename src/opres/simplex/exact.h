// The simplex method in exact rational arithmetic, for small problems: it
// judges the basis that the floating-point passes ended on and, where that
// basis does not prove their answer, solves the problem again from the start
// by Bland's rule, which cannot cycle.
#pragma once

#include <string>
#include <vector>

#include "opres/simplex/watch.h"

// Maximise c·y subject to A·y <= b, y >= 0. Each value is taken as the
// decimal it was written as, every digit of it (7.03 is 703/100, not the
// double nearest to it); where its text is missing or empty, as the shortest
// decimal that rounds to the double.
struct ExactProblem {
    int rows = 0, vars = 0;
    std::vector<double> a;  // a(i, j) at (i - 1) * vars + (j - 1)
    std::vector<double> b;  // b(i) at i - 1
    std::vector<double> c;  // c(j) at j - 1
    std::vector<std::string> aText, bText, cText;  // as written, in the same places
};

enum class ExactEnd { Optimal, Unbounded, Infeasible, Stopped };

// The answer, each value the double nearest it: at the optimum the value of each variable
// and the dual of each row (the reduced cost of its slack), and the objective.
struct ExactAnswer {
    ExactEnd end = ExactEnd::Optimal;
    std::vector<double> values;  // values[j] for variable j = 1 … vars
    std::vector<double> duals;   // duals[i] for row i = 1 … rows
    double objective = 0;
};

// Solves `problem` exactly, starting from `basis` (the column of the basic
// variable of each row, 1 … vars for variables, vars + i for the slack of row
// i; index 0 unused). Each pivot of the method is a pass: `passes` counts
// them and `watch` is asked after each (false: Stopped).
ExactAnswer SolveExactly(const ExactProblem& problem, const std::vector<int>& basis, const PassWatch& watch,
                         long long& passes);
