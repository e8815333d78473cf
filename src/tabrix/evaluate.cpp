// Working out a formula's value over the cells' values, and the texts of
// the errors a cell can show.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include "tabrix/formula.h"
#include "tabrix/functions.h"

namespace tabrix {
namespace {

// The shortest text that reads back as the number, as a text joining shows it.
Text JoinedNumber(double x) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
    Text t(buf, end);
    std::replace(t.begin(), t.end(), 'e', 'E');
    return t;
}

class Evaluation {
public:
    Evaluation(const Formula& f, const CellSource& cells) : f_(f), cells_(cells) {}

    // The value of a node where a number or a text may stand: the whole
    // formula, a branch of IF.
    Value ValueOf(const Node& n) const {
        switch (n.kind) {
            case Node::Text: case Node::Join: return Value::OfText(TextOf(n));
            case Node::If: return ValueOf(Branch(n));
            default: return Value::Of(Of(n).value());
        }
    }

    Double Of(const Node& n) const {
        switch (n.kind) {
            case Node::Number: return n.number;
            case Node::Text: case Node::Join: throw Fault{CellError::Label};
            case Node::Deleted: throw Fault{CellError::Reference};
            case Node::Reference: return CellNumber(n.from);
            case Node::Negate: return -Of(Operand(n, 0));
            case Node::Add: case Node::Subtract: case Node::Multiply: case Node::Divide: case Node::Power:
            case Node::Mod: return Arithmetic(n);
            case Node::Equal: case Node::NotEqual: case Node::Less: case Node::Greater:
            case Node::LessEqual: case Node::GreaterEqual: return Compared(n) ? 1.0f : 0.0f;
            case Node::Sum: case Node::Mean: case Node::Min: case Node::Max: case Node::Stdev: case Node::Var:
            case Node::Median: return Finite(Statistic(n.kind, Numbers(n, false)));
            case Node::Count: return double(Numbers(n, true).size());
            case Node::SumProduct: return SumOfProducts(n);
            case Node::Correl: case Node::Slope: case Node::Intercept: return Regression(n);
            case Node::Abs: return Abs(Of(Operand(n, 0)));
            case Node::Sqrt: return Sqrt(Of(Operand(n, 0)));
            case Node::Exp: return Exp(Of(Operand(n, 0)));
            case Node::Ln: return Log(Of(Operand(n, 0)));
            case Node::Log10: return Logarithm10(Of(Operand(n, 0)));
            case Node::Pi: return M_PI;
            case Node::Int: return std::floor(Of(Operand(n, 0)).value());
            case Node::Round: return RoundDecimal(Of(Operand(n, 0)), n.operands.size() > 1 ? Places(n) : 0);
            case Node::If: return Of(Branch(n));
            case Node::Range: break;  // only inside the functions of ranges
        }
        return 0;
    }

private:
    const Node& Operand(const Node& n, size_t i) const { return f_.nodes[size_t(n.operands[i])]; }

    Value Cell(Address a) const { return cells_.at(a); }

    Double CellNumber(Address a) const {
        const Value v = Cell(a);
        if (v.kind == Value::Label) throw Fault{CellError::Label};
        if (v.kind == Value::Error) throw Fault{v.error};
        return v.number;
    }

    // A node as a joining sees it: a text, a number's JoinedNumber, a label's text.
    Text TextOf(const Node& n) const {
        switch (n.kind) {
            case Node::Text: return n.text;
            case Node::Join: return TextOf(Operand(n, 0)) + TextOf(Operand(n, 1));
            case Node::If: return TextOf(Branch(n));
            case Node::Deleted: throw Fault{CellError::Reference};
            case Node::Reference: {
                const Value v = Cell(n.from);
                if (v.kind == Value::Error) throw Fault{v.error};
                if (v.kind == Value::Label) return v.text;
                return v.kind == Value::Empty ? Text() : JoinedNumber(v.number);
            }
            default: return JoinedNumber(Of(n));
        }
    }

    Double Arithmetic(const Node& n) const {
        const Double a = Of(Operand(n, 0));
        const Double b = Of(Operand(n, 1));
        switch (n.kind) {
            case Node::Add: return a + b;
            case Node::Subtract: return a - b;
            case Node::Multiply: return a * b;
            case Node::Power: return Power(a, b);
            case Node::Mod: return Remainder(a, b);
            default: return a / b;
        }
    }

    bool Compared(const Node& n) const {
        const double a = Of(Operand(n, 0)), b = Of(Operand(n, 1));
        switch (n.kind) {
            case Node::Equal: return a == b;
            case Node::NotEqual: return a != b;
            case Node::Less: return a < b;
            case Node::Greater: return a > b;
            case Node::LessEqual: return a <= b;
            default: return a >= b;
        }
    }

    // ROUND's places: the second argument without its fraction.
    int Places(const Node& n) const {
        const double places = Of(Operand(n, 1));
        return int(std::clamp(std::trunc(places), -400.0, 400.0));
    }

    // The branch IF takes: the second argument when the first is not 0,
    // else the third (0 when there is none).
    const Node& Branch(const Node& n) const {
        static const Node zero{Node::Number, 0, {}, {}, {}};
        if (Of(Operand(n, 0)) != 0) return Operand(n, 1);
        return n.operands.size() > 2 ? Operand(n, 2) : zero;
    }

