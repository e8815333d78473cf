// Formulas: reading them into a tree and working out their values.
#include "tabrix/formula.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/checked.h"

namespace {

// ---- letters ----------------------------------------------------------------

const std::array<char, 256>& LatinKeys() {
    // Filled on the first call and reused after that. A zero entry means that the character stands
    // for no Latin letter, and LatinUpper relies on that to leave digits, signs and spaces as they
    // are.
    static const std::array<char, 256> keys = [] {
        std::array<char, 256> k{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            k[size_t(c)] = char(c);
            k[size_t(c + 32)] = char(c);
        }
        // The Greek keyboard: each letter on the key of its Latin letter.
        const Text greek = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψω"_t;
        // Must stay letter for letter in step with the Greek string above, since the loop pairs
        // them by index. The final sigma ς has a key of its own, W, while σ goes to S.
        const Text latin = "ABGDEZHUIKLMNJOPRSTYFXCVABGDEZHUIKLMNJOPRSWTYFXCV";
        for (size_t i = 0; i < greek.size(); ++i) k[uint8_t(greek[i])] = latin[i];
        return k;
    }();
    return keys;
}

// Capitals only, so a formula has to pass through LatinUpper before its letters are recognised
// here.
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- reading a formula ----------------------------------------------------------

struct Token {
    // A default token is an End token, which is how Next reports that the text has run out; asking
    // again gives End again.
    enum Kind { End, Number, Reference, Name, Operator, Compare, Open, Close, Colon, Separator } kind = End;
    Text text;      // as written, for messages
    size_t at = 0;  // where it starts, from 1
    double number = 0;
    // Filled only for a Reference, as number is only for a Number; other kinds keep the defaults.
    Address address;
    bool absoluteColumn = false, absoluteRow = false;  // "$" before the letter, the digits
};

// Thrown from any depth of the lexer or the reader and turned into the returned message by
// ParseFormula.
struct SyntaxError {
    Text message;
};

[[noreturn]] void Refuse(const Text& why) { throw SyntaxError{"Λάθος τύπος: "_t + why}; }

// The position counts from 1, as Token::at does, so the first character of the formula is number
// 1.
[[noreturn]] void RefuseAt(const Text& what, size_t at) {
    Refuse("το "_t + what + " δεν ταιριάζει εδώ (χαρακτήρας "_t + std::to_string(at) + ")");
}

// Splits an upper-case formula into its tokens.
class Lexer {
public:
    // Keeps a reference and no copy: the text must outlive the lexer.
    explicit Lexer(const Text& text) : text_(text) {}

    size_t Position() const { return pos_; }
    // Takes a value that Position gave earlier; Argument uses the pair to read one token ahead and
    // go back.
    void Rewind(size_t pos) { pos_ = pos; }

    Token Next() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        if (pos_ >= text_.size()) return {};
        const char c = text_[pos_];
        const char after = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        // Tested before numbers, because a number may also begin with a point. In A1..A9 the word
        // stops at the first point, and both points then make one Colon, the same as in A1:A9.
        if (c == '.' && after == '.') return Take(Token::Colon, 2);
        if (IsDigit(c) || c == '.') return NumberToken();
        if (IsLetter(c) || c == '$') return WordToken();
        switch (c) {
            case '+': case '-': case '*': case '/': return Take(Token::Operator, 1);
            case '=': return Take(Token::Compare, 1);
            // The two-character signs are tried first; otherwise <= would come out as < followed
            // by a stray =.
            case '<': return Take(Token::Compare, after == '=' || after == '>' ? 2 : 1);
            case '>': return Take(Token::Compare, after == '=' ? 2 : 1);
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
        // Set before pos_ moves on, so that at - 1 is the token's index in the text; WordToken and
        // MovedFormula count on this.
        t.at = pos_ + 1;
        pos_ += length;
        return t;
    }

    size_t SkipDigits(size_t i) const {
        while (i < text_.size() && IsDigit(text_[i])) ++i;
        return i;
    }

