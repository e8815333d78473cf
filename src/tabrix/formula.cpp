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
    enum Kind { End, Number, Text, Reference, Deleted, Name, Operator, Compare, Open, Close, Colon, Separator } kind = End;
    ::Text text;    // as written, for messages; a Text token's text without its quotes
    size_t at = 0;  // where it starts, from 1
    double number = 0;
    Address address;
    bool absoluteColumn = false, absoluteRow = false;  // "$" before the letter, the digits
};

struct SyntaxError {
    Text message;
    bool tooDeep = false;
};

[[noreturn]] void Refuse(const Text& why) { throw SyntaxError{"Λάθος τύπος: "_t + why}; }

[[noreturn]] void RefuseAt(const Text& what, size_t at) {
    Refuse("το "_t + what + " δεν ταιριάζει εδώ (χαρακτήρας "_t + std::to_string(at) + ")");
}

// What stands for a reference to a deleted cell.
const Text kDeleted = "#REF";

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
        const char after = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (c == '.' && after == '.') return Take(Token::Colon, 2);
        if (IsDigit(c) || c == '.') return NumberToken();
        if (IsLetter(c) || c == '$') return WordToken();
        if (c == '@' && IsLetter(after)) return NameAfterAt();
        if (c == '"') return TextToken();
        if (text_.compare(pos_, kDeleted.size(), kDeleted) == 0) return Take(Token::Deleted, kDeleted.size());
        switch (c) {
            case '+': case '-': case '*': case '/': case '^': case '&': return Take(Token::Operator, 1);
            case '=': return Take(Token::Compare, 1);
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
        if (end == pos_ + 1 && text_[pos_] == '.') RefuseAt(".", pos_ + 1);
        if (end < text_.size() && text_[end] == 'E') {
            size_t digits = end + 1;
            if (digits < text_.size() && (text_[digits] == '+' || text_[digits] == '-')) ++digits;
            if (digits < text_.size() && IsDigit(text_[digits])) end = SkipDigits(digits);
        }
        Token t = Take(Token::Number, end - pos_);
        const double x = std::strtod(t.text.c_str(), nullptr);
        if (!(x <= DBL_MAX)) Refuse("το "_t + t.text + " είναι πολύ μεγάλο"_t);
        t.number = x;
        return t;
    }

    // Whether "(" follows the place, blanks between allowed.
    bool OpenFollows(size_t i) const {
        while (i < text_.size() && text_[i] == ' ') ++i;
        return i < text_.size() && text_[i] == '(';
    }

    // Letters, then digits: a cell such as B12 (with "$" before the letter
    // or the digits to keep them when copied), or a function name: letters
    // alone, or letters and digits before "(" (LOG10).
    Token WordToken() {
        const size_t letters = SkipDollar(pos_);
        const size_t lettersEnd = SkipLetters(letters);
        const size_t digits = SkipDollar(lettersEnd);
        const size_t end = SkipDigits(digits);
        const bool plainWord = letters == pos_ && digits == lettersEnd;
        if (plainWord && (end == lettersEnd || OpenFollows(end))) return Take(Token::Name, end - pos_);
        Token t = Take(Token::Reference, end - pos_);
        const Text plain = text_.substr(letters, lettersEnd - letters) + text_.substr(digits, end - digits);
        const auto address = ParseAddress(plain);
        if (!address) Refuse("το "_t + t.text + " δεν είναι κελί του φύλλου (A1 έως IV9999)"_t);
        t.address = *address;
        t.absoluteColumn = letters > t.at - 1;
        t.absoluteRow = digits > lettersEnd;
        return t;
    }

    // "@SUM" as sc writes it: the name after the "@".
    Token NameAfterAt() {
        const size_t at = pos_++;
        Token t = WordToken();
        if (t.kind != Token::Name) RefuseAt("@", at + 1);
        return t;
    }

    // A text in double quotes, a quote inside it written twice.
    Token TextToken() {
        Token t;
        t.kind = Token::Text;
        t.at = pos_ + 1;
        for (size_t i = pos_ + 1; i < text_.size(); ++i) {
            if (text_[i] != '"') {
                t.text += text_[i];
                continue;
            }
            if (i + 1 < text_.size() && text_[i + 1] == '"') {
                t.text += '"';
                ++i;
                continue;
            }
            pos_ = i + 1;
            return t;
        }
        Refuse("λείπει ένα \" στο τέλος του κειμένου"_t);
    }

    const Text& text_;
    size_t pos_ = 0;
};

