// Formulas: reading them into a tree and working out their values.
#include "tabrix/formula.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdlib>
#include <string>

#include "console/checked.h"

namespace {

// ---- letters ----------------------------------------------------------------

const std::array<char, 256>& LatinKeys() {
    static const std::array<char, 256> keys = [] {
        std::array<char, 256> k{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            k[size_t(c)] = char(c);
            k[size_t(c + 32)] = char(c);
        }
        // The Greek keyboard: each letter on the key of its Latin letter.
        const Text greek = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψω"_t;
        const Text latin = "ABGDEZHUIKLMNJOPRSTYFXCVABGDEZHUIKLMNJOPRSWTYFXCV";
        for (size_t i = 0; i < greek.size(); ++i) k[uint8_t(greek[i])] = latin[i];
        return k;
    }();
    return keys;
}

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- reading a formula ----------------------------------------------------------

struct Token {
    enum Kind { End, Number, Reference, Name, Operator, Open, Close, Colon, Separator } kind = End;
    Text text;      // as written, for messages
    size_t at = 0;  // where it starts, from 1
    float number = 0;
    Address address;
};

struct SyntaxError {
    Text message;
};

[[noreturn]] void Refuse(const Text& why) { throw SyntaxError{"Bad formula: " + why}; }

[[noreturn]] void RefuseAt(const Text& what, size_t at) {
    Refuse(what + " not expected (character " + std::to_string(at) + ")");
}

// Splits an upper-case formula into its tokens.
class Lexer {
public:
    explicit Lexer(const Text& text) : text_(text) {}

    size_t Position() const { return pos_; }
    void Rewind(size_t pos) { pos_ = pos; }

    Token Next() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        if (pos_ >= text_.size()) return {};
        const char c = text_[pos_];
        if (c == '.' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '.') return Take(Token::Colon, 2);
        if (IsDigit(c) || c == '.') return NumberToken();
        if (IsLetter(c)) return WordToken();
        switch (c) {
            case '+': case '-': case '*': case '/': return Take(Token::Operator, 1);
            case '(': return Take(Token::Open, 1);
            case ')': return Take(Token::Close, 1);
            case ':': return Take(Token::Colon, 1);
            case ',': case ';': return Take(Token::Separator, 1);
            default: RefuseAt(Text(1, c), pos_ + 1);
        }
    }

private:
    Token Take(Token::Kind kind, size_t length) {
        Token t;
        t.kind = kind;
        t.text = text_.substr(pos_, length);
        t.at = pos_ + 1;
        pos_ += length;
        return t;
    }

    size_t SkipDigits(size_t i) const {
        while (i < text_.size() && IsDigit(text_[i])) ++i;
        return i;
    }

    // Digits with at most one point, then an exponent "E" with an optional sign.
    Token NumberToken() {
        size_t end = SkipDigits(pos_);
        if (end < text_.size() && text_[end] == '.') end = SkipDigits(end + 1);
        if (end == pos_ + 1 && text_[pos_] == '.') RefuseAt(".", pos_ + 1);
        if (end < text_.size() && text_[end] == 'E') {
            size_t digits = end + 1;
            if (digits < text_.size() && (text_[digits] == '+' || text_[digits] == '-')) ++digits;
            if (digits < text_.size() && IsDigit(text_[digits])) end = SkipDigits(digits);
        }
        Token t = Take(Token::Number, end - pos_);
        const double x = std::strtod(t.text.c_str(), nullptr);
        if (!(x <= FLT_MAX)) Refuse(t.text + " is too large");
        t.number = float(x);
        return t;
    }

    // Letters, then digits: a cell such as B12, or a function name.
    Token WordToken() {
        size_t letters = pos_;
        while (letters < text_.size() && IsLetter(text_[letters])) ++letters;
        const size_t end = SkipDigits(letters);
        if (end == letters) return Take(Token::Name, end - pos_);
        Token t = Take(Token::Reference, end - pos_);
        const auto address = ParseAddress(t.text);
        if (!address) Refuse(t.text + " is not a cell of the sheet (A1 to Z99)");
        t.address = *address;
        return t;
    }

    const Text& text_;
    size_t pos_ = 0;
};

// Recursive descent over the tokens: expression, term, factor, primary.
class FormulaReader {
public:
    explicit FormulaReader(const Text& text) : lexer_(text) { Advance(); }