    size_t SkipLetters(size_t i) const {
        while (i < text_.size() && IsLetter(text_[i])) ++i;
        return i;
    }

    size_t SkipDollar(size_t i) const { return i < text_.size() && text_[i] == '$' ? i + 1 : i; }

    // Digits with at most one point, then an exponent "E" with an optional sign.
    Token NumberToken() {
        size_t end = SkipDigits(pos_);
        if (end < text_.size() && text_[end] == '.') end = SkipDigits(end + 1);
        // One character long and that character a point means there was no digit on either side.
        // "5." and ".5" both pass.
        if (end == pos_ + 1 && text_[pos_] == '.') RefuseAt(".", pos_ + 1);
        if (end < text_.size() && text_[end] == 'E') {
            size_t digits = end + 1;
            if (digits < text_.size() && (text_[digits] == '+' || text_[digits] == '-')) ++digits;
            // The exponent is taken only when a digit follows. 2E3 is one number, 2000, while 2E
            // ends the number at 2 and leaves the E to be read as a name.
            if (digits < text_.size() && IsDigit(text_[digits])) end = SkipDigits(digits);
        }
        Token t = Take(Token::Number, end - pos_);
        const double x = std::strtod(t.text.c_str(), nullptr);
        // strtod gives infinity for something like 1E999, which fails this test; written as a
        // negation it would refuse a NaN too.
        if (!(x <= DBL_MAX)) Refuse("το "_t + t.text + " είναι πολύ μεγάλο"_t);
        t.number = x;
        return t;
    }

    // Letters, then digits: a cell such as B12 (with "$" before the letter
    // or the digits to keep them when copied), or a function name.
    Token WordToken() {
        // Four marks split the word. For $A$1 at the start of the text, letters = 1, lettersEnd =
        // 2, digits = 3 and end = 4; each "$" shows up as a gap of one between neighbouring marks.
        const size_t letters = SkipDollar(pos_);
        const size_t lettersEnd = SkipLetters(letters);
        const size_t digits = SkipDollar(lettersEnd);
        const size_t end = SkipDigits(digits);
        // Letters alone, with no "$" and no digit, are a name. Everything else must be a cell, so
        // SUM1 is refused as an address and not looked up as a function.
        if (letters == pos_ && digits == lettersEnd && end == lettersEnd) return Take(Token::Name, end - pos_);
        Token t = Take(Token::Reference, end - pos_);
        const Text plain = text_.substr(letters, lettersEnd - letters) + text_.substr(digits, end - digits);
        const auto address = ParseAddress(plain);
        if (!address) Refuse("το "_t + t.text + " δεν είναι κελί του φύλλου (A1 έως Z99)"_t);
        t.address = *address;
        // Take has already moved pos_, so the start of the word is recovered from t.at.
        t.absoluteColumn = letters > t.at - 1;
        t.absoluteRow = digits > lettersEnd;
        return t;
    }

