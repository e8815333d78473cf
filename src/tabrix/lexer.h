// The tokens of a formula's text, read one at a time, for the formula
// reader and for the rewriting of references.
#pragma once
#include <cstddef>

#include "tabrix/formula.h"

namespace tabrix {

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

// Refuses the formula: throws the SyntaxError that says why.
[[noreturn]] void Refuse(const Text& why);
// Refuses the formula for `what`, which does not belong at character `at`.
[[noreturn]] void RefuseAt(const Text& what, size_t at);

// What stands for a reference to a deleted cell.
inline const Text kDeleted = "#REF";

// Splits an upper-case formula into its tokens.
class Lexer {
public:
    explicit Lexer(const Text& text) : text_(text) {}

    size_t Position() const { return pos_; }
    void Rewind(size_t pos) { pos_ = pos; }

    Token Next();

private:
    Token Take(Token::Kind kind, size_t length);
    size_t SkipDigits(size_t i) const;
    size_t SkipLetters(size_t i) const;
    size_t SkipDollar(size_t i) const;
    Token NumberToken();
    bool OpenFollows(size_t i) const;
    Token WordToken();
    Token NameAfterAt();
    Token TextToken();

    const Text& text_;
    size_t pos_ = 0;
};

}  // namespace tabrix