    // The values of the cells of a range that hold something.
    void EachValue(const Node& range, const std::function<void(const Value&)>& visit) const {
        if (cells_.each) return cells_.each(range.from, range.to, visit);
        for (int row = range.from.row; row <= range.to.row; ++row)
            for (int col = range.from.col; col <= range.to.col; ++col) visit(Cell({col, row}));
    }

    // The numbers of the arguments: a range or a single cell gives those of
    // its cells row by row, leaving empty cells and labels out; an error
    // passes on, or is left out too where `skipErrors` (COUNT).
    std::vector<double> Numbers(const Node& n, bool skipErrors) const {
        std::vector<double> xs;
        for (size_t i = 0; i < n.operands.size(); ++i) {
            const Node& item = Operand(n, i);
            if (item.kind != Node::Range && item.kind != Node::Reference) {
                try {
                    xs.push_back(Of(item));
                } catch (const Fault&) {
                    if (!skipErrors) throw;
                } catch (const Failure&) {
                    if (!skipErrors) throw;
                }
                continue;
            }
            EachValue(item, [&](const Value& v) {
                if (v.kind == Value::Error && !skipErrors) throw Fault{v.error};
                if (v.kind == Value::Number) xs.push_back(v.number);
            });
        }
        return xs;
    }

    // The value of each cell of a range, row by row, empty cells too.
    std::vector<Value> AllValues(const Node& range) const {
        std::vector<Value> values;
        for (int row = range.from.row; row <= range.to.row; ++row)
            for (int col = range.from.col; col <= range.to.col; ++col) values.push_back(Cell({col, row}));
        return values;
    }

    static bool SameShape(const Node& a, const Node& b) {
        return a.to.col - a.from.col == b.to.col - b.from.col && a.to.row - a.from.row == b.to.row - b.from.row;
    }

    // A #REF among the ranges of SUMPRODUCT, CORREL, SLOPE or INTERCEPT.
    void NoDeleted(const Node& n) const {
        for (size_t i = 0; i < n.operands.size(); ++i)
            if (Operand(n, i).kind == Node::Deleted) throw Fault{CellError::Reference};
    }

    // SUMPRODUCT: the sum over the positions of the ranges' products, a cell
    // that holds no number counting 0; the ranges must have one shape.
    Double SumOfProducts(const Node& n) const {
        NoDeleted(n);
        std::vector<double> products;
        for (size_t i = 0; i < n.operands.size(); ++i) {
            const Node& range = Operand(n, i);
            if (!SameShape(range, Operand(n, 0))) throw Fault{CellError::Label};
            const std::vector<Value> values = AllValues(range);
            if (i == 0) products.assign(values.size(), 1.0);
            for (size_t k = 0; k < values.size(); ++k) {
                if (values[k].kind == Value::Error) throw Fault{values[k].error};
                products[k] *= values[k].kind == Value::Number ? values[k].number : 0.0;
            }
        }
        return Finite(Total(products));
    }

    // CORREL(xs; ys), SLOPE(ys; xs) and INTERCEPT(ys; xs) over the positions
    // where both ranges hold a number.
    Double Regression(const Node& n) const {
        NoDeleted(n);
        const Node& first = Operand(n, 0);
        const Node& second = Operand(n, 1);
        if (!SameShape(first, second)) throw Fault{CellError::Label};
        const std::vector<Value> a = AllValues(first), b = AllValues(second);
        Pairs p;  // xs: the second range, ys: the first (for CORREL it does not matter)
        for (size_t k = 0; k < a.size(); ++k) {
            if (a[k].kind == Value::Error) throw Fault{a[k].error};
            if (b[k].kind == Value::Error) throw Fault{b[k].error};
            if (a[k].kind != Value::Number || b[k].kind != Value::Number) continue;
            p.ys.push_back(a[k].number);
            p.xs.push_back(b[k].number);
        }
        const Deviations d(p);
        if (d.xx == 0 || (n.kind == Node::Correl && d.yy == 0)) throw Fault{CellError::DivisionByZero};
        if (n.kind == Node::Correl) return Finite(d.xy / std::sqrt(d.xx * d.yy));
        const double slope = d.xy / d.xx;
        return Finite(n.kind == Node::Slope ? slope : d.meanY - slope * d.meanX);
    }

    const Formula& f_;
    const CellSource& cells_;
};

}  // namespace
}  // namespace tabrix

Text ErrorText(CellError e) {
    switch (e) {
        case CellError::DivisionByZero: return "#DIV/0";
        case CellError::Cycle: return "#CYCLE";
        case CellError::Overflow: return "#NUM";
        case CellError::Label: return "#VALUE";
        case CellError::Unread: return "#FORMULA";
        case CellError::Reference: return "#REF";
    }
    return "#NUM";
}

Value Evaluate(const Formula& f, const CellSource& cells) {
    if (f.Unread()) return Value::Failed(CellError::Unread);
    try {
        return tabrix::Evaluation(f, cells).ValueOf(f.Root());
    } catch (const tabrix::Fault& fault) {
        return Value::Failed(fault.error);
    } catch (const Failure& failure) {
        return Value::Failed(failure.code == kDivisionByZero ? CellError::DivisionByZero : CellError::Overflow);
    }
}

Value Evaluate(const Formula& f, const std::function<Value(Address)>& cell) {
    return Evaluate(f, CellSource{cell, nullptr});
}