    const Text& text_;
    size_t pos_ = 0;
};

// A function: its name, its node, how many arguments it takes, and whether
// they may be ranges.
struct Function {
    const char* name;
    Node::Kind kind;
    // Both bounds are inclusive; Call checks them once all the arguments have been read.
    size_t fewest, most;
    bool ranges;
};

// In effect no limit: arguments need separators between them, and an entry of at most 240
// characters cannot hold this many.
constexpr size_t kAny = 255;
constexpr Function kFunctions[] = {
    {"SUM", Node::Sum, 1, kAny, true},       {"MEAN", Node::Mean, 1, kAny, true},
    {"AVG", Node::Mean, 1, kAny, true},      {"AVERAGE", Node::Mean, 1, kAny, true},
    {"MIN", Node::Min, 1, kAny, true},       {"MAX", Node::Max, 1, kAny, true},
    {"COUNT", Node::Count, 1, kAny, true},   {"STDEV", Node::Stdev, 1, kAny, true},
    {"VAR", Node::Var, 1, kAny, true},       {"MEDIAN", Node::Median, 1, kAny, true},
    {"ABS", Node::Abs, 1, 1, false},         {"SQRT", Node::Sqrt, 1, 1, false},
    {"ROUND", Node::Round, 1, 2, false},     {"INT", Node::Int, 1, 1, false},
    {"IF", Node::If, 2, 3, false},
};

const Function* FunctionNamed(const Text& name) {
    for (const Function& f : kFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

Text ArgumentCount(const Function& f) {
    // The text is fixed at one argument, which holds while every entry of kFunctions with equal
    // bounds takes exactly one. A function of exactly two would need its own wording.
    if (f.fewest == f.most) return "1 όρισμα"_t;
    return std::to_string(f.fewest) + " έως "_t + std::to_string(f.most) + " ορίσματα"_t;
}

// Recursive descent over the tokens: comparison, expression, term, factor, primary.
class FormulaReader {
public:
    // Reads the first token at once, so that token_ is always the next one not yet used. This can
    // already throw SyntaxError, so the construction belongs inside the try of ParseFormula.
    explicit FormulaReader(const Text& text) : lexer_(text) { Advance(); }

    Formula Read() {
        if (token_.kind == Token::End) Refuse("είναι κενός"_t);
        formula_.root = Comparison();
        // Whatever is left after a whole comparison is an error, such as the second sign in
        // A1<B1<C1 or a closing parenthesis too many.
        if (token_.kind != Token::End) Unexpected();
        // The tree is moved out, so a reader serves for one formula only.
        return std::move(formula_);
    }

private:
    void Advance() { token_ = lexer_.Next(); }

    [[noreturn]] void Unexpected() const {
        if (token_.kind == Token::End) Refuse("τελειώνει απότομα"_t);
        RefuseAt(token_.text, token_.at);
    }

    bool AtOperator(char a, char b) const {
        // Only the first character is compared, which is enough because Operator tokens are one
        // character long.
        return token_.kind == Token::Operator && (token_.text[0] == a || token_.text[0] == b);
    }

    // Nodes refer to each other by index, since pointers would break when the vector grows.
    // Operands are added before the node that uses them.
    int Add(Node node) {
        formula_.nodes.push_back(std::move(node));
        return int(formula_.nodes.size() - 1);
    }

    int Binary(Node::Kind kind, int left, int right) { return Add(Node{kind, 0, {}, {}, {left, right}}); }

    // Two expressions and at most one comparison between them.
    int Comparison() {
        const int left = Expression();
        if (token_.kind != Token::Compare) return left;
        static const std::pair<const char*, Node::Kind> kinds[] = {
            {"=", Node::Equal}, {"<>", Node::NotEqual}, {"<", Node::Less},
            {">", Node::Greater}, {"<=", Node::LessEqual}, {">=", Node::GreaterEqual},
        };
        Node::Kind kind = Node::Equal;
        for (const auto& [text, k] : kinds)
            if (token_.text == text) kind = k;
        Advance();
        return Binary(kind, left, Expression());
    }

    // Operands of one level joined by its two operators, from the left.
    int Chain(int (FormulaReader::*operand)(), char first, Node::Kind firstKind, char second,
              Node::Kind secondKind) {
        int left = (this->*operand)();
        while (AtOperator(first, second)) {
            // The kind has to be settled before Advance replaces the operator in token_.
            const Node::Kind kind = token_.text[0] == first ? firstKind : secondKind;
            Advance();
            // The result so far becomes the left operand, so 10-4-3 is read as (10-4)-3 = 3.
            left = Binary(kind, left, (this->*operand)());
        }
        return left;
    }

    int Expression() { return Chain(&FormulaReader::Term, '+', Node::Add, '-', Node::Subtract); }
    // Term asks for Factors and Expression asks for Terms, which is what makes * and / bind
    // tighter than + and -: 2+3*4 gives 14.
    int Term() { return Chain(&FormulaReader::Factor, '*', Node::Multiply, '/', Node::Divide); }

    int Factor() {
        // The same sign is passed twice to test for just one. A leading plus leaves no node
        // behind.
        if (AtOperator('+', '+')) {
            Advance();
            return Factor();
        }
        if (AtOperator('-', '-')) {
            Advance();
            // Calls itself, so signs may be repeated and may follow an operator: 2*-3 is -6 and
            // --3 is 3.
            const int operand = Factor();
            return Add(Node{Node::Negate, 0, {}, {}, {operand}});
        }
        return Primary();
    }

    int Primary() {
        // A copy, because Advance overwrites token_ while the value is still needed.
        const Token t = token_;
        switch (t.kind) {
            case Token::Number:
                Advance();
                return Add(Node{Node::Number, t.number, {}, {}, {}});
            case Token::Reference:
                Advance();
                // A colon can follow a cell only directly inside a function's argument, where
                // Argument deals with it before coming here.
                if (token_.kind == Token::Colon) Refuse("μια περιοχή όπως A1:A9 μπαίνει σε συνάρτηση, π.χ. SUM(A1:A9)"_t);
                // A single cell is stored as a range from itself to itself, so RefersTo,
                // References and Numbers need no separate case for it.
                return Add(Node{Node::Reference, 0, t.address, t.address, {}});
            case Token::Name:
                return Call();
            case Token::Open: {
                Advance();
                // Starts again from the lowest level, so parentheses may hold a comparison:
                // (A1>0)*5 gives 5 or 0.
                const int inner = Comparison();
                Close();
                return inner;
            }
            default:
                Unexpected();
        }
    }

    void Close() {
        if (token_.kind != Token::Close) {
            if (token_.kind == Token::End) Refuse("λείπει μια )"_t);
            Unexpected();
        }
        Advance();
    }

    // A function of its arguments in parentheses, separated by "," or ";".
    int Call() {
        const Text name = token_.text;
        const Function* f = FunctionNamed(name);
        if (!f) Refuse("άγνωστο όνομα "_t + name + " (οι συναρτήσεις είναι στη βοήθεια, H)"_t);
        Advance();
        if (token_.kind != Token::Open) Refuse("η "_t + name + " θέλει ορίσματα σε παρενθέσεις, π.χ. "_t + name + "(A1:A9)");
        Advance();
        // Kept aside until its arguments are read, as each of them adds nodes of its own to the
        // formula.
        Node node{f->kind, 0, {}, {}, {}};
        // The first argument is read without a test for ")", so SUM() is refused at the closing
        // parenthesis.
        node.operands.push_back(Argument(*f));
        while (token_.kind == Token::Separator) {
            Advance();
            node.operands.push_back(Argument(*f));
        }
        // Comes before Close, so that a wrong count is reported ahead of a missing parenthesis.
        if (node.operands.size() < f->fewest || node.operands.size() > f->most)
            Refuse("η "_t + name + " δέχεται "_t + ArgumentCount(*f));
        Close();
        return Add(std::move(node));
    }

    int Argument(const Function& f) {
        if (token_.kind != Token::Reference) return Comparison();
        // token_ is already read, so this is the place just after the cell. In SUM(A1+1) the "+"
        // is fetched, found not to be a colon, and the lexer goes back here with A1 as the current
        // token again.
        const size_t mark = lexer_.Position();
        const Token first = token_;
        Advance();
        if (token_.kind != Token::Colon) {
            lexer_.Rewind(mark);  // a cell that starts an expression: read it again
            token_ = first;
            return Comparison();
        }
        if (!f.ranges) Refuse("η "_t + f.name + " δεν δέχεται περιοχή"_t);
        Advance();
        if (token_.kind != Token::Reference) Unexpected();
        const Address a = first.address, b = token_.address;
        Advance();
        // The corners are put in order, so B3:A1 and A1:B3 give the same node. The loops over
        // ranges depend on from not exceeding to.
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

// A result that must be finite.
Double Finite(double x) { return Double::Fit(x); }

// x rounded to `digits` decimal places (negative: to tens, hundreds...),
// halves away from zero, on the shortest decimal that reads back as x, so
// that 1.005 rounds to 1.01 as written.
Double RoundDecimal(double x, int digits) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // for example 1.005e+00, and 64 characters are ample for that.
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
    const std::string text(buf, end);
    const size_t e = text.find('e');
    // Drops the point: 1.005 gives the digits 1005. With a single digit, as in 5e+00, there is no
    // point and the 'e' stands at index 1.
    std::string mantissa = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : std::string());
    const int point = std::atoi(text.c_str() + e + 1) + 1;  // |x| = 0.mantissa x 10^point
    // The number of leading digits to keep: for 1.005 to 2 places, point is 1 and keep is 3. The
    // clamp prevents overflow of the sum, and 400 exceeds any decimal exponent of a double.
    const int keep = point + std::clamp(digits, -400, 400);
    if (keep >= int(mantissa.size())) return x;
    // The first digit lies beyond the place after the rounding one, so the result is zero: 0.004
    // to 1 place has keep = -1. With keep = 0 the first digit still decides, and 0.06 becomes 0.1.
    if (keep < 0) return std::copysign(0.0, x);
    const bool up = mantissa[size_t(keep)] >= '5';
    mantissa.resize(size_t(keep));
    if (up) {
        // Carries through the nines. 9.99 to 1 place keeps 99, which turns to 00 and then gets a
        // leading 1: 100e-1 = 10.
        int i = keep - 1;
        while (i >= 0 && mantissa[size_t(i)] == '9') mantissa[size_t(i--)] = '0';
        if (i >= 0) ++mantissa[size_t(i)];
        else mantissa.insert(mantissa.begin(), '1');
    }
    if (mantissa.empty()) return std::copysign(0.0, x);
    // The kept digits as a whole number, times 10^(point - keep).
    const std::string rounded = mantissa + "e" + std::to_string(point - keep);
    const double value = std::strtod(rounded.c_str(), nullptr);
    // Rounding up can leave the range of a double: 1.79E308 to -308 places would be 2E308.
    return Finite(std::copysign(value, x));
}

// The statistics of a list of numbers, worked out in double.
double Total(const std::vector<double>& xs) {
    double total = 0;
    for (double x : xs) total += x;
    return total;
}

double Mean(const std::vector<double>& xs) {
    // An average of nothing is reported as a division by zero, whereas the sum, count, minimum and
    // maximum of nothing are 0.
    if (xs.empty()) throw Fault{CellError::DivisionByZero};
    return Total(xs) / double(xs.size());
}

// The sample variance (divided by n - 1), from the deviations about the mean.
double Variance(const std::vector<double>& xs) {
    // A single number has no n - 1 to divide by. For 2, 4, 6 the mean is 4, the squares add up to
    // 8 and the variance is 8 / 2 = 4.
    if (xs.size() < 2) throw Fault{CellError::DivisionByZero};
    const double mean = Mean(xs);
    double squares = 0;
    for (double x : xs) squares += (x - mean) * (x - mean);
    return squares / double(xs.size() - 1);
}

// Takes its own copy of the list, because it has to sort it.
double Median(std::vector<double> xs) {
    if (xs.empty()) throw Fault{CellError::Overflow};
    std::sort(xs.begin(), xs.end());
    const size_t half = xs.size() / 2;
    // An even count averages the two middle values: 1, 3, 4, 10 gives (3 + 4) / 2 = 3.5.
    return xs.size() % 2 ? xs[half] : (xs[half - 1] + xs[half]) / 2;
}

double Statistic(Node::Kind kind, const std::vector<double>& xs) {
    switch (kind) {
        case Node::Sum: return Total(xs);
        case Node::Mean: return Mean(xs);
        case Node::Min: return xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end());
        case Node::Max: return xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end());
        case Node::Count: return double(xs.size());
        case Node::Var: return Variance(xs);
        case Node::Stdev: return std::sqrt(Variance(xs));
        // Median is the one kind left, since Of sends only the eight statistics here.
        default: return Median(xs);
    }
}

class Evaluation {
public:
    Evaluation(const Formula& f, const std::function<Value(Address)>& cell) : f_(f), cell_(cell) {}

