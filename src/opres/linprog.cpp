// The linear-programming screen: a model from a model file or typed at the
// keyboard (and then written to a model file and read back), its display, the
// simplex solution ("MIN" through its dual; small problems judged in exact
// arithmetic) and the report.
#include "opres/linprog.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "console/console.h"
#include "opres/exactlp.h"
#include "opres/items.h"
#include "shell/methods.h"
#include "shell/pause.h"
#include "stats/csvsheet.h"
#include "stats/dataentry.h"

namespace {

// The tableau is scaled (every row and column of the coefficients by a power of
// two to a largest magnitude in [1, 2), the bounds and the objective as wholes
// likewise), so these tolerances hold relative to the data; a value whose own
// terms are smaller is held to a share of them (see RefreshValues).
constexpr double kPivotTolerance = 1e-9;        // smallest entry a ratio test takes
// A ratio test passes over entries below this fraction of the largest one it
// could take, so that no pivot is left to rounding when a sound one exists.
constexpr double kRelativePivot = 1e-7;
constexpr double kCostTolerance = 1e-9;         // a reduced cost below minus this improves
constexpr double kFeasibilityTolerance = 1e-9;  // a basic value below minus this is infeasible
// An objective within this fraction of the sum of its terms' magnitudes is 0.
constexpr double kObjectiveNoise = 1e-11;
// Degenerate passes in a row after which the bounds are perturbed (each basic
// value raised by a random amount of about kPerturbation, which breaks the
// ties), at most kPerturbationRounds times a solve; after those, Bland's rule
// chooses while degenerate passes repeat. The model's own bounds come back
// before any answer is taken. The search for a feasible basis shifts the costs
// by such amounts in the same way.
constexpr int kDegenerateRun = 10;
constexpr double kPerturbation = 1e-7;
constexpr int kPerturbationRounds = 3;
constexpr long long kLeastPassLimit = 1000000;
// An entry beyond this (the scaled model's are below 2) means that the passes
// may have gathered rounding that matters: the tableau is made anew from the
// model before the next pass (and so before any answer is taken from it).
constexpr double kGrowthLimit = 1e6;
// Making the tableau anew, a basic variable whose entries in the rows left
// lie within this of 0 depends on the others (a basis that needs entries
// smaller still leaves double precision too few digits; the columns of the
// scaled model have largest magnitudes in [1, 2)).
constexpr double kDependentPivot = 1e-12;
// A basic value this far below 0 in a ratio test (Harris's test lets values
// fall only kFeasibilityTolerance below it) shows that rounding has taken the
// basis out of feasibility.
constexpr double kLostFeasibility = 1e-6;
// The passes give up after kMostRemakes tableaux made anew (rounding that
// keeps coming back). Problems of at most kExactCells tableau cells are then
// solved again in exact arithmetic from the basis the passes ended on (a few
// seconds at the most), and those of at most kJudgedCells have every answer
// judged that way (a second at the most, mostly far less); a larger problem
// whose passes give up ends as at the pass limit.
constexpr int kMostRemakes = 20;
constexpr double kExactCells = 20000;
constexpr double kJudgedCells = 5000;
// A pivot shares the rows of a tableau among up to kMostParts parts, one for
// every kCellsPerPart cells (2 MB), which as many threads as the process may
// run on (and no more than there are parts) update.
constexpr size_t kCellsPerPart = size_t(1) << 18;
constexpr size_t kMostParts = 8;
constexpr char kEsc = 27;

// ---- the tableau ---------------------------------------------------------------

// Rows 1..rows and columns 1..cols of doubles, all 0 at first; Row(i)[j] is
// cell (i, j) (column 0 exists and stays 0).
class Tableau {
public:
    Tableau(int rows, int cols) : stride_(size_t(cols) + 1) {
        try {
            cells_.assign(size_t(rows) * stride_, 0.0);
        } catch (const std::bad_alloc&) {
            Fail(kOutOfMemory);
        }
    }
    double* Row(int i) { return cells_.data() + size_t(i - 1) * stride_; }
    const double* Row(int i) const { return cells_.data() + size_t(i - 1) * stride_; }
    double& operator()(int i, int j) { return Row(i)[j]; }
    void Clear() { std::fill(cells_.begin(), cells_.end(), 0.0); }

private:
    size_t stride_;
    std::vector<double> cells_;
};

// The magnitude bits of a double: finite magnitudes order as the values do;
// above kLargestFinite lie infinity and then the NaNs.
constexpr uint64_t kMagnitudeMask = 0x7fffffffffffffffull;
constexpr uint64_t kLargestFinite = 0x7fefffffffffffffull;
constexpr uint64_t kInfinityBits = 0x7ff0000000000000ull;

using Doubles = double __attribute__((vector_size(32)));
using Words = uint64_t __attribute__((vector_size(32)));
constexpr int kLanes = sizeof(Doubles) / sizeof(double);

uint64_t LargestWord(const Words& w) {
    uint64_t m = 0;
    for (int k = 0; k < kLanes; ++k) m = w[k] > m ? w[k] : m;
    return m;
}

// What a row update finds out about the new row: the largest magnitude bits
// (above those of the largest finite double: an infinity or a NaN) and the
// sum of the squares.
struct RowSums {
    uint64_t largest = 0;
    double squares = 0;
};

// row(l) = row(l) - pivot(l)·f for l = 0 … n - 1 (with f = 0 the row stays),
// and squares(l) += row(l)² of the new row; so neither a fault nor the norms
// of the columns and rows that the pricing uses cost an extra pass over the
// tableau.
[[gnu::target_clones("avx2", "default")]]
RowSums UpdateRow(double* row, const double* pivot, double f, double* squares, int n) {
    Doubles d;
    for (int k = 0; k < kLanes; ++k) d[k] = f;
    Words largest{};
    Doubles sum{};
    int l = 0;
    for (; l + kLanes <= n; l += kLanes) {
        Doubles a, p, q;
        std::memcpy(&a, row + l, sizeof a);
        std::memcpy(&p, pivot + l, sizeof p);
        std::memcpy(&q, squares + l, sizeof q);
        a = a - p * d;
        const Doubles a2 = a * a;
        q = q + a2;
        sum = sum + a2;
        std::memcpy(row + l, &a, sizeof a);
        std::memcpy(squares + l, &q, sizeof q);
        Words w;
        std::memcpy(&w, &a, sizeof w);
        w &= kMagnitudeMask;
        largest = largest > w ? largest : w;
    }
    RowSums result{LargestWord(largest), 0};
    for (int k = 0; k < kLanes; ++k) result.squares += sum[k];
    for (; l < n; ++l) {
        row[l] = row[l] - pivot[l] * f;
        squares[l] += row[l] * row[l];
        result.squares += row[l] * row[l];
        uint64_t w;
        std::memcpy(&w, &row[l], sizeof w);
        result.largest = std::max(result.largest, w & kMagnitudeMask);
    }
    return result;
}

// An infinity is an overflow (error 6), a NaN an illegal call (error 5).
void CheckMagnitude(uint64_t largest) {
    if (largest > kInfinityBits) Fail(kIllegalFunctionCall);
    if (largest > kLargestFinite) Fail(kOverflow);
}

// ---- the problem the passes work on ------------------------------------------------

// Maximise c'·y subject to A'·y <= b', y >= 0: a "MAX" model as given, a "MIN"
// model as its dual (A' the transposed coefficients, b' its costs, c' its
// bounds). Row i of A' is scaled by 2^R(i) and column j by 2^S(j), so that the
// largest magnitude of each lies in [1, 2); the bounds are scaled by 2^-beta
// and the costs by 2^gamma in the same way. Scaling by powers of two is exact.
class Problem {
public:
    explicit Problem(const LpModel& model)
        : model_(model), maximise_(model.kind == "MAX"), rows_(maximise_ ? model.m : model.n),
          vars_(maximise_ ? model.n : model.m), rowExp_(size_t(rows_) + 1, 0), colExp_(size_t(vars_) + 1, 0) {
        ScaleRows();
        ScaleColumns();
        ScaleBoundsAndCosts();
    }