    Formula Read() {
        if (token_.kind == Token::End) Refuse("it is empty");
        formula_.root = Expression();
        if (token_.kind != Token::End) Unexpected();
        return std::move(formula_);
    }

private:
    void Advance() { token_ = lexer_.Next(); }

    [[noreturn]] void Unexpected() const {
        if (token_.kind == Token::End) Refuse("it ends too soon");
        RefuseAt(token_.text, token_.at);
    }

    bool AtOperator(char a, char b) const {
        return token_.kind == Token::Operator && (token_.text[0] == a || token_.text[0] == b);
    }

    int Add(Node node) {
        formula_.nodes.push_back(std::move(node));
        return int(formula_.nodes.size() - 1);
    }

    int Binary(Node::Kind kind, int left, int right) { return Add(Node{kind, 0, {}, {}, {left, right}}); }

    // Operands of one level joined by its two operators, from the left.
    int Chain(int (FormulaReader::*operand)(), char first, Node::Kind firstKind, char second,
              Node::Kind secondKind) {
        int left = (this->*operand)();
        while (AtOperator(first, second)) {
            const Node::Kind kind = token_.text[0] == first ? firstKind : secondKind;
            Advance();
            left = Binary(kind, left, (this->*operand)());
        }
        return left;
    }

    int Expression() { return Chain(&FormulaReader::Term, '+', Node::Add, '-', Node::Subtract); }
    int Term() { return Chain(&FormulaReader::Factor, '*', Node::Multiply, '/', Node::Divide); }

    int Factor() {
        if (AtOperator('+', '+')) {
            Advance();
            return Factor();
        }
        if (AtOperator('-', '-')) {
            Advance();
            const int operand = Factor();
            return Add(Node{Node::Negate, 0, {}, {}, {operand}});
        }
        return Primary();
    }

    int Primary() {
        const Token t = token_;
        switch (t.kind) {
            case Token::Number:
                Advance();
                return Add(Node{Node::Number, t.number, {}, {}, {}});
            case Token::Reference:
                Advance();
                if (token_.kind == Token::Colon) Refuse("a range such as A1:A9 needs SUM or MEAN");
                return Add(Node{Node::Reference, 0, t.address, t.address, {}});
            case Token::Name:
                return Function();
            case Token::Open: {
                Advance();
                const int inner = Expression();
                Close();
                return inner;
            }
            default:
                Unexpected();
        }
    }

    void Close() {
        if (token_.kind != Token::Close) {
            if (token_.kind == Token::End) Refuse("a closing ) is missing");
            Unexpected();
        }
        Advance();
    }

    // SUM or MEAN (also AVG) of a list of ranges and expressions.
    int Function() {
        const Text name = token_.text;
        Node node{Node::Sum, 0, {}, {}, {}};
        if (name == "MEAN" || name == "AVG") node.kind = Node::Mean;
        else if (name != "SUM") Refuse("unknown name " + name + " (the functions are SUM and MEAN)");
        Advance();
        if (token_.kind != Token::Open) Refuse(name + " needs a range in parentheses, as " + name + "(A1:A9)");
        Advance();
        node.operands.push_back(Argument());
        while (token_.kind == Token::Separator) {
            Advance();
            node.operands.push_back(Argument());
        }
        Close();
        return Add(std::move(node));
    }

    int Argument() {
        if (token_.kind != Token::Reference) return Expression();
        const size_t mark = lexer_.Position();
        const Token first = token_;
        Advance();
        if (token_.kind != Token::Colon) {
            lexer_.Rewind(mark);  // a cell that starts an expression: read it again
            token_ = first;
            return Expression();
        }
        Advance();
        if (token_.kind != Token::Reference) Unexpected();
        const Address a = first.address, b = token_.address;
        Advance();
        return Add(Node{Node::Range, 0, {std::min(a.col, b.col), std::min(a.row, b.row)},
                        {std::max(a.col, b.col), std::max(a.row, b.row)}, {}});
    }

    Lexer lexer_;
    Token token_;
    Formula formula_;
};

// ---- working out a value ----------------------------------------------------------

struct Fault {
    CellError error;
};

class Evaluation {
public:
    Evaluation(const Formula& f, const std::function<Value(Address)>& cell) : f_(f), cell_(cell) {}

    Single Of(const Node& n) const {
        switch (n.kind) {
            case Node::Number: return n.number;
            case Node::Reference: return CellNumber(n.from);
            case Node::Negate: return -Of(Operand(n, 0));
            case Node::Add: case Node::Subtract: case Node::Multiply: case Node::Divide: return Arithmetic(n);
            case Node::Sum: case Node::Mean: return Aggregate(n);
            case Node::Range: break;  // only inside SUM and MEAN
        }
        return 0;
    }

private:
    const Node& Operand(const Node& n, size_t i) const { return f_.nodes[size_t(n.operands[i])]; }