    // Walks the tree from the given node down. Errors leave it as exceptions, which Evaluate turns
    // into an error value, so no step has to test its operands.
    Double Of(const Node& n) const {
        switch (n.kind) {
            case Node::Number: return n.number;
            case Node::Reference: return CellNumber(n.from);
            case Node::Negate: return -Of(Operand(n, 0));
            case Node::Add: case Node::Subtract: case Node::Multiply: case Node::Divide: return Arithmetic(n);
            case Node::Equal: case Node::NotEqual: case Node::Less: case Node::Greater:
            case Node::LessEqual: case Node::GreaterEqual: return Compared(n) ? 1.0f : 0.0f;
            case Node::Sum: case Node::Mean: case Node::Min: case Node::Max: case Node::Count:
            // The lists are added up in plain double, so the result passes through Finite here,
            // once, for all the statistics.
            case Node::Stdev: case Node::Var: case Node::Median: return Finite(Statistic(n.kind, Numbers(n)));
            case Node::Abs: return Abs(Of(Operand(n, 0)));
            case Node::Sqrt: return Sqrt(Of(Operand(n, 0)));
            // Goes down and not towards zero: INT(-2.5) is -3.
            case Node::Int: return std::floor(Of(Operand(n, 0)).value());
            case Node::Round: return RoundDecimal(Of(Operand(n, 0)), n.operands.size() > 1 ? Places(n) : 0);
            case Node::If: return Choice(n);
            case Node::Range: break;  // only inside the functions of ranges
        }
        return 0;
    }

private:
    const Node& Operand(const Node& n, size_t i) const { return f_.nodes[size_t(n.operands[i])]; }