    bool Maximise() const { return maximise_; }
    int Rows() const { return rows_; }
    int Vars() const { return vars_; }
    double ScaledCoefficient(int i, int j) const {
        return std::ldexp(Coefficient(i, j), rowExp_[size_t(i)] + colExp_[size_t(j)]);
    }
    double ScaledBound(int i) const { return std::ldexp(Bound(i), rowExp_[size_t(i)] - beta_); }
    double ScaledCost(int j) const { return std::ldexp(Cost(j), colExp_[size_t(j)] + gamma_); }
    // A value y'(j) of the scaled problem as y(j), the dual value of scaled row
    // i as the dual of row i, the scaled objective as c'·y (an overflow on the
    // way back is error 6).
    double Primal(int j, double scaled) const { return Double::Fit(std::ldexp(scaled, colExp_[size_t(j)] + beta_)); }
    double Dual(int i, double scaled) const { return Double::Fit(std::ldexp(scaled, rowExp_[size_t(i)] - gamma_)); }
    double Objective(double scaled) const { return Double::Fit(std::ldexp(scaled, beta_ - gamma_)); }

    // The problem in the model's own units.
    double Coefficient(int i, int j) const { return maximise_ ? model_.A(i, j) : model_.A(j, i); }
    double Bound(int i) const { return maximise_ ? model_.b[size_t(i - 1)] : model_.c[size_t(i - 1)]; }
    double Cost(int j) const { return maximise_ ? model_.c[size_t(j - 1)] : model_.b[size_t(j - 1)]; }

private:
    // The exponent e of 2^e <= |x| < 2^(e+1), raised by `shift`, kept when it is
    // the largest so far; zeros count for nothing.
    static void TakeLargest(std::optional<int>& largest, double x, int shift) {
        if (x == 0) return;
        const int e = std::ilogb(x) + shift;
        if (!largest || e > *largest) largest = e;
    }

    void ScaleRows() {
        for (int i = 1; i <= rows_; ++i) {
            std::optional<int> largest;
            for (int j = 1; j <= vars_; ++j) TakeLargest(largest, Coefficient(i, j), 0);
            rowExp_[size_t(i)] = -largest.value_or(0);
        }
    }
    void ScaleColumns() {
        std::vector<std::optional<int>> largest(size_t(vars_) + 1);
        for (int i = 1; i <= rows_; ++i)
            for (int j = 1; j <= vars_; ++j) TakeLargest(largest[size_t(j)], Coefficient(i, j), rowExp_[size_t(i)]);
        for (int j = 1; j <= vars_; ++j) colExp_[size_t(j)] = -largest[size_t(j)].value_or(0);
    }
    void ScaleBoundsAndCosts() {
        std::optional<int> bound, cost;
        for (int i = 1; i <= rows_; ++i) TakeLargest(bound, Bound(i), rowExp_[size_t(i)]);
        for (int j = 1; j <= vars_; ++j) TakeLargest(cost, Cost(j), colExp_[size_t(j)]);
        beta_ = bound.value_or(0);
        gamma_ = -cost.value_or(0);
    }

    const LpModel& model_;
    bool maximise_;
    int rows_, vars_;
    std::vector<int> rowExp_, colExp_;
    int beta_ = 0, gamma_ = 0;
};

// Variables, then one slack per row, then the bounds (0 when zeroBounds); the
// objective row holds the negated costs.
void FillTableau(Tableau& t, const Problem& p, bool zeroBounds) {
    const int h = p.Rows() + 1, g = p.Vars() + p.Rows() + 1;
    for (int i = 1; i <= p.Rows(); ++i) {
        double* row = t.Row(i);
        for (int j = 1; j <= p.Vars(); ++j) row[j] = p.ScaledCoefficient(i, j);
        row[p.Vars() + i] = 1;
        row[g] = zeroBounds ? 0 : p.ScaledBound(i);
    }
    for (int j = 1; j <= p.Vars(); ++j) t(h, j) = -p.ScaledCost(j);
}

// ---- the passes --------------------------------------------------------------------

// Again: the tableau was made anew and the passes start over from its basis;
// GaveUp: it was made anew more than kMostRemakes times.
enum class PassEnd { Optimal, Unbounded, Infeasible, Limit, Stopped, Again, GaveUp };

// A candidate of a ratio test: how far its basic value may move (dist) and how
// fast it moves as the entering variable grows (rate > 0).
struct RatioRow {
    int row;
    double dist;
    double rate;
};

// Simplex passes on a tableau of problem p whose rows hold the slack basis at
// first.
class Passes {
public:
    Passes(Tableau& t, const Problem& p, const PassWatch& watch, long long limit, long long& passes)
        : t_(t), p_(p), rows_(p.Rows()), vars_(p.Vars()), h_(rows_ + 1), g_(vars_ + rows_ + 1), watch_(watch),
          limit_(limit), passes_(passes), basis_(size_t(rows_) + 1),
          squares_(Parts(h_, g_), std::vector<double>(size_t(g_) + 1, 0.0)), unwanted_(size_t(g_) + 1, 0.0),
          bounds_(size_t(rows_) + 1, 0.0), objective_(t_.Row(h_), t_.Row(h_) + g_ + 1),
          rowSquares_(size_t(h_) + 1, 0.0), rowTolerance_(size_t(rows_) + 1, kFeasibilityTolerance),
          costTolerance_(size_t(g_) + 1, kCostTolerance) {
        for (int i = 1; i <= rows_; ++i) {
            basis_[size_t(i)] = vars_ + i;
            bounds_[size_t(i)] = t_(i, g_);
        }
        ComputeNorms();
    }

    // A feasible basis where the slack basis is not one, then the optimum.
    // An optimum is judged again on the model's own bounds and costs, with
    // the values worked out anew and each held to the tolerance of its own
    // scale; the passes go on while it fails.
    PassEnd Solve() {
        for (;;) {
            PassEnd end = FindFeasibleBasis();
            if (end == PassEnd::Again) continue;
            if (end != PassEnd::Optimal) return end;
            end = Optimise();
            if (end == PassEnd::Again) continue;
            if (end != PassEnd::Optimal) return end;
            RefreshValues();
            RefreshCosts();
            if (MostInfeasibleRow() == 0 && EnteringColumn() == 0) return end;
        }
    }

private:
    // A basis whose values are all >= 0 (within the tolerance), by the dual
    // simplex method on costs raised until every reduced cost is positive (so
    // that the basis is dual feasible and no ratio ties at 0); the model's
    // costs come back at the end. Optimal when such a basis was found (the
    // passes go on with Optimise), Infeasible when a row proves there is none:
    // a negative value that no variable can raise.
    PassEnd FindFeasibleBasis() {
        if (MostInfeasibleRow() == 0) return PassEnd::Optimal;
        int shifts = 0;
        ShiftCosts();
        for (;;) {
            // no pass goes on from a tableau whose rounding may matter
            if (Grown()) return Refactor() ? PassEnd::Again : PassEnd::Stopped;
            const int r = MostInfeasibleRow();
            if (r == 0) break;
            if (!NextPass()) return end_;
            const int e = DualEnteringColumn(r);
            if (e == 0) {
                if (InfeasibleRowHolds(r)) return PassEnd::Infeasible;
                continue;
            }
            Pivot(r, e);
            if (degenerate_ >= kDegenerateRun && shifts++ < kPerturbationRounds) ShiftCosts();
        }
        RestoreCosts();
        degenerate_ = 0;
        return PassEnd::Optimal;
    }

