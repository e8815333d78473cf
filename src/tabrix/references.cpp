// The references of formulas: the cells they name, and their texts
// rewritten for a copy or for rows and columns put in or taken out.
#include "tabrix/references.h"

#include <algorithm>

#include "tabrix/lexer.h"

using tabrix::kDeleted;
using tabrix::Lexer;
using tabrix::Token;

std::optional<int> SheetShift::Moved(int place) const {
    const int last = (columns ? kSheetColumns : kSheetRows) - 1;
    if (place < at) return place;
    if (count < 0 && place < at - count) return std::nullopt;
    const int moved = place + count;
    if (moved > last) return std::nullopt;
    return moved;
}

namespace {

// A reference's text: "$" where it had one.
Text ReferenceText(const Token& t, Address a) {
    return (t.absoluteColumn ? "$" : "") + ColumnText(a.col) + (t.absoluteRow ? "$" : "") + std::to_string(a.row + 1);
}

// The place of a reference's row or column after the shift.
int& Along(Address& a, const SheetShift& shift) { return shift.columns ? a.col : a.row; }

// A range's first and last row or column after the shift: what remains of
// it, nothing when it is taken out whole.
std::optional<std::pair<int, int>> ShiftedSpan(int first, int last, const SheetShift& shift) {
    std::optional<int> a = shift.Moved(first), b = shift.Moved(last);
    const int end = (shift.columns ? kSheetColumns : kSheetRows) - 1;
    if (shift.count < 0) {
        // an end inside the part taken out moves to what is left next to it
        if (!a && first >= shift.at) a = shift.at;
        if (!b && last >= shift.at) b = shift.at - 1;
    } else if (!b && a) {
        b = end;  // a range pushed past the sheet's end keeps what fits
    }
    if (!a || !b || *b < *a || *a > end) return std::nullopt;
    return std::make_pair(*a, *b);
}

}  // namespace

std::optional<Text> MovedFormula(const Text& text, int columns, int rows) {
    if (!ParseFormula(text).formula) return std::nullopt;
    Lexer lexer(text);  // reads it whole: it parsed
    Text out;
    size_t copied = 0;
    for (Token t = lexer.Next(); t.kind != Token::End; t = lexer.Next()) {
        if (t.kind != Token::Reference) continue;
        const Address to{t.address.col + (t.absoluteColumn ? 0 : columns), t.address.row + (t.absoluteRow ? 0 : rows)};
        if (to.col < 0 || to.col >= kSheetColumns || to.row < 0 || to.row >= kSheetRows) return std::nullopt;
        out += text.substr(copied, t.at - 1 - copied);
        out += ReferenceText(t, to);
        copied = t.at - 1 + t.text.size();
    }
    return out + text.substr(copied);
}

std::optional<Text> ShiftedFormula(const Text& text, SheetShift shift) {
    if (!ParseFormula(text).formula) return std::nullopt;
    std::vector<Token> tokens;
    Lexer lexer(text);
    for (Token t = lexer.Next(); t.kind != Token::End; t = lexer.Next()) tokens.push_back(t);
    Text out;
    size_t copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Reference) continue;
        const bool range = i + 2 < tokens.size() && tokens[i + 1].kind == Token::Colon &&
                           tokens[i + 2].kind == Token::Reference;
        const Token& first = tokens[i];
        const Token& last = range ? tokens[i + 2] : first;
        Address a = first.address, b = last.address;
        Text replaced = kDeleted;
        if (const auto span = ShiftedSpan(Along(a, shift), Along(b, shift), shift)) {
            Along(a, shift) = span->first;
            Along(b, shift) = span->second;
            replaced = range ? ReferenceText(first, a) + tokens[i + 1].text + ReferenceText(last, b) : ReferenceText(first, a);
        }
        out += text.substr(copied, first.at - 1 - copied) + replaced;
        copied = last.at - 1 + last.text.size();
        if (range) i += 2;
    }
    return out + text.substr(copied);
}

bool RefersTo(const Formula& f, Address a) {
    return std::any_of(f.nodes.begin(), f.nodes.end(), [a](const Node& n) {
        return (n.kind == Node::Reference || n.kind == Node::Range) && n.from.col <= a.col &&
               a.col <= n.to.col && n.from.row <= a.row && a.row <= n.to.row;
    });
}

std::vector<std::pair<Address, Address>> Areas(const Formula& f) {
    std::vector<std::pair<Address, Address>> areas;
    for (const Node& n : f.nodes)
        if (n.kind == Node::Reference || n.kind == Node::Range) areas.emplace_back(n.from, n.to);
    return areas;
}
