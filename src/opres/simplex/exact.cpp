// The simplex method in exact rational arithmetic (GMP), for small problems.
#include "opres/simplex/exact.h"

#include <gmpxx.h>

#include <cmath>
#include <string>

#include "kit/decimals.h"

namespace {

// A value as exact arithmetic takes it: the decimal it was written as, or
// the shortest one of its double where there is no text.
mpq_class ValueOf(const std::vector<std::string>& texts, const std::vector<double>& values, size_t k) {
    return Rational(DecimalOf(k < texts.size() ? std::string_view(texts[k]) : std::string_view(), values[k]));
}

// The tableau: rows 1 … rows the constraints, then the objective row of the
// problem and that of the search for a feasible point (maximise -x0); columns
// 1 … vars the variables, then one slack per row, then x0 (see
// TakeArtificial), then the bounds. The objective rows hold the negated costs.
class Tableau {
public:
    explicit Tableau(const ExactProblem& p)
        : rows_(p.rows), vars_(p.vars), x0_(p.vars + p.rows + 1), rhs_(p.vars + p.rows + 2),
          stride_(size_t(rhs_) + 1), cells_(size_t(p.rows + 3) * stride_), basis_(size_t(p.rows) + 1),
          costs_(size_t(x0_) + 1, 0.0) {
        for (int i = 1; i <= rows_; ++i) {
            for (int j = 1; j <= vars_; ++j) At(i, j) = ValueOf(p.aText, p.a, size_t(i - 1) * size_t(vars_) + size_t(j - 1));
            At(i, vars_ + i) = 1;
            At(i, rhs_) = ValueOf(p.bText, p.b, size_t(i - 1));
            basis_[size_t(i)] = vars_ + i;
        }
        for (int j = 1; j <= vars_; ++j) {
            costs_[size_t(j)] = ValueOf(p.cText, p.c, size_t(j - 1));
            At(Objective(), j) = -costs_[size_t(j)];
        }
    }

    mpq_class& At(int i, int j) { return cells_[size_t(i - 1) * stride_ + size_t(j)]; }
    int Objective() const { return rows_ + 1; }
    int Search() const { return rows_ + 2; }
    int Basic(int i) const { return basis_[size_t(i)]; }

    // Divides row r by its entry in column e and takes its multiples from every
    // other row, both objective rows too; column e becomes basic in row r.
    void Pivot(int r, int e) {
        const mpq_class p = At(r, e);
        for (int j = 1; j <= rhs_; ++j)
            if (sgn(At(r, j)) != 0) At(r, j) /= p;
        for (int i = 1; i <= Search(); ++i) {
            if (i == r || sgn(At(i, e)) == 0) continue;
            const mpq_class f = At(i, e);
            for (int j = 1; j <= rhs_; ++j)
                if (sgn(At(r, j)) != 0) At(i, j) -= f * At(r, j);
        }
        basis_[size_t(r)] = e;
    }

    // Pivots on each wanted variable in turn, in the first row not yet taken
    // where its entry is not 0 (a variable dependent on those before it is
    // left out; slacks stay in their own rows).
    void TakeBasis(const std::vector<int>& wanted) {
        std::vector<char> taken(size_t(rows_) + 1, 0);
        for (size_t i = 1; i < wanted.size(); ++i)
            if (wanted[i] > vars_) taken[size_t(wanted[i] - vars_)] = 1;
        for (size_t k = 1; k < wanted.size(); ++k) {
            const int j = wanted[k];
            if (j > vars_) continue;
            for (int r = 1; r <= rows_; ++r) {
                if (taken[size_t(r)] || sgn(At(r, j)) == 0) continue;
                Pivot(r, j);
                taken[size_t(r)] = 1;
                break;
            }
        }
    }

    bool Feasible() {
        for (int i = 1; i <= rows_; ++i)
            if (sgn(At(i, rhs_)) < 0) return false;
        return true;
    }

    // A row whose value is below 0 while no entry of it can raise it: a proof
    // that no feasible point exists.
    bool ProvesInfeasible() {
        for (int i = 1; i <= rows_; ++i) {
            if (sgn(At(i, rhs_)) >= 0) continue;
            bool raisable = false;
            for (int j = 1; j < x0_ && !raisable; ++j) raisable = sgn(At(i, j)) < 0;
            if (!raisable) return true;
        }
        return false;
    }