    // The optimum from a feasible basis, or Unbounded.
    PassEnd Optimise() {
        for (;;) {
            // no pass goes on from a tableau whose rounding may matter (it may
            // have lost the basis's feasibility)
            if (Grown()) return Refactor() ? PassEnd::Again : PassEnd::Stopped;
            if (degenerate_ >= kDegenerateRun && perturbations_ < kPerturbationRounds) Perturb();
            if (!NextPass()) return end_;
            const int e = EnteringColumn();
            if (e == 0) return PassEnd::Optimal;
            const std::vector<RatioRow> candidates = RatioCandidates(e, nullptr);
            if (candidates.empty()) {
                if (UnboundedColumnHolds(e)) return PassEnd::Unbounded;
                continue;
            }
            const int leaving = LeavingRow(candidates);
            if (t_(leaving, g_) < -kLostFeasibility) {
                // rounding has taken the values below what the ratio tests
                // allow: worked out anew (on the model's own bounds, which
                // may be perturbed again), they say whether the basis is
                // still feasible
                RefreshValues();
                perturbations_ = 0;
                if (++remakes_, MostInfeasibleRow() != 0) return PassEnd::Again;
                continue;
            }
            Pivot(leaving, e);
        }
    }

    // Row r's basic value is below 0 and no entry of the row can raise it: a
    // proof that no feasible point exists, whatever the costs, if it still
    // holds with the value and the row worked out anew (the tableau is free
    // of gathered rounding: no pass starts from one that is not). Otherwise a
    // pivot on an entry that the row worked out anew shows able to raise it
    // (on costs that are still shifted), where there is one.
    bool InfeasibleRowHolds(int r) {
        RefreshValues();
        if (!(t_(r, g_) < -rowTolerance_[size_t(r)])) return false;
        const std::vector<double> floors = RefineRow(r);
        const int e = DualEnteringColumn(r, &floors);
        if (e != 0) {
            Pivot(r, e);
            return false;
        }
        RestoreCosts();
        return true;
    }

    // Column e improves and no entry of it limits it: a ray, so no bound once
    // a feasible point is known, whatever the basic values; judged as the row
    // above. Otherwise a pivot in a row that the column worked out anew shows
    // limiting it, where there is one.
    bool UnboundedColumnHolds(int e) {
        RefreshCosts();
        if (!(t_(h_, e) < -costTolerance_[size_t(e)])) return false;
        const std::vector<double> floors = RefineColumn(e);
        const std::vector<RatioRow> candidates = RatioCandidates(e, &floors);
        if (candidates.empty()) return true;
        Pivot(LeavingRow(candidates), e);
        return false;
    }

    // The rows whose entry in column e can limit it: those beyond their floor
    // (kPivotTolerance, or those of `floors`, for entries worked out anew)
    // and beyond kRelativePivot of the largest.
    std::vector<RatioRow> RatioCandidates(int e, const std::vector<double>* floors) {
        double largest = 0;
        for (int i = 1; i <= rows_; ++i) largest = std::max(largest, t_(i, e));
        std::vector<RatioRow> candidates;
        for (int i = 1; i <= rows_; ++i) {
            const double a = t_(i, e);
            if (a > std::max(floors ? (*floors)[size_t(i)] : kPivotTolerance, kRelativePivot * largest))
                candidates.push_back({i, t_(i, g_), a});
        }
        return candidates;
    }

    // The row whose value lies furthest below 0 for the length of its row
    // (the dual steepest edge), among those below minus the tolerance; 0 when none.
    int MostInfeasibleRow() {
        int r = 0;
        double best = 0;
        for (int i = 1; i <= rows_; ++i) {
            const double v = t_(i, g_);
            if (!(v < -rowTolerance_[size_t(i)])) continue;
            const double length = rowSquares_[size_t(i)] - v * v;  // the bound column left out
            const double steepness = length > 0 ? v * v / length : INFINITY;  // no entry: a proof at once
            if (r == 0 || steepness > best) best = steepness, r = i;
        }
        return r;
    }

    // The dual ratio test on row r: among the columns whose entry can raise
    // the row's value, the one whose reduced cost reaches 0 first (Harris's
    // two passes, the largest entry within the tolerance); 0 when none can.
    // An entry counts when it lies beyond its floor (kPivotTolerance, or
    // those of `floors`, for entries worked out anew) and beyond
    // kRelativePivot of the largest.
    int DualEnteringColumn(int r, const std::vector<double>* floors = nullptr) {
        const double* row = t_.Row(r);
        const double* objective = t_.Row(h_);
        double largest = 0;
        for (int j = 1; j < g_; ++j) largest = std::max(largest, -row[j]);
        const auto counts = [&](int j) {
            return row[j] < -std::max(floors ? (*floors)[size_t(j)] : kPivotTolerance, kRelativePivot * largest);
        };
        double bound = INFINITY;
        for (int j = 1; j < g_; ++j)
            if (counts(j)) bound = std::min(bound, (objective[j] + kCostTolerance) / -row[j]);
        int e = 0;
        for (int j = 1; j < g_; ++j)
            if (counts(j) && objective[j] / -row[j] <= bound && (e == 0 || row[j] < row[e])) e = j;
        if (e != 0) degenerate_ = objective[e] <= kCostTolerance ? degenerate_ + 1 : 0;
        return e;
    }

    // Raises every reduced cost of a column outside the basis to a random
    // amount in [1, 2) times kPerturbation above the larger of it and 0.
    void ShiftCosts() {
        std::vector<char> basic(size_t(g_) + 1, 0);
        for (int i = 1; i <= rows_; ++i) basic[size_t(basis_[size_t(i)])] = 1;
        std::uniform_real_distribution<double> amount(kPerturbation, 2 * kPerturbation);
        double* objective = t_.Row(h_);
        for (int j = 1; j < g_; ++j)
            if (!basic[size_t(j)]) objective[j] = std::max(objective[j], 0.0) + amount(random_);
        degenerate_ = 0;
    }

    // The objective row from the model's costs again: its first form plus each
    // row times the cost of the variable basic in it.
    void RestoreCosts() {
        double* objective = t_.Row(h_);
        std::copy(objective_.begin(), objective_.end(), objective);
        for (int i = 1; i <= rows_; ++i) {
            const double cost = -objective_[size_t(basis_[size_t(i)])];
            if (cost == 0) continue;
            const double* row = t_.Row(i);
            for (int j = 1; j <= g_; ++j) objective[j] += cost * row[j];
        }
        for (int i = 1; i <= rows_; ++i) objective[basis_[size_t(i)]] = 0;
    }

    // Counts the pass; false (with end_ set) when the limit is passed or the
    // watch stops it.
    bool NextPass() {
        ++passes_;
        if (passes_ > limit_) {
            end_ = PassEnd::Limit;
            return false;
        }
        if (remakes_ > kMostRemakes) {
            end_ = PassEnd::GaveUp;
            return false;
        }
        if (watch_ && !watch_(passes_)) {
            end_ = PassEnd::Stopped;
            return false;
        }
        return true;
    }

    bool Bland() const { return degenerate_ >= kDegenerateRun; }