// A function: its name, its node, how many arguments it takes, and what
// they may be.
struct Function {
    enum Arguments { Values, Lists, Areas } arguments;  // numbers; numbers and ranges; cells and ranges
    const char* name;
    Node::Kind kind;
    size_t fewest, most;
};

constexpr size_t kAny = 255;
constexpr Function kFunctions[] = {
    {Function::Lists, "SUM", Node::Sum, 1, kAny},        {Function::Lists, "MEAN", Node::Mean, 1, kAny},
    {Function::Lists, "AVG", Node::Mean, 1, kAny},       {Function::Lists, "AVERAGE", Node::Mean, 1, kAny},
    {Function::Lists, "MIN", Node::Min, 1, kAny},        {Function::Lists, "MAX", Node::Max, 1, kAny},
    {Function::Lists, "COUNT", Node::Count, 1, kAny},    {Function::Lists, "STDEV", Node::Stdev, 1, kAny},
    {Function::Lists, "VAR", Node::Var, 1, kAny},        {Function::Lists, "MEDIAN", Node::Median, 1, kAny},
    {Function::Areas, "SUMPRODUCT", Node::SumProduct, 1, kAny},
    {Function::Areas, "CORREL", Node::Correl, 2, 2},     {Function::Areas, "SLOPE", Node::Slope, 2, 2},
    {Function::Areas, "INTERCEPT", Node::Intercept, 2, 2},
    {Function::Values, "ABS", Node::Abs, 1, 1},          {Function::Values, "SQRT", Node::Sqrt, 1, 1},
    {Function::Values, "ROUND", Node::Round, 1, 2},      {Function::Values, "INT", Node::Int, 1, 1},
    {Function::Values, "MOD", Node::Mod, 2, 2},          {Function::Values, "POWER", Node::Power, 2, 2},
    {Function::Values, "EXP", Node::Exp, 1, 1},          {Function::Values, "LN", Node::Ln, 1, 1},
    {Function::Values, "LOG10", Node::Log10, 1, 1},      {Function::Values, "PI", Node::Pi, 0, 0},
    {Function::Values, "IF", Node::If, 2, 3},
};