    // Bland's rule on objective row `row` over columns 1 … last: the first
    // column whose entry is below 0 enters; the row of the least ratio leaves,
    // ties to the lowest basic column. Optimal, Unbounded or Stopped.
    ExactEnd Maximise(int row, int last, const PassWatch& watch, long long& passes) {
        for (;;) {
            int e = 0;
            for (int j = 1; j <= last && e == 0; ++j)
                if (sgn(At(row, j)) < 0) e = j;
            if (e == 0) return ExactEnd::Optimal;
            int r = 0;
            mpq_class best;
            for (int i = 1; i <= rows_; ++i) {
                if (sgn(At(i, e)) <= 0) continue;
                const mpq_class ratio = At(i, rhs_) / At(i, e);
                if (r == 0 || ratio < best || (ratio == best && Basic(i) < Basic(r))) r = i, best = ratio;
            }
            if (r == 0) return ExactEnd::Unbounded;
            Pivot(r, e);
            ++passes;
            if (watch && !watch(passes)) return ExactEnd::Stopped;
        }
    }

    // x0 as a new variable of the basis at hand: -1 in each row whose value is
    // below 0 and 0 elsewhere, with no cost but in the search (which maximises
    // -x0). A point of the problem is one of the search with x0 = 0, and the
    // other way round.
    void TakeArtificial() {
        mpq_class price;  // the basic costs times x0's column
        for (int i = 1; i <= rows_; ++i) {
            const bool below = sgn(At(i, rhs_)) < 0;
            At(i, x0_) = below ? -1 : 0;
            if (below) price -= costs_[size_t(Basic(i))];
        }
        At(Objective(), x0_) = price;
        for (int j = 1; j <= rhs_; ++j) At(Search(), j) = 0;
        At(Search(), x0_) = 1;
    }

    // A feasible basis from the basis at hand: x0 enters in the row furthest
    // below 0, which makes every value >= 0, then -x0 is maximised; x0 = 0 at
    // its optimum exactly when the problem has a feasible point. x0 then
    // leaves the basis where it can (a row that holds only x0 says nothing).
    ExactEnd FindFeasibleBasis(const PassWatch& watch, long long& passes) {
        TakeArtificial();
        int r = 0;
        for (int i = 1; i <= rows_; ++i)
            if (sgn(At(i, rhs_)) < 0 && (r == 0 || At(i, rhs_) < At(r, rhs_))) r = i;
        if (r == 0) return ExactEnd::Optimal;
        Pivot(r, x0_);
        ++passes;
        const ExactEnd end = Maximise(Search(), x0_, watch, passes);
        if (end != ExactEnd::Optimal) return end;
        if (sgn(At(Search(), rhs_)) < 0) return ExactEnd::Infeasible;
        for (int i = 1; i <= rows_; ++i) {
            if (Basic(i) != x0_) continue;
            for (int j = 1; j < x0_; ++j)
                if (sgn(At(i, j)) != 0) {
                    Pivot(i, j);
                    break;
                }
        }
        return ExactEnd::Optimal;
    }

    ExactAnswer Answer(ExactEnd end) {
        ExactAnswer answer;
        answer.end = end;
        if (end != ExactEnd::Optimal) return answer;
        answer.values.assign(size_t(vars_) + 1, 0.0);
        answer.duals.assign(size_t(rows_) + 1, 0.0);
        for (int i = 1; i <= rows_; ++i)
            if (Basic(i) <= vars_) answer.values[size_t(Basic(i))] = NearestDouble(At(i, rhs_));
        for (int i = 1; i <= rows_; ++i) answer.duals[size_t(i)] = NearestDouble(At(Objective(), vars_ + i));
        answer.objective = NearestDouble(At(Objective(), rhs_));
        return answer;
    }

private:
    int rows_, vars_, x0_, rhs_;
    size_t stride_;
    std::vector<mpq_class> cells_;
    std::vector<int> basis_;
    std::vector<mpq_class> costs_;  // costs_[j]: the cost of column j (0 for slacks and x0)
};

}  // namespace

ExactAnswer SolveExactly(const ExactProblem& problem, const std::vector<int>& basis, const PassWatch& watch,
                         long long& passes) {
    Tableau t(problem);
    t.TakeBasis(basis);
    const int last = problem.vars + problem.rows;  // x0 never enters for the objective
    if (!t.Feasible()) {
        if (t.ProvesInfeasible()) return t.Answer(ExactEnd::Infeasible);
        const ExactEnd end = t.FindFeasibleBasis(watch, passes);
        if (end != ExactEnd::Optimal) return t.Answer(end);
    }
    return t.Answer(t.Maximise(t.Objective(), last, watch, passes));
}
