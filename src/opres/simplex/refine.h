// Values worked out anew from the model, and the tolerances they are judged by.
//
// The basic values x (B·x = b) and the duals y (y·B = the basic costs) are
// taken through the basis inverse and refined against the model's own
// columns, with the residuals summed in long double; each comes with a bound
// on its rounding error from the sizes of its terms (|B⁻¹|·(|B|·|x| + |b|)
// and the like, with |B⁻¹| from its columns that are not those of a basic
// slack, each B⁻¹ times a unit vector), and a
// value is held to the scaled tolerance times that bound where the bound is
// below 1, so that bounds and costs far smaller than the model's largest keep
// their own scale.
#pragma once
#include <vector>

#include "opres/simplex/basis.h"
#include "opres/simplex/problem.h"
#include "opres/simplex/revised.h"

class Refinement {
public:
    Refinement(RevisedForm& form, Basis& basis, const FirstForm& first);

    // The basic values from the model's bounds (which also ends a
    // perturbation), refined, with their tolerances; the objective value with
    // them.
    void RefreshValues();
    // The error bound of row i's basic value as RefreshValues last left it:
    // a unit of rounding of the sizes of its terms, |B⁻¹|·(|B|·|x| + |b|).
    double ValueError(int i) const { return valueErrors_[size_t(i)]; }
    // The reduced costs from the model's costs through duals refined as the
    // values are, with their tolerances.
    void RefreshCosts();
    // Column e (B⁻¹ times the model's column) refined from `column`, with a
    // floor for each entry from its error bound.
    std::vector<double> RefineColumn(int e, std::vector<double>& column) const;
    // Row r (row r of B⁻¹ times the model's columns) refined and put in
    // `row`, with a floor for each entry from its error bound.
    std::vector<double> RefineRow(int r, std::vector<double>& row) const;

private:
    double BasicCost(int i) const;
    template <class Number>
    std::vector<Number> BasisTimes(const std::vector<double>& w, bool magnitudes) const;
    std::vector<double> InverseTimes(std::vector<double> v) const;
    std::vector<double> TimesInverse(std::vector<double> u) const;
    std::vector<double> InverseColumn(int k) const;
    std::vector<int> SlackRows() const;
    std::vector<double> MagnitudesTimes(const std::vector<double>& v) const;
    std::vector<double> TimesMagnitudes(const std::vector<double>& u) const;
    std::vector<double> RefineRight(const std::vector<double>& rhs, std::vector<double>& z) const;
    std::vector<double> RefineLeft(const std::vector<double>& rhs, std::vector<double>& u) const;

    RevisedForm& form_;
    const Columns& columns_;
    Basis& basis_;
    const FirstForm& first_;
    int rows_;
    std::vector<double> valueErrors_;
};