const Function* FunctionNamed(const Text& name) {
    for (const Function& f : kFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

Text ArgumentCount(const Function& f) {
    if (f.fewest == f.most) return f.most == 0 ? "κανένα όρισμα"_t : std::to_string(f.most) + (f.most == 1 ? " όρισμα"_t : " ορίσματα"_t);
    return std::to_string(f.fewest) + " έως "_t + std::to_string(f.most) + " ορίσματα"_t;
}

// Recursive descent over the tokens: comparison, joining, expression, term,
// power, sign, primary.
class FormulaReader {
public:
    explicit FormulaReader(const Text& text) : lexer_(text) { Advance(); }

    Formula Read() {
        if (token_.kind == Token::End) Refuse("είναι κενός"_t);
        formula_.root = Comparison();
        if (token_.kind != Token::End) Unexpected();
        return std::move(formula_);
    }

private:
    // One level deeper while it lives: parentheses, calls and signs; refused
    // beyond kMaxNesting, so that no text can run the reading or the
    // working out of a formula out of stack.
    class Deeper {
    public:
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > kMaxNesting) {
                throw SyntaxError{"Λάθος τύπος: πάνω από "_t + std::to_string(kMaxNesting) +
                                      " επίπεδα παρενθέσεων, συναρτήσεων και προσήμων"_t,
                                  true};
            }
        }
        ~Deeper() { --depth_; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;

    private:
        int& depth_;
    };

    void Advance() { token_ = lexer_.Next(); }

    [[noreturn]] void Unexpected() const {
        if (token_.kind == Token::End) Refuse("τελειώνει απότομα"_t);
        RefuseAt(token_.kind == Token::Text ? "\"" + token_.text + "\"" : token_.text, token_.at);
    }

    bool AtOperator(char a, char b) const {
        return token_.kind == Token::Operator && (token_.text[0] == a || token_.text[0] == b);
    }

    int Add(Node node) {
        formula_.nodes.push_back(std::move(node));
        return int(formula_.nodes.size() - 1);
    }

    int Binary(Node::Kind kind, int left, int right) { return Add(Node{kind, 0, {}, {}, {left, right}}); }

    // Two joinings and at most one comparison between them.
    int Comparison() {
        const int left = Joining();
        if (token_.kind != Token::Compare) return left;
        static const std::pair<const char*, Node::Kind> kinds[] = {
            {"=", Node::Equal}, {"<>", Node::NotEqual}, {"<", Node::Less},
            {">", Node::Greater}, {"<=", Node::LessEqual}, {">=", Node::GreaterEqual},
        };
        Node::Kind kind = Node::Equal;
        for (const auto& [text, k] : kinds)
            if (token_.text == text) kind = k;
        Advance();
        return Binary(kind, left, Joining());
    }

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

    int Joining() { return Chain(&FormulaReader::Expression, '&', Node::Join, '&', Node::Join); }
    int Expression() { return Chain(&FormulaReader::Term, '+', Node::Add, '-', Node::Subtract); }
    int Term() { return Chain(&FormulaReader::Powers, '*', Node::Multiply, '/', Node::Divide); }
    int Powers() { return Chain(&FormulaReader::Signed, '^', Node::Power, '^', Node::Power); }

    int Signed() {
        if (!AtOperator('+', '-')) return Primary();
        const Deeper deeper(depth_);
        const bool minus = token_.text[0] == '-';
        Advance();
        const int operand = Signed();
        return minus ? Add(Node{Node::Negate, 0, {}, {}, {operand}}) : operand;
    }

    int Primary() {
        const Token t = token_;
        switch (t.kind) {
            case Token::Number:
                Advance();
                return Add(Node{Node::Number, t.number, {}, {}, {}});
            case Token::Text:
                Advance();
                return Add(Node{Node::Text, 0, {}, {}, {}, t.text});
            case Token::Deleted:
                Advance();
                return Add(Node{Node::Deleted, 0, {}, {}, {}});
            case Token::Reference:
                Advance();
                if (token_.kind == Token::Colon) Refuse("μια περιοχή όπως A1:A9 μπαίνει σε συνάρτηση, π.χ. SUM(A1:A9)"_t);
                return Add(Node{Node::Reference, 0, t.address, t.address, {}});
            case Token::Name:
                return Call();
            case Token::Open: {
                const Deeper deeper(depth_);
                Advance();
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
        const Deeper deeper(depth_);
        const Text name = token_.text;
        const Function* f = FunctionNamed(name);
        if (!f) Refuse("άγνωστο όνομα "_t + name + " (οι συναρτήσεις είναι στη βοήθεια, H)"_t);
        Advance();
        if (token_.kind != Token::Open) Refuse("η "_t + name + " θέλει ορίσματα σε παρενθέσεις, π.χ. "_t + name + "(A1:A9)");
        Advance();
        Node node{f->kind, 0, {}, {}, {}};
        if (f->most > 0 || token_.kind != Token::Close) {
            node.operands.push_back(Argument(*f));
            while (token_.kind == Token::Separator) {
                Advance();
                node.operands.push_back(Argument(*f));
            }
        }
        if (node.operands.size() < f->fewest || node.operands.size() > f->most)
            Refuse("η "_t + name + " δέχεται "_t + ArgumentCount(*f));
        Close();
        return Add(std::move(node));
    }

    int Argument(const Function& f) {
        if (token_.kind == Token::Deleted) return Primary();
        if (token_.kind != Token::Reference) {
            if (f.arguments == Function::Areas) Refuse("η "_t + f.name + " θέλει κελιά ή περιοχές, π.χ. A1:A9"_t);
            return Comparison();
        }
        const size_t mark = lexer_.Position();
        const Token first = token_;
        Advance();
        if (token_.kind != Token::Colon) {
            if (f.arguments == Function::Areas) return Add(Node{Node::Range, 0, first.address, first.address, {}});
            lexer_.Rewind(mark);  // a cell that starts an expression: read it again
            token_ = first;
            return Comparison();
        }
        if (f.arguments == Function::Values) Refuse("η "_t + f.name + " δεν δέχεται περιοχή"_t);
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
    int depth_ = 0;
};

// ---- working out a value ----------------------------------------------------------

struct Fault {
    CellError error;
};

// A result that must be finite.
Double Finite(double x) { return Double::Fit(x); }

}  // namespace

Double RoundDecimal(double x, int digits) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
    const std::string text(buf, end);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : std::string());
    const int point = std::atoi(text.c_str() + e + 1) + 1;  // |x| = 0.mantissa x 10^point
    const int keep = point + std::clamp(digits, -400, 400);
    if (keep >= int(mantissa.size())) return x;
    if (keep < 0) return std::copysign(0.0, x);
    const bool up = mantissa[size_t(keep)] >= '5';
    mantissa.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && mantissa[size_t(i)] == '9') mantissa[size_t(i--)] = '0';
        if (i >= 0) ++mantissa[size_t(i)];
        else mantissa.insert(mantissa.begin(), '1');
    }
    if (mantissa.empty()) return std::copysign(0.0, x);
    // The kept digits as a whole number, times 10^(point - keep).
    const std::string rounded = mantissa + "e" + std::to_string(point - keep);
    const double value = std::strtod(rounded.c_str(), nullptr);
    return Finite(std::copysign(value, x));
}

