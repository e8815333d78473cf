// Letters as the spreadsheet reads them: the Greek keyboard's letters as
// the Latin letters of their keys, in upper case.
#pragma once
#include "console/cp737.h"

// The Latin letter of the key that types a letter on a Greek keyboard (so
// "Α" and "α" give 'A', "Τ" gives 'T', "ς" gives 'W'), a Latin letter in upper
// case, or 0 for any other character.
char LatinKey(char c);
// The text with every letter replaced by its LatinKey.
Text LatinUpper(const Text& text);
// The same outside texts in double quotes, which keep their letters.
Text FormulaUpper(const Text& text);

namespace tabrix {

inline bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tabrix
