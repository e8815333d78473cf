// The state of the revised simplex method: the basic values, the reduced
// costs and the objective, the inverse of the basis matrix in product form
// (made anew from the model's columns every so many pivots), and the weights
// that pricing divides by: of the rows (dual steepest edge) in dual passes,
// of the columns in primal ones (steepest edge, or devex where dual passes
// did not keep the edges). The columns of the problem and the rows of B⁻¹·[A I] are worked out
// when a pass needs them; no tableau is kept.
#pragma once
#include <vector>

#include "opres/simplex/basis.h"
#include "opres/simplex/columns.h"
#include "opres/simplex/devex.h"
#include "opres/simplex/factor.h"
#include "opres/simplex/watch.h"

class RevisedForm {
public:
    // The slack basis of the problem of `columns`, its values `bounds` and
    // reduced costs `objective` (indexed as the columns, the negated costs).
    RevisedForm(const Columns& columns, Basis& basis, const std::vector<double>& bounds,
                const std::vector<double>& objective);

    int Rows() const { return rows_; }
    int Count() const { return count_; }
    const Columns& ProblemColumns() const { return columns_; }
    const BasisInverse& Inverse() const { return inverse_; }

    // The basic value of each row (1 … rows), the reduced cost of each column
    // (1 … count; 0 for the basic ones) and the objective value.
    std::vector<double>& Values() { return values_; }
    const std::vector<double>& Values() const { return values_; }
    std::vector<double>& Costs() { return costs_; }
    const std::vector<double>& Costs() const { return costs_; }
    double& Objective() { return objective_; }
    double Objective() const { return objective_; }

    // B⁻¹ times column e of the problem.
    std::vector<double> Column(int e);
    // Row r of B⁻¹·[A I] (indexed as the columns): 1 for the column basic in
    // it, 0 for the other basic ones.
    std::vector<double> Row(int r);
    // Column e basic in row r, with `column` and `row` as Column(e) and
    // Row(r) gave them: the values, reduced costs, the weights of the passes
    // at hand and the inverse follow; every so many pivots the inverse is
    // made anew. A pivot whose entry differs between its row and its column
    // beyond rounding is not made: the basis is broken (Broken).
    void Pivot(int r, int e, const std::vector<double>& column, const std::vector<double>& row);

    // The values B⁻¹·bounds (the bounds kept for the values to be worked out
    // anew), and the reduced costs and objective of `objective` (the first
    // form of the costs) on the basis at hand.
    void ValuesFrom(const std::vector<double>& bounds);
    // The bounds that the values are B⁻¹ times, without the values anew.
    void KeepBounds(const std::vector<double>& bounds) { bounds_ = bounds; }
    // The values anew from the bounds kept: B⁻¹·bounds.
    void RecomputeValues() { ValuesFrom(std::vector<double>(bounds_)); }
    // Each basic value raised by its amount, and the bounds with them.
    void Raise(const std::vector<double>& amounts);
    void CostsFrom(const std::vector<double>& objective);

    // The inverse made anew for the slack basis with `wanted` pivoted in, in
    // turn, each in the row not yet taken where its entry is largest; a column
    // whose entries there all lie within kDependentPivot of 0 depends on the
    // others and the slack of a row left over takes its place. The watch is
    // asked (with `passes`) before each pivot: false when it stops. The values
    // and row weights go with their variables to their new rows.
    bool MakeInverse(const std::vector<int>& wanted, const PassWatch& watch, long long passes);
    // The weights worked out anew for the basis at hand (a solve for each
    // column and row).
    void ExactWeights();
    // Primal passes follow: they price by the edge weights where these were
    // kept, by devex weights from a new reference framework otherwise; the
    // row weights go stale.
    void StartPrimal();
    // Dual passes follow: the row weights are kept, worked out anew first
    // where primal passes left them stale; the edge weights are kept through
    // them only with keepEdges (a solve and a product more a pass), and go
    // stale otherwise.
    void StartDual(bool keepEdges);

    // The weights: of column j the edge's (1 + |B⁻¹·a(j)|²) or its devex
    // weight, of row i |row i of B⁻¹|²; the edges and rows exact at the slack
    // basis and after ExactWeights, by their recurrences in between.
    double ColumnWeight(int j) const { return edgesKept_ ? columnWeights_[size_t(j)] : devex_.Weight(j); }
    double RowWeight(int i) const { return rowWeights_[size_t(i)]; }

    // The largest entry that columns, rows and values have had since
    // ResetGrowth; Broken when the inverse could not be made anew for the
    // basis at hand (a column depends on the others, by rounding) or a pivot
    // differed between its row and its column beyond rounding.
    double Growth() const { return growth_; }
    void ResetGrowth() { growth_ = 0; broken_ = false; }
    bool Broken() const { return broken_; }

private:
    void StartWeights();
    void UpdateWeights(int r, int e, const std::vector<double>& column, const std::vector<double>& row);
    void UpdateEdgeWeights(int r, int e, const std::vector<double>& column, const std::vector<double>& row);
    void UpdateRowWeights(int r, const std::vector<double>& column);
    void ExactRowWeights();
    void Refactor();
    std::vector<double>& RowOfInverse(int r);
    void Grow(const std::vector<double>& v);

    const Columns& columns_;
    Basis& basis_;
    int rows_, count_;
    BasisInverse inverse_;
    size_t freshEtas_ = 0;  // the etas of the inverse when last made anew
    std::vector<double> values_, costs_, bounds_;
    std::vector<double> rho_;  // row rhoRow_ of B⁻¹ (none when 0), until the next pivot
    int rhoRow_ = 0;
    double objective_ = 0;
    std::vector<double> columnWeights_, rowWeights_;
    bool primal_ = true;       // the passes at hand
    bool keepEdges_ = true;    // dual passes keep the edge weights
    bool edgesKept_ = true;    // columnWeights_ hold for the basis at hand
    bool rowWeightsStale_ = false;
    DevexWeights devex_;       // in primal passes where the edges are not kept
    bool devexStale_ = false;  // its framework to start anew after the pivot
    double growth_ = 0;
    bool broken_ = false;
};