    // Raises every feasible basic value by a random amount in [1, 2) times
    // kPerturbation, so that no ratio ties at 0.
    void Perturb() {
        std::uniform_real_distribution<double> amount(kPerturbation, 2 * kPerturbation);
        for (int i = 1; i <= rows_; ++i)
            if (t_(i, g_) >= -kFeasibilityTolerance) t_(i, g_) += amount(random_);
        ++perturbations_;
        degenerate_ = 0;
    }

    // Whether an entry has grown past kGrowthLimit, and a hundred times past
    // the largest of the tableau when it was last made from the model.
    bool Grown() const { return growth_ > kGrowthLimit && growth_ > 100 * madeGrowth_; }

    // The tableau anew from the model for the basis at hand, so that the
    // rounding the passes have gathered is gone: the model's rows and costs
    // again, then a pivot on each basic variable in the row not yet taken
    // where its entry is largest. A variable whose entries there all lie
    // within kDependentPivot of 0 depends on the others; the slack of a row
    // left over takes its place. No pass is counted, but the watch is asked
    // before each pivot: false when it stops the solve.
    bool Refactor() {
        const std::vector<int> wanted(basis_.begin() + 1, basis_.end());
        t_.Clear();
        FillTableau(t_, p_, true);
        std::vector<char> taken(size_t(rows_) + 1, 0);
        for (int i = 1; i <= rows_; ++i) {
            t_(i, g_) = bounds_[size_t(i)];
            basis_[size_t(i)] = vars_ + i;
            rowTolerance_[size_t(i)] = kFeasibilityTolerance;
        }
        std::fill(costTolerance_.begin(), costTolerance_.end(), kCostTolerance);
        for (int j : wanted)
            if (j > vars_) taken[size_t(j - vars_)] = 1;
        growth_ = 0;
        for (int j : wanted) {
            if (j > vars_) continue;
            int r = 0;
            for (int i = 1; i <= rows_; ++i)
                if (!taken[size_t(i)] && (r == 0 || std::fabs(t_(i, j)) > std::fabs(t_(r, j)))) r = i;
            if (r == 0 || !(std::fabs(t_(r, j)) > kDependentPivot)) continue;
            if (watch_ && !watch_(passes_)) return false;
            Pivot(r, j);
            taken[size_t(r)] = 1;
        }
        ComputeNorms();
        degenerate_ = 0;
        madeGrowth_ = growth_;
        ++remakes_;
        return true;
    }

    // The squared lengths of the rows and the columns.
    void ComputeNorms() {
        std::fill(squares_[0].begin(), squares_[0].end(), 0.0);
        for (int i = 1; i <= rows_; ++i)
            rowSquares_[size_t(i)] = UpdateRow(t_.Row(i) + 1, t_.Row(i) + 1, 0, squares_[0].data() + 1, g_).squares;
    }

    // ---- values worked out anew from the model ----
    //
    // The slack columns of the tableau hold the inverse of the basis matrix B
    // (row i of them: row i of the inverse). The basic values x (B·x = b) and
    // the duals y (y·B = the basic costs) are taken from it and refined
    // against the model's own columns, with the residuals summed in long
    // double; each comes with a bound on its rounding error from the sizes of
    // its terms (|B⁻¹|·(|B|·|x| + |b|) and the like), and a value is held to
    // the scaled tolerance times that bound where the bound is below 1, so
    // that bounds and costs far smaller than the model's largest keep their
    // own scale.

    static constexpr int kRefinements = 2;

    // Entry k of column j (a variable or a slack) of the scaled problem.
    double Entry(int k, int j) const { return j <= vars_ ? p_.ScaledCoefficient(k, j) : (j - vars_ == k ? 1 : 0); }

    // The cost of the variable basic in row i.
    double BasicCost(int i) const { return -objective_[size_t(basis_[size_t(i)])]; }

    // out(k) = sum over i of weight(i)·|column of basic i|(k), or with the
    // magnitudes; as B·w or |B|·|w|.
    template <class Number>
    std::vector<Number> BasisTimes(const std::vector<double>& w, bool magnitudes) const {
        std::vector<Number> out(size_t(rows_) + 1, 0);
        for (int i = 1; i <= rows_; ++i) {
            const double wi = magnitudes ? std::fabs(w[size_t(i)]) : w[size_t(i)];
            if (wi == 0) continue;
            const int j = basis_[size_t(i)];
            if (j > vars_) {
                out[size_t(j - vars_)] += wi;
                continue;
            }
            for (int k = 1; k <= rows_; ++k) {
                const double a = p_.ScaledCoefficient(k, j);
                out[size_t(k)] += Number(magnitudes ? std::fabs(a) : a) * wi;
            }
        }
        return out;
    }

    // out(i) = sum over k of B⁻¹(i, k)·v(k), or with |B⁻¹|.
    template <class Number>
    std::vector<double> InverseTimes(const std::vector<Number>& v, bool magnitudes) const {
        std::vector<double> out(size_t(rows_) + 1, 0.0);
        for (int i = 1; i <= rows_; ++i) {
            const double* inverse = t_.Row(i) + vars_;
            double sum = 0;
            for (int k = 1; k <= rows_; ++k) sum += (magnitudes ? std::fabs(inverse[k]) : inverse[k]) * double(v[size_t(k)]);
            out[size_t(i)] = sum;
        }
        return out;
    }

    // out(k) = sum over i of u(i)·B⁻¹(i, k), or with |B⁻¹|.
    std::vector<double> TimesInverse(const std::vector<double>& u, bool magnitudes) const {
        std::vector<double> out(size_t(rows_) + 1, 0.0);
        for (int i = 1; i <= rows_; ++i) {
            if (u[size_t(i)] == 0) continue;
            const double* inverse = t_.Row(i) + vars_;
            for (int k = 1; k <= rows_; ++k)
                out[size_t(k)] += (magnitudes ? std::fabs(inverse[k]) : inverse[k]) * u[size_t(i)];
        }
        return out;
    }

    // y·(column j) and |y|·|column j|, for y indexed by rows.
    std::pair<long double, double> DotColumn(const std::vector<double>& y, int j) const {
        if (j > vars_) return {y[size_t(j - vars_)], std::fabs(y[size_t(j - vars_)])};
        long double sum = 0;
        double magnitude = 0;
        for (int k = 1; k <= rows_; ++k) {
            const double a = p_.ScaledCoefficient(k, j);
            sum += (long double)(a) * y[size_t(k)];
            magnitude += std::fabs(a * y[size_t(k)]);
        }
        return {sum, magnitude};
    }

    // z refined towards B·z = rhs (B⁻¹·rhs at first when z is empty), and the
    // error bound |B⁻¹|·(|B|·|z| + |rhs|) of each entry.
    std::vector<double> RefineRight(const std::vector<double>& rhs, std::vector<double>& z) const {
        if (z.empty()) z = InverseTimes(rhs, false);
        for (int step = 0; step < kRefinements; ++step) {
            std::vector<long double> residual = BasisTimes<long double>(z, false);
            for (int k = 1; k <= rows_; ++k) residual[size_t(k)] = rhs[size_t(k)] - residual[size_t(k)];
            const std::vector<double> change = InverseTimes(residual, false);
            for (int i = 1; i <= rows_; ++i) z[size_t(i)] += change[size_t(i)];
        }
        std::vector<double> sizes = BasisTimes<double>(z, true);
        for (int k = 1; k <= rows_; ++k) sizes[size_t(k)] += std::fabs(rhs[size_t(k)]);
        return InverseTimes(sizes, true);
    }