    Single CellNumber(Address a) const {
        const Value v = cell_(a);
        if (v.kind == Value::Label) throw Fault{CellError::Label};
        if (v.kind == Value::Error) throw Fault{v.error};
        return v.number;
    }

    Single Arithmetic(const Node& n) const {
        const Single a = Of(Operand(n, 0));
        const Single b = Of(Operand(n, 1));
        switch (n.kind) {
            case Node::Add: return a + b;
            case Node::Subtract: return a - b;
            case Node::Multiply: return a * b;
            default: return a / b;
        }
    }

    // The total over the operands; a range adds its numbers row by row.
    Single Aggregate(const Node& n) const {
        Single total = 0;
        int count = 0;
        for (size_t i = 0; i < n.operands.size(); ++i) {
            const Node& item = Operand(n, i);
            if (item.kind != Node::Range) {
                total += Of(item);
                ++count;
                continue;
            }
            for (int row = item.from.row; row <= item.to.row; ++row)
                for (int col = item.from.col; col <= item.to.col; ++col) {
                    const Value v = cell_({col, row});
                    if (v.kind == Value::Error) throw Fault{v.error};
                    if (v.kind != Value::Number) continue;
                    total += v.number;
                    ++count;
                }
        }
        if (n.kind == Node::Sum) return total;
        return total / Single(float(count));
    }

    const Formula& f_;
    const std::function<Value(Address)>& cell_;
};

}  // namespace

Text AddressText(Address a) { return Text(1, char('A' + a.col)) + std::to_string(a.row + 1); }

std::optional<Address> ParseAddress(const Text& text) {
    const Text t = LatinUpper(text);
    if (t.size() < 2 || t.size() > 3 || !IsLetter(t[0])) return std::nullopt;
    if (!std::all_of(t.begin() + 1, t.end(), IsDigit)) return std::nullopt;
    const int row = std::stoi(t.substr(1));
    if (row < 1 || row > kSheetRows) return std::nullopt;
    return Address{t[0] - 'A', row - 1};
}

char LatinKey(char c) { return LatinKeys()[uint8_t(c)]; }

Text LatinUpper(const Text& text) {
    Text out;
    for (char c : text) out += LatinKey(c) ? LatinKey(c) : c;
    return out;
}

Text ErrorText(CellError e) {
    switch (e) {
        case CellError::DivisionByZero: return "#DIV/0";
        case CellError::Cycle: return "#CYCLE";
        case CellError::Overflow: return "#NUM";
        case CellError::Label: return "#VALUE";
    }
    return "#NUM";
}

Parsed ParseFormula(const Text& text) {
    if (text.size() > kMaxEntry) return {std::nullopt, "Bad formula: longer than 240 characters"};
    try {
        const Text upper = LatinUpper(text);
        return {FormulaReader(upper).Read(), Text()};
    } catch (const SyntaxError& e) {
        return {std::nullopt, e.message};
    }
}

bool RefersTo(const Formula& f, Address a) {
    return std::any_of(f.nodes.begin(), f.nodes.end(), [a](const Node& n) {
        return (n.kind == Node::Reference || n.kind == Node::Range) && n.from.col <= a.col &&
               a.col <= n.to.col && n.from.row <= a.row && a.row <= n.to.row;
    });
}

std::vector<Address> References(const Formula& f) {
    std::vector<int> cells;
    for (const Node& n : f.nodes) {
        if (n.kind != Node::Reference && n.kind != Node::Range) continue;
        for (int row = n.from.row; row <= n.to.row; ++row)
            for (int col = n.from.col; col <= n.to.col; ++col) cells.push_back(Address{col, row}.Index());
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::vector<Address> out;
    for (int i : cells) out.push_back(Address::OfIndex(i));
    return out;
}

Value Evaluate(const Formula& f, const std::function<Value(Address)>& cell) {
    try {
        return Value::Of(Evaluation(f, cell).Of(f.Root()).value());
    } catch (const Fault& fault) {
        return Value::Failed(fault.error);
    } catch (const Failure& failure) {
        return Value::Failed(failure.code == kDivisionByZero ? CellError::DivisionByZero : CellError::Overflow);
    }
}