    Double CellNumber(Address a) const {
        const Value v = cell_(a);
        // A label is an error in arithmetic, although the statistics pass over it. An error in the
        // cell itself is handed on unchanged.
        if (v.kind == Value::Label) throw Fault{CellError::Label};
        if (v.kind == Value::Error) throw Fault{v.error};
        return v.number;
    }

    Double Arithmetic(const Node& n) const {
        // The left operand is worked out first, so when both sides fail the left one's error is
        // shown.
        const Double a = Of(Operand(n, 0));
        const Double b = Of(Operand(n, 1));
        switch (n.kind) {
            case Node::Add: return a + b;
            case Node::Subtract: return a - b;
            case Node::Multiply: return a * b;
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
        // Clamped before the conversion, because turning a double outside the range of int into an
        // int is undefined. A second argument of 2.9 counts as 2.
        return int(std::clamp(std::trunc(places), -400.0, 400.0));
    }

    Double Choice(const Node& n) const {
        // Only the chosen branch is worked out, so IF(B1<>0,A1/B1,0) does not fail when B1 is 0.
        // Without a third argument a false condition gives 0.
        if (Of(Operand(n, 0)) != 0) return Of(Operand(n, 1));
        return n.operands.size() > 2 ? Of(Operand(n, 2)) : Double(0);
    }

    // The numbers of the arguments: a range or a single cell gives those of
    // its cells row by row, leaving empty cells and labels out.
    std::vector<double> Numbers(const Node& n) const {
        std::vector<double> xs;
        for (size_t i = 0; i < n.operands.size(); ++i) {
            const Node& item = Operand(n, i);
            // Any other expression must yield a number. SUM(A1) leaves out a label in A1, but
            // SUM(A1+0) fails on it.
            if (item.kind != Node::Range && item.kind != Node::Reference) {
                xs.push_back(Of(item));
                continue;
            }
            for (int row = item.from.row; row <= item.to.row; ++row)
                for (int col = item.from.col; col <= item.to.col; ++col) {
                    const Value v = cell_({col, row});
                    // Errors are not left out as labels are: the first one met, row by row,
                    // becomes the result, even for COUNT.
                    if (v.kind == Value::Error) throw Fault{v.error};
                    if (v.kind == Value::Number) xs.push_back(v.number);
                }
        }
        return xs;
    }

    const Formula& f_;
    const std::function<Value(Address)>& cell_;
};

}  // namespace

// Columns and rows count from 0 inside and rows from 1 in writing: column 1, row 11 is B12.
Text AddressText(Address a) { return Text(1, char('A' + a.col)) + std::to_string(a.row + 1); }

std::optional<Address> ParseAddress(const Text& text) {
    const Text t = LatinUpper(text);
    // One letter and one or two digits. The limit on length also keeps the number small enough for
    // stoi.
    if (t.size() < 2 || t.size() > 3 || !IsLetter(t[0])) return std::nullopt;
    if (!std::all_of(t.begin() + 1, t.end(), IsDigit)) return std::nullopt;
    const int row = std::stoi(t.substr(1));
    // Row 0 passes the tests on the characters, so A0 is refused only here.
    if (row < 1 || row > kSheetRows) return std::nullopt;
    return Address{t[0] - 'A', row - 1};
}

// The cast matters where char is signed: Greek letters would otherwise give a negative index.
char LatinKey(char c) { return LatinKeys()[uint8_t(c)]; }

Text LatinUpper(const Text& text) {
    Text out;
    // Puts out one character for each one read, so positions in the messages also fit the text as
    // typed.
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
    // The limit on length also bounds how deeply parentheses and signs can nest, and with that the
    // recursion of the reader and of Evaluation.
    if (text.size() > kMaxEntry) return {std::nullopt, "Λάθος τύπος: πάνω από 240 χαρακτήρες"_t};
    try {
        // Needs a variable of its own, because the lexer keeps a reference to it while reading.
        const Text upper = LatinUpper(text);
        return {FormulaReader(upper).Read(), Text()};
    } catch (const SyntaxError& e) {
        return {std::nullopt, e.message};
    }
}

// Rewrites only the references and copies everything between them as it stands. A1+$B2 moved by
// one column and one row becomes B2+$B3. There is no result if the text does not parse or a cell
// would fall off the sheet.
std::optional<Text> MovedFormula(const Text& text, int columns, int rows) {
    if (!ParseFormula(text).formula) return std::nullopt;
    Lexer lexer(text);  // reads it whole: it parsed
    Text out;
    // How much of the original text is already in out; the rest is added after the loop.
    size_t copied = 0;
    for (Token t = lexer.Next(); t.kind != Token::End; t = lexer.Next()) {
        if (t.kind != Token::Reference) continue;
        const Address to{t.address.col + (t.absoluteColumn ? 0 : columns), t.address.row + (t.absoluteRow ? 0 : rows)};
        if (to.col < 0 || to.col >= kSheetColumns || to.row < 0 || to.row >= kSheetRows) return std::nullopt;
        const Text address = AddressText(to);
        out += text.substr(copied, t.at - 1 - copied);
        // The letter is the first character of the address and the row is the rest, so each "$"
        // goes back in front of its own part.
        out += (t.absoluteColumn ? "$" : "") + address.substr(0, 1) + (t.absoluteRow ? "$" : "") + address.substr(1);
        // Skips the reference by its old length, including any "$"; the new one may be longer, as
        // when A9 becomes A10.
        copied = t.at - 1 + t.text.size();
    }
    return out + text.substr(copied);
}

// Tests the corners of each reference without listing its cells, and looks at all nodes, including
// a branch of IF that would not be chosen.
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
    // Sorted so that unique, which removes only neighbouring duplicates, leaves each cell once:
    // A1+SUM(A1:A2) gives A1 and A2.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::vector<Address> out;
    for (int i : cells) out.push_back(Address::OfIndex(i));
    return out;
}

// The formula and the function cell are used by reference during the call only. Problems in
// working out the value come back as an error value: a Fault keeps its own error.
Value Evaluate(const Formula& f, const std::function<Value(Address)>& cell) {
    try {
        return Value::Of(Evaluation(f, cell).Of(f.Root()).value());
    } catch (const Fault& fault) {
        return Value::Failed(fault.error);
    } catch (const Failure& failure) {
        // Every failure code other than division by zero is shown as an overflow.
        return Value::Failed(failure.code == kDivisionByZero ? CellError::DivisionByZero : CellError::Overflow);
    }
}