    // u refined towards u·B = rhs (rhs·B⁻¹ at first when u is empty), and
    // |u| plus the error bound (|rhs| + |u|·|B|)·|B⁻¹| of each entry: how far
    // u may reach.
    std::vector<double> RefineLeft(const std::vector<double>& rhs, std::vector<double>& u) const {
        if (u.empty()) u = TimesInverse(rhs, false);
        for (int step = 0; step < kRefinements; ++step) {
            std::vector<double> residual(size_t(rows_) + 1, 0.0);
            for (int i = 1; i <= rows_; ++i)
                residual[size_t(i)] = double(rhs[size_t(i)] - DotColumn(u, basis_[size_t(i)]).first);
            const std::vector<double> change = TimesInverse(residual, false);
            for (int k = 1; k <= rows_; ++k) u[size_t(k)] += change[size_t(k)];
        }
        std::vector<double> sizes(size_t(rows_) + 1, 0.0);
        for (int i = 1; i <= rows_; ++i)
            sizes[size_t(i)] = std::fabs(rhs[size_t(i)]) + DotColumn(u, basis_[size_t(i)]).second;
        std::vector<double> reach = TimesInverse(sizes, true);
        for (int k = 1; k <= rows_; ++k) reach[size_t(k)] += std::fabs(u[size_t(k)]);
        return reach;
    }

    // The basic values from the model's bounds (which also ends a
    // perturbation), refined, with their tolerances; the objective value with
    // them.
    void RefreshValues() {
        std::vector<double> x;
        const std::vector<double> error = RefineRight(bounds_, x);
        long double z = 0;
        for (int i = 1; i <= rows_; ++i) {
            t_(i, g_) = x[size_t(i)];
            rowTolerance_[size_t(i)] = kFeasibilityTolerance * std::min(1.0, error[size_t(i)]);
            z += (long double)(BasicCost(i)) * x[size_t(i)];
        }
        t_(h_, g_) = double(z);
    }

    // Column e (B⁻¹ times the model's column) refined and put back, with a
    // floor for each entry from its error bound.
    std::vector<double> RefineColumn(int e) {
        std::vector<double> column(size_t(rows_) + 1, 0.0), z(size_t(rows_) + 1, 0.0);
        for (int k = 1; k <= rows_; ++k) column[size_t(k)] = Entry(k, e), z[size_t(k)] = t_(k, e);
        const std::vector<double> error = RefineRight(column, z);
        std::vector<double> floors(size_t(rows_) + 1, 0.0);
        for (int i = 1; i <= rows_; ++i) {
            t_(i, e) = z[size_t(i)];
            floors[size_t(i)] = kPivotTolerance * std::min(1.0, error[size_t(i)]);
        }
        return floors;
    }

    // Row r (row r of B⁻¹ times the model's columns) refined and put back,
    // with a floor for each entry from its error bound.
    std::vector<double> RefineRow(int r) {
        std::vector<double> unit(size_t(rows_) + 1, 0.0);
        unit[size_t(r)] = 1;
        std::vector<double> u(t_.Row(r) + vars_, t_.Row(r) + vars_ + rows_ + 1);
        u[0] = 0;
        const std::vector<double> reach = RefineLeft(unit, u);
        std::vector<double> floors(size_t(g_) + 1, 0.0);
        double* row = t_.Row(r);
        for (int j = 1; j < g_; ++j) {
            row[j] = double(DotColumn(u, j).first);
            floors[size_t(j)] = kPivotTolerance * std::min(1.0, DotColumn(reach, j).second);
        }
        for (int i = 1; i <= rows_; ++i) row[basis_[size_t(i)]] = i == r ? 1 : 0;
        return floors;
    }

    // The reduced costs from the model's costs through duals refined as the
    // values are, with their tolerances.
    void RefreshCosts() {
        std::vector<double> costs(size_t(rows_) + 1, 0.0), y;
        for (int i = 1; i <= rows_; ++i) costs[size_t(i)] = BasicCost(i);
        const std::vector<double> reach = RefineLeft(costs, y);
        std::vector<char> basic(size_t(g_) + 1, 0);
        for (int i = 1; i <= rows_; ++i) basic[size_t(basis_[size_t(i)])] = 1;
        double* objective = t_.Row(h_);
        for (int j = 1; j < g_; ++j) {
            if (basic[size_t(j)]) {
                objective[j] = 0;
                continue;
            }
            const double cost = -objective_[size_t(j)];
            objective[j] = double(DotColumn(y, j).first - cost);
            const double error = std::fabs(cost) + DotColumn(reach, j).second;
            costTolerance_[size_t(j)] = kCostTolerance * std::min(1.0, error);
        }
    }

    // How fast a reduced cost d improves the objective along column j per unit
    // of distance moved (squared): the steepest edge, whose column norms the
    // pivots keep up to date.
    double Steepness(double d, int j) const { return d * d / (1 + squares_[0][size_t(j)]); }

    // The column of the steepest edge among those with a negative reduced
    // cost (Bland: the first of them); 0 when none is below the tolerance.
    int EnteringColumn() {
        const double* objective = t_.Row(h_);
        int e = 0;
        double best = 0;
        for (int j = 1; j < g_; ++j) {
            if (!(objective[j] < -costTolerance_[size_t(j)])) continue;
            if (Bland()) return j;
            const double steepness = Steepness(objective[j], j);
            if (steepness > best) best = steepness, e = j;
        }
        return e;
    }

    // Harris's two-pass test: the largest rate among the rows whose ratio lies
    // within the tolerance of the smallest (so no value falls below minus the
    // tolerance). Under Bland's rule: the smallest ratio, ties to the lowest
    // basic column.
    int LeavingRow(const std::vector<RatioRow>& candidates) {
        const RatioRow* chosen = nullptr;
        if (Bland()) {
            double best = INFINITY;
            for (const RatioRow& c : candidates) best = std::min(best, std::max(c.dist, 0.0) / c.rate);
            for (const RatioRow& c : candidates) {
                const bool tie = std::max(c.dist, 0.0) / c.rate <= best * (1 + 1e-12);
                if (tie && (!chosen || basis_[size_t(c.row)] < basis_[size_t(chosen->row)])) chosen = &c;
            }
        } else {
            double bound = INFINITY;
            for (const RatioRow& c : candidates) bound = std::min(bound, (c.dist + kFeasibilityTolerance) / c.rate);
            for (const RatioRow& c : candidates)
                if (c.dist / c.rate <= bound && (!chosen || c.rate > chosen->rate)) chosen = &c;
        }
        degenerate_ = chosen->dist <= kFeasibilityTolerance ? degenerate_ + 1 : 0;
        return chosen->row;
    }

    // Divides the pivot row by the pivot and subtracts its multiples from
    // every other row, the objective row too; the column norms come anew. The
    // parts of a large tableau are shared among threads, part k to thread k
    // modulo their number.
    void Pivot(int r, int e) {
        double* pivotRow = t_.Row(r);
        const double p = pivotRow[e];
        for (int j = 1; j <= g_; ++j) pivotRow[j] /= p;
        pivotRow[e] = 1;
        for (std::vector<double>& part : squares_) std::fill(part.begin(), part.end(), 0.0);
        std::vector<uint64_t> largest(squares_.size(), 0);
        const RowSums pivotSums = UpdateRow(pivotRow + 1, pivotRow + 1, 0, squares_[0].data() + 1, g_);
        largest[0] = pivotSums.largest;
        rowSquares_[size_t(r)] = pivotSums.squares;
        const size_t parts = squares_.size(), threads = std::min(parts, Threads());
        const auto update = [this, r, e, parts, threads, &largest](size_t first) {
            for (size_t k = first; k < parts; k += threads) largest[k] = std::max(largest[k], UpdateRows(r, e, k));
        };
        std::vector<std::thread> helpers;
        for (size_t w = 1; w < threads; ++w) helpers.emplace_back(update, w);
        update(0);
        for (std::thread& helper : helpers) helper.join();
        for (size_t k = 1; k < squares_.size(); ++k)
            for (int j = 1; j <= g_; ++j) squares_[0][size_t(j)] += squares_[k][size_t(j)];
        const uint64_t most = *std::max_element(largest.begin(), largest.end());
        CheckMagnitude(most);
        double mostValue;
        std::memcpy(&mostValue, &most, sizeof mostValue);
        growth_ = std::max(growth_, mostValue);
        costTolerance_[size_t(basis_[size_t(r)])] = kCostTolerance;
        rowTolerance_[size_t(r)] = kFeasibilityTolerance;
        basis_[size_t(r)] = e;
    }

