// The lexer of formulas: numbers, cells, names, texts in quotes, operators.
#include "tabrix/lexer.h"

#include <cfloat>
#include <cstdlib>
#include <string>

namespace tabrix {

void Refuse(const Text& why) { throw SyntaxError{"Λάθος τύπος: "_t + why}; }

void RefuseAt(const Text& what, size_t at) {
    Refuse("το "_t + what + " δεν ταιριάζει εδώ (χαρακτήρας "_t + std::to_string(at) + ")");
}

Token Lexer::Next() {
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

Token Lexer::Take(Token::Kind kind, size_t length) {
    Token t;
    t.kind = kind;
    t.text = text_.substr(pos_, length);
    t.at = pos_ + 1;
    pos_ += length;
    return t;
}

size_t Lexer::SkipDigits(size_t i) const {
    while (i < text_.size() && IsDigit(text_[i])) ++i;
    return i;
}

size_t Lexer::SkipLetters(size_t i) const {
    while (i < text_.size() && IsLetter(text_[i])) ++i;
    return i;
}

size_t Lexer::SkipDollar(size_t i) const { return i < text_.size() && text_[i] == '$' ? i + 1 : i; }

// Digits with at most one point, then an exponent "E" with an optional sign.
Token Lexer::NumberToken() {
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
bool Lexer::OpenFollows(size_t i) const {
    while (i < text_.size() && text_[i] == ' ') ++i;
    return i < text_.size() && text_[i] == '(';
}

// Letters, then digits: a cell such as B12 (with "$" before the letter
// or the digits to keep them when copied), or a function name: letters
// alone, or letters and digits before "(" (LOG10).
Token Lexer::WordToken() {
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
Token Lexer::NameAfterAt() {
    const size_t at = pos_++;
    Token t = WordToken();
    if (t.kind != Token::Name) RefuseAt("@", at + 1);
    return t;
}

// A text in double quotes, a quote inside it written twice.
Token Lexer::TextToken() {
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

}  // namespace tabrix
