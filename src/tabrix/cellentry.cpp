// Typing into the current cell until the sheet takes the entry.
#include "tabrix/cellentry.h"

#include <functional>

#include "kit/pause.h"
#include "tabrix/prompts.h"

namespace tabrix {

namespace {

// Asks for a cell's entry until the sheet takes it (`enter` returns no
// refusal) or the line is left empty or Esc is pressed: a refused entry comes
// back to be put right, the refusal on the status line, so that nothing
// typed is lost.
void AskCellEntry(View& v, const Text& prompt, Text line, Start start, const std::function<Text(const Text&)>& enter) {
    Text refusal;
    for (;;) {
        const auto typed = AskLine(v, prompt, line, start, refusal);
        if (!typed || Trimmed(*typed).empty()) return;
        refusal = enter(*typed);
        if (refusal.empty()) return;
        line = *typed;
        start = Start::Editing;
    }
}

}  // namespace

void NumberEntry(View& v, const Text& first) {
    AskCellEntry(v, "Αριθμός: "_t, first, Start::Editing, [&](const Text& t) { return v.sheet.EnterNumber(v.cursor, t); });
}

void LabelEntry(View& v) {
    AskCellEntry(v, "Ετικέτα: "_t, Text(), Start::Editing, [&](const Text& t) { return v.sheet.EnterLabel(v.cursor, t); });
}

void AskFormula(View& v) {
    AskCellEntry(v, "Τύπος: "_t, Text(), Start::Editing, [&](const Text& t) { return v.sheet.EnterFormula(v.cursor, t); });
}

void TypedEntry(View& v, const Text& first) {
    AskCellEntry(v, "Καταχώριση: "_t, first, Start::Editing, [&](const Text& t) { return v.sheet.Enter(v.cursor, t); });
}

void EditEntry(View& v) {
    const SheetCell& cell = v.sheet.At(v.cursor);
    const Text contents = (cell.kind == CellKind::Formula ? "=" : "") + cell.contents;
    AskCellEntry(v, "Διόρθωση: "_t, contents, Start::Editing, [&](const Text& t) { return v.sheet.Enter(v.cursor, t); });
}

}  // namespace tabrix