    // Part k of the rows other than the pivot row r, each less its multiple of
    // the pivot row; their squares go to squares_[k].
    uint64_t UpdateRows(int r, int e, size_t k) {
        const double* pivotRow = t_.Row(r);
        const int parts = int(squares_.size());
        const int first = 1 + int(k) * h_ / parts, last = (int(k) + 1) * h_ / parts;
        uint64_t largest = 0;
        for (int i = first; i <= last; ++i) {
            if (i == r) continue;
            double* row = t_.Row(i);
            double* squares = i == h_ ? unwanted_.data() : squares_[k].data();  // no norms for the objective row
            const RowSums sums = UpdateRow(row + 1, pivotRow + 1, row[e], squares + 1, g_);
            largest = std::max(largest, sums.largest);
            rowSquares_[size_t(i)] = sums.squares;
            row[e] = 0;
        }
        return largest;
    }

    // One part of the rows for every kCellsPerPart cells of the tableau; set by
    // the size alone, so that the sums (and the passes) are the same on every
    // machine, however many threads share the parts.
    static size_t Parts(int h, int g) {
        return std::clamp<size_t>(size_t(h) * size_t(g) / kCellsPerPart, 1, kMostParts);
    }

    // The threads this process may run at once: the processors it may run on.
    static size_t Threads() {
        static const size_t threads = [] {
            cpu_set_t set;
            if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
            return size_t(std::max(1u, std::thread::hardware_concurrency()));
        }();
        return threads;
    }

public:
    const std::vector<int>& Basis() const { return basis_; }

    // The basic value of row i and the reduced cost of column j at the end, 0
    // within their tolerances.
    double FinalValue(int i) const {
        const double v = t_(i, g_);
        return v <= rowTolerance_[size_t(i)] ? 0 : v;
    }
    double FinalReducedCost(int j) const {
        const double d = t_(h_, j);
        return d <= costTolerance_[size_t(j)] ? 0 : d;
    }

private:
    Tableau& t_;
    const Problem& p_;
    int rows_, vars_, h_, g_;
    const PassWatch& watch_;
    long long limit_;
    long long& passes_;
    std::vector<int> basis_;  // the column of the basic variable of each row
    // squares_[0]: the squared norm of each column over the rows 1..rows; the
    // others: the parts of the sum that the helper threads make
    std::vector<std::vector<double>> squares_;
    std::vector<double> unwanted_;  // where the objective row's squares go
    std::vector<double> bounds_;     // the first bound column
    std::vector<double> objective_;  // the first objective row
    std::vector<double> rowSquares_; // the sum of the squares of each row
    // below minus these a basic value is infeasible, a reduced cost improves
    std::vector<double> rowTolerance_, costTolerance_;
    int degenerate_ = 0;            // degenerate passes in a row
    double growth_ = 0;             // the largest entry since the tableau was made from the model
    double madeGrowth_ = 0;         // the largest entry when it was made anew
    int remakes_ = 0;               // the times it was made anew
    int perturbations_ = 0;
    std::mt19937 random_{1993};
    PassEnd end_ = PassEnd::Optimal;
};

// An optimum in the model's own units: the value of each variable of the
// problem, the dual of each of its rows and the objective.
struct Optimum {
    std::vector<double> values;  // values[j], j = 1 … vars
    std::vector<double> duals;   // duals[i], i = 1 … rows
    double objective = 0;
};

// How the passes on a problem ended, and the optimum when there is one.
struct Solved {
    PassEnd end;
    Optimum optimum;
};

// The optimum the passes ended on, from the scaled problem's values within
// their tolerances; the objective from those values, 0 within kObjectiveNoise
// of its terms.
Optimum OptimumOf(const Problem& p, const Passes& passes) {
    Optimum optimum;
    optimum.values.assign(size_t(p.Vars()) + 1, 0.0);
    optimum.duals.assign(size_t(p.Rows()) + 1, 0.0);
    long double z = 0;
    double terms = 0;
    for (int i = 1; i <= p.Rows(); ++i) {
        const int j = passes.Basis()[size_t(i)];
        if (j <= p.Vars()) {
            const double v = passes.FinalValue(i);
            optimum.values[size_t(j)] = p.Primal(j, v);
            z += (long double)(p.ScaledCost(j)) * v;
            terms += std::fabs(p.ScaledCost(j) * v);
        }
        optimum.duals[size_t(i)] = p.Dual(i, passes.FinalReducedCost(p.Vars() + i));
    }
    optimum.objective = std::fabs(double(z)) <= kObjectiveNoise * terms ? 0 : p.Objective(double(z));
    return optimum;
}

// The model's variables and objective at the optimum: the values of the
// variables ("MAX"), or the duals of the dual's rows ("MIN").
void ReadOptimum(const Problem& p, const Optimum& optimum, SimplexResult& result) {
    const size_t n = size_t(p.Maximise() ? p.Vars() : p.Rows());
    result.x.assign(n, 0.0);
    for (size_t j = 1; j <= n; ++j) result.x[j - 1] = p.Maximise() ? optimum.values[j] : optimum.duals[j];
    result.z = optimum.objective;
}

// The problem as exact arithmetic takes it, in the model's own units (the
// bounds 0 when zeroBounds).
ExactProblem ExactProblemOf(const Problem& p, bool zeroBounds) {
    ExactProblem e;
    e.rows = p.Rows();
    e.vars = p.Vars();
    for (int i = 1; i <= p.Rows(); ++i) {
        for (int j = 1; j <= p.Vars(); ++j) e.a.push_back(p.Coefficient(i, j));
        e.b.push_back(zeroBounds ? 0 : p.Bound(i));
    }
    for (int j = 1; j <= p.Vars(); ++j) e.c.push_back(p.Cost(j));
    return e;
}

// The exact answer in doubles (error 6 beyond their range).
Optimum OptimumOf(const ExactAnswer& answer) {
    Optimum optimum{answer.values, answer.duals, Double::Fit(answer.objective)};
    for (double& v : optimum.values) v = Double::Fit(v);
    for (double& v : optimum.duals) v = Double::Fit(v);
    return optimum;
}

double Cells(const Problem& p) { return double(p.Rows()) * double(p.Vars() + p.Rows()); }

// The passes on problem p (its bounds 0 when zeroBounds); with `exact`, their
// end is judged, and the problem solved again where need be, in exact
// arithmetic where the problem is small enough.
Solved SolveProblem(Tableau& t, const Problem& p, bool zeroBounds, bool exact, const PassWatch& watch,
                    long long limit, long long& passCount) {
    t.Clear();
    FillTableau(t, p, zeroBounds);
    Passes passes(t, p, watch, limit, passCount);
    const PassEnd end = passes.Solve();
    if (end == PassEnd::Stopped || end == PassEnd::Limit) return {end, {}};
    exact = exact && Cells(p) <= (end == PassEnd::GaveUp ? kExactCells : kJudgedCells);
    if (!exact && end == PassEnd::GaveUp) return {PassEnd::Limit, {}};
    if (!exact) return {end, end == PassEnd::Optimal ? OptimumOf(p, passes) : Optimum()};
    const ExactAnswer answer = SolveExactly(ExactProblemOf(p, zeroBounds), passes.Basis(), watch, passCount);
    switch (answer.end) {
        case ExactEnd::Optimal: return {PassEnd::Optimal, OptimumOf(answer)};
        case ExactEnd::Unbounded: return {PassEnd::Unbounded, {}};
        case ExactEnd::Infeasible: return {PassEnd::Infeasible, {}};
        default: return {PassEnd::Stopped, {}};
    }
}

SimplexOutcome OutcomeOf(PassEnd end) {
    switch (end) {
        case PassEnd::Limit: return SimplexOutcome::Degenerate;
        case PassEnd::Stopped: return SimplexOutcome::Stopped;
        default: return SimplexOutcome::Optimal;
    }
}

// A "MIN" model whose dual has no feasible point is either unbounded or has no
// feasible point itself: the dual with zero bounds (feasible at its slack
// basis) is unbounded exactly when the model has no feasible point.
SimplexOutcome MinWithoutDual(Tableau& t, const Problem& p, bool exact, const PassWatch& watch, long long limit,
                              long long& passes) {
    const PassEnd end = SolveProblem(t, p, true, exact, watch, limit, passes).end;
    if (end == PassEnd::Optimal) return SimplexOutcome::Unbounded;
    if (end == PassEnd::Unbounded) return SimplexOutcome::NoSolution;
    return OutcomeOf(end);
}

// ---- memory --------------------------------------------------------------------

// The memory this machine can still give: MemAvailable of /proc/meminfo, else
// its physical memory.
double AvailableBytes() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    double kib = 0;
    while (info >> key >> kib) {
        if (key == "MemAvailable:") return kib * 1024;
        info.ignore(256, '\n');
    }
    return double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
}