namespace {

// The statistics of a list of numbers, worked out in double.
double Total(const std::vector<double>& xs) {
    double total = 0;
    for (double x : xs) total += x;
    return total;
}

double Mean(const std::vector<double>& xs) {
    if (xs.empty()) throw Fault{CellError::DivisionByZero};
    return Total(xs) / double(xs.size());
}

// The sample variance (divided by n - 1), from the deviations about the mean.
double Variance(const std::vector<double>& xs) {
    if (xs.size() < 2) throw Fault{CellError::DivisionByZero};
    const double mean = Mean(xs);
    double squares = 0;
    for (double x : xs) squares += (x - mean) * (x - mean);
    return squares / double(xs.size() - 1);
}

double Median(std::vector<double> xs) {
    if (xs.empty()) throw Fault{CellError::Overflow};
    std::sort(xs.begin(), xs.end());
    const size_t half = xs.size() / 2;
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
        default: return Median(xs);
    }
}

// The shortest text that reads back as the number, as a text joining shows it.
Text JoinedNumber(double x) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
    Text t(buf, end);
    std::replace(t.begin(), t.end(), 'e', 'E');
    return t;
}

// The pairs of numbers of two ranges of one shape, position by position,
// where both cells hold a number.
struct Pairs {
    std::vector<double> xs, ys;
};

// Sums of the deviations about the means: of the xs squared, the ys
// squared and their products.
struct Deviations {
    double meanX = 0, meanY = 0, xx = 0, yy = 0, xy = 0;

