// Typing into the current cell: numbers, labels, formulas, and the
// contents opened for editing.
#pragma once
#include "tabrix/view.h"

namespace tabrix {

// A number or a formula, started by "+" (nothing typed yet) or by its first character.
void NumberEntry(View& v, const Text& first);
void LabelEntry(View& v);
void AskFormula(View& v);

// An entry started by a letter, '@', '"' or '(': a formula when it reads as
// one, else a label (Sheet::Enter).
void TypedEntry(View& v, const Text& first);

// The current cell's contents opened for editing, the cursor at their end:
// a label after its "'", a number, a formula after "=". Enter stores what is
// there as typed on the sheet; an empty cell starts an empty entry.
void EditEntry(View& v);

}  // namespace tabrix