// ---- the progress line -----------------------------------------------------------

constexpr double kProgressAfter = 0.5;   // seconds of solving before the count shows
constexpr double kProgressEvery = 0.25;  // seconds between two showings
constexpr double kDrawPause = 0.001;     // the pause that draws the screen and takes typed keys
constexpr uint8_t kStripAttr = 0 + 32 * 7;

// Row 25 holds `text` from column 2, black on white; blank and plain when empty.
void ShowOnRow25(const Text& text) {
    Screen& s = TheScreen();
    for (int c = 1; c <= s.cols; ++c) {
        const size_t at = size_t(c - 2);
        const bool inText = c >= 2 && at < text.size();
        s.At(s.rows, c) = Cell{uint8_t(inText ? text[at] : ' '), text.empty() ? uint8_t(7) : kStripAttr};
    }
}

// ---- the model on the screen and in the model file ---------------------------------

// Upper-cases the Latin letters only.
Text UpperLatin(Text t) {
    for (char& ch : t)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return t;
}

// The kind as the model file holds it: the first field of the first line
// that holds anything, that is the text up to the first comma, semicolon,
// tab or line end, blanks around it removed, the Latin letters upper-cased.
// Numbers after a blank on the kind's line belong to it.
Text KindOf(const CsvTable& lines) {
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const CsvTable::Row row = lines.RowAt(r);
        const bool blank = std::all_of(row.begin(), row.end(), [](std::string_view f) { return IsBlankField(f); });
        if (blank) continue;
        Text kind(row[0]);
        kind.erase(0, kind.find_first_not_of(" \t"));
        kind.erase(kind.find_last_not_of(" \t") + 1);
        return UpperLatin(kind);
    }
    return Text();
}

Text RelationSign(const LpModel& model) { return model.kind == "MIN" ? "≥"_t : "≤"_t; }

// The variable numbers as printed in the terms, made once for every row.
std::vector<Text> VariableNumbers(int16_t n) {
    std::vector<Text> numbers(size_t(n) + 1);
    for (int j = 1; j <= n; ++j) numbers[size_t(j)] = IntText(int16_t(j));
    return numbers;
}

// One term c*X(j): " + " before a non-negative coefficient after the first.
void PrintTerm(double coefficient, int j, const Text& number) {
    if (coefficient >= 0 && j > 1) PrintText(" + ", false);
    PrintText(RealText(coefficient), false);
    PrintText("*X(", false);
    PrintText(number, false);
    PrintText(")", false);
}

void ShowConstraints(ItemReader& in, LpModel& model, const std::vector<Text>& numbers) {
    ClearScreen();
    RuleLine(1);
    CentreLine("Μήτρα περιορισμών - εξισώσεων"_t);
    model.a.reserve(size_t(model.m) * size_t(model.n));
    for (int i = 1; i <= model.m; ++i) {
        for (int j = 1; j <= model.n; ++j) {
            model.a.push_back(NextNumber(in));
            PrintTerm(model.a.back(), j, numbers[size_t(j)]);
        }
        model.b.push_back(NextNumber(in));
        PrintText("   ", false);
        PrintText(RelationSign(model), false);
        PrintNumber(model.b.back());
        EndLine();
    }
}

void ShowObjective(ItemReader& in, LpModel& model, const std::vector<Text>& numbers) {
    RuleLine(1);
    CentreLine("Αντικειμενική συνάρτηση:"_t);
    PrintText(model.kind, false);
    PrintText(" [ ", false);
    for (int j = 1; j <= model.n; ++j) {
        model.c.push_back(NextNumber(in));
        PrintTerm(model.c.back(), j, numbers[size_t(j)]);
    }
    PrintText(" ]", true);
    RuleLine(1);
}

// Reads the model file item by item, showing the model as it goes.
LpModel ReadLpModel(const Text& fileName) {
    DataText text = LoadDataText(fileName, kModelFileBytes);
    LpModel model;
    model.kind = KindOf(text.csv);
    ItemReader in(std::move(text));
    in.NextItem();  // a file without items ends here, before its kind is judged
    if (model.kind != "MAX" && model.kind != "MIN") throw FileRefusal{" λάθος σύνταξη για 'ΜΙΝ' ή 'ΜΑΧ'"_t};
    model.n = NextCount(in, "ο αριθμός μεταβλητών"_t);
    model.m = NextCount(in, "ο αριθμός περιορισμών"_t);
    CheckMemory(ModelBytes(model.n, model.m) + TableauBytes(model.kind, model.n, model.m));
    const std::vector<Text> numbers = VariableNumbers(model.n);
    ShowConstraints(in, model, numbers);
    ShowObjective(in, model, numbers);
    in.ExpectEnd();
    return model;
}

// "MAX" for the key 1, "MIN" for the key 2, the empty text for Escape.
Text AskKind() {
    EndLine();
    PrintText("> (1)Μέγιστο / (2)Ελάχιστο :"_t, false);
    for (;;) {
        const Text key = ReadKey();
        if (key == Text(1, kEsc)) return Text();
        if (key == "1" || key == "2") {
            PrintText(key, true);
            EndLine();
            return key == "1" ? "MAX" : "MIN";
        }
    }
}

Text AskSaveName() {
    PrintText("Ονομα αρχείου αποθήκευσης:"_t, false);
    Text name = FieldInput("", false, true, {Field::Text}).Str(0);
    if (name.empty()) {
        name = "Lp.Dat";
        PrintText(name, false);
    }
    EndLine();
    return name;
}