    explicit Deviations(const Pairs& p) {
        if (p.xs.size() < 2) throw Fault{CellError::DivisionByZero};
        meanX = Mean(p.xs);
        meanY = Mean(p.ys);
        for (size_t i = 0; i < p.xs.size(); ++i) {
            const double dx = p.xs[i] - meanX, dy = p.ys[i] - meanY;
            xx += dx * dx;
            yy += dy * dy;
            xy += dx * dy;
        }
    }
};

// Python's and the spreadsheets' remainder: of the divisor's sign.
Double Remainder(Double a, Double b) {
    if (b.value() == 0) throw Fault{CellError::DivisionByZero};
    double r = std::fmod(a.value(), b.value());
    if (r != 0 && (r < 0) != (b.value() < 0)) r += b.value();
    return Finite(r);
}

Double Logarithm10(Double x) {
    if (x.value() <= 0) throw Fault{CellError::Overflow};
    return Finite(std::log10(x.value()));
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

    // SUMPRODUCT: the sum over the positions of the ranges' products, a cell
    // that holds no number counting 0; the ranges must have one shape.
    // A #REF among the ranges of SUMPRODUCT, CORREL, SLOPE or INTERCEPT.
    void NoDeleted(const Node& n) const {
        for (size_t i = 0; i < n.operands.size(); ++i)
            if (Operand(n, i).kind == Node::Deleted) throw Fault{CellError::Reference};
    }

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

Text ColumnText(int col) {
    if (col < 26) return Text(1, char('A' + col));
    return Text(1, char('A' + col / 26 - 1)) + char('A' + col % 26);
}

Text AddressText(Address a) { return ColumnText(a.col) + std::to_string(a.row + 1); }

std::optional<Address> ParseAddress(const Text& text) {
    const Text t = LatinUpper(text);
    size_t letters = 0;
    while (letters < t.size() && IsLetter(t[letters])) ++letters;
    const size_t digits = t.size() - letters;
    if (letters < 1 || letters > 2 || digits < 1 || digits > 4) return std::nullopt;
    if (!std::all_of(t.begin() + long(letters), t.end(), IsDigit)) return std::nullopt;
    const int col = letters == 1 ? t[0] - 'A' : (t[0] - 'A' + 1) * 26 + t[1] - 'A';
    const int row = std::stoi(t.substr(letters));
    if (col >= kSheetColumns || row < 1 || row > kSheetRows) return std::nullopt;
    return Address{col, row - 1};
}

char LatinKey(char c) { return LatinKeys()[uint8_t(c)]; }

Text LatinUpper(const Text& text) {
    Text out;
    for (char c : text) out += LatinKey(c) ? LatinKey(c) : c;
    return out;
}

Text FormulaUpper(const Text& text) {
    Text out;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        out += !quoted && LatinKey(c) ? LatinKey(c) : c;
    }
    return out;
}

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

Parsed ParseFormula(const Text& text) {
    if (text.size() > kMaxEntry)
        return {std::nullopt, "Λάθος τύπος: πάνω από "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t};
    try {
        const Text upper = FormulaUpper(text);
        return {FormulaReader(upper).Read(), Text()};
    } catch (const SyntaxError& e) {
        return {std::nullopt, e.message, e.tooDeep};
    }
}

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

Value Evaluate(const Formula& f, const CellSource& cells) {
    if (f.Unread()) return Value::Failed(CellError::Unread);
    try {
        return Evaluation(f, cells).ValueOf(f.Root());
    } catch (const Fault& fault) {
        return Value::Failed(fault.error);
    } catch (const Failure& failure) {
        return Value::Failed(failure.code == kDivisionByZero ? CellError::DivisionByZero : CellError::Overflow);
    }
}

Value Evaluate(const Formula& f, const std::function<Value(Address)>& cell) {
    return Evaluate(f, CellSource{cell, nullptr});
}