void EnterConstraint(int16_t i, int16_t variables, const Text& kind, Printer& file) {
    ClearScreen();
    PrintText("Περιορισμός #"_t, false);
    SetColours(27);
    PrintNumber(i);
    EndLine();
    SetColours(7);
    PrintText(Text(20, char(196)), true);
    EndLine();
    for (int j = 1; j <= variables; ++j) {
        PrintText("Μεταβλητή #"_t, false);
        PrintNumber(j);
        WriteFileNumber(file, InputReal("", true));
    }
    PrintText(Text(20, char(196)), true);
    PrintText(kind == "MAX" ? " ≤"_t : "≥ "_t, false);
    PrintText(" Φράγμα"_t, false);
    WriteFileNumber(file, InputReal(" ", true));
    file.EndLine();
}

void EnterObjective(int16_t variables, Printer& file) {
    ClearScreen();
    PrintText("Αντικειμενική εξίσωση"_t, true);
    PrintText(Text(20, char(196)), true);
    Text line;
    for (int j = 1; j <= variables; ++j) {
        PrintText("Μεταβλητή #"_t, false);
        PrintNumber(j);
        line += FileNumberText(InputReal(" ", true));
    }
    file.Print(line, true);
}

// Keyboard entry: the counts, the kind and the save name, then every constraint
// and the objective, written to the model file as they are typed. False when a
// zero count or Escape ends the screen.
bool EnterLpModel(Text& fileName) {
    EndLine();
    const double variables = InputReal("> Αριθμός μεταβλητών :"_t);
    if (variables == 0) return false;
    const double constraints = InputReal("> Αριθμός περιορισμών:"_t);
    if (constraints == 0) return false;
    const Text kind = AskKind();
    if (kind.empty()) return false;
    fileName = AskSaveName();
    OpenOutput(3, fileName);
    Printer& file = Channel(3);
    file.Print(kind, true);
    WriteFileNumber(file, variables);
    file.EndLine();
    WriteFileNumber(file, constraints);
    file.EndLine();
    const int16_t n = ToInt16(variables), m = ToInt16(constraints);
    for (int i = 1; i <= m; ++i) EnterConstraint(i, n, kind, file);
    EnterObjective(n, file);
    CloseChannel(3);
    EndLine();
    RuleLine(1);
    CentreLine("ΟΚ...διαβάζω το αρχείο που μόλις αποθηκεύσατε ("_t + fileName + ")");
    return true;
}

// ---- the report ---------------------------------------------------------------------

// The optimum, also kept as a CSV table (NUVRA_TABLE_DIR).
void ReportOptimum(const LpModel& model, const SimplexResult& result) {
    CsvSheet sheet = ScreenTable({"Μεταβλητή"_t, "Τιμή"_t});
    CentreLine("Βέλτιστη λύση για "_t + model.kind + " μετα "_t + NumberText(double(result.passes)) +
               " βηματισμούς"_t);
    RuleLine(1);
    for (int j = 1; j <= model.n; ++j) {
        PrintText("", false);
        NextZone();
        NextZone();
        PrintText(" X(", false);
        PrintText(IntText(int16_t(j)), false);
        PrintText(") =", false);
        PrintNumber(result.x[size_t(j - 1)]);
        EndLine();
        AddFigure(sheet, "X(" + IntText(j) + ")", result.x[size_t(j - 1)]);
    }
    AddFigure(sheet, model.kind, result.z);
    KeepScreenTable(sheet);
    RuleLine(1);
    CentreLine("Βέλτιστη λύση της συνάρτησης ="_t + NumberText(result.z));
    RuleLine(1);
}

Text OutcomeMessage(SimplexOutcome outcome) {
    switch (outcome) {
        case SimplexOutcome::Degenerate: return "*** Εκφυλισμένη λύση ***"_t;
        case SimplexOutcome::Unbounded: return "*** Η λύση είναι απεριόριστη ***"_t;
        case SimplexOutcome::Stopped: return "*** Η επίλυση διακόπηκε (Esc) ***"_t;
        default: return "*** Δεν υπάρχει καμία λύση ***"_t;
    }
}

void ReportSolution(const LpModel& model, const SimplexResult& result) {
    if (result.outcome == SimplexOutcome::Optimal) {
        ReportOptimum(model, result);
    } else {
        EndLine();
        PrintText(OutcomeMessage(result.outcome), true);
    }
    WaitAnyKey();
}

}  // namespace

size_t ModelBytes(int16_t n, int16_t m) {
    return (size_t(n) * size_t(m) + size_t(n) + size_t(m)) * sizeof(double);
}

size_t TableauBytes(const Text& kind, int16_t n, int16_t m) {
    const size_t rows = size_t(kind == "MAX" ? m : n);
    const size_t cols = size_t(n) + size_t(m) + 1;
    // one row a constraint and the objective row; column 0 is kept, unused
    return (rows + 1) * (cols + 1) * sizeof(double);
}

void CheckMemory(size_t bytes, double bytesFree) {
    if (double(bytes) > (bytesFree > 0 ? bytesFree : AvailableBytes())) Fail(kOutOfMemory);
}

long long DefaultPassLimit(int16_t n, int16_t m) { return std::max(5LL * n * m, kLeastPassLimit); }

SimplexResult SolveSimplex(const LpModel& model, const PassWatch& watch, long long passLimit, bool exact) {
    CheckMemory(TableauBytes(model.kind, model.n, model.m));
    const long long limit = passLimit > 0 ? passLimit : DefaultPassLimit(model.n, model.m);
    const Problem p(model);
    Tableau t(p.Rows() + 1, p.Vars() + p.Rows() + 1);
    SimplexResult result;
    const Solved solved = SolveProblem(t, p, false, exact, watch, limit, result.passes);
    switch (solved.end) {
        case PassEnd::Optimal:
            ReadOptimum(p, solved.optimum, result);
            result.outcome = SimplexOutcome::Optimal;
            break;
        case PassEnd::Unbounded:
            result.outcome = p.Maximise() ? SimplexOutcome::Unbounded : SimplexOutcome::NoSolution;
            break;
        case PassEnd::Infeasible:
            result.outcome = p.Maximise() ? SimplexOutcome::NoSolution : MinWithoutDual(t, p, exact, watch, limit, result.passes);
            break;
        default:
            result.outcome = OutcomeOf(solved.end);
            break;
    }
    return result;
}

SolveProgress::SolveProgress() : start_(SecondsTimer()) {}

SolveProgress::~SolveProgress() {
    if (shown_ >= 0) ShowOnRow25(Text());
}

bool SolveProgress::operator()(long long passes) {
    const double now = SecondsTimer();
    if (now < start_) start_ = now;  // midnight has passed
    if (now - start_ < kProgressAfter) return true;
    if (shown_ >= 0 && now >= shown_ && now - shown_ < kProgressEvery) return true;
    shown_ = now;
    ShowOnRow25("Simplex: βηματισμός"_t + NumberText(double(passes)) + "   (Esc = διακοπή)"_t);
    PauseSeconds(kDrawPause);
    for (Text key = PollKey(); !key.empty(); key = PollKey())
        if (key == Text(1, kEsc)) return false;
    return true;
}

void RunLinearProgram() {
    ClearScreen();
    TitleBox("Γραμμικός Προγραμματισμός"_t);
    EndLine();
    Text fileName = AskDataSource();
    if (fileName.empty() && !EnterLpModel(fileName)) return;
    try {
        const LpModel model = ReadLpModel(fileName);
        SimplexResult result;
        {
            SolveProgress progress;
            result = SolveSimplex(model, std::ref(progress));
        }
        ReportSolution(model, result);
    } catch (const FileRefusal& refusal) {
        ShowRefusal(refusal);
    }
}
