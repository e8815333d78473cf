// The menu's commands on the sheet's cells, rows and columns.
#include "tabrix/commands.h"

#include <optional>
#include <string>

#include "tabrix/cellentry.h"
#include "tabrix/prompts.h"

namespace tabrix {

namespace {

// Inserts (count 1) or deletes (count -1) the row or the column of the current cell.
void ShiftAtCursor(View& v, int count) {
    const Text row = std::to_string(v.cursor.row + 1), col = ColumnText(v.cursor.col);
    const Text question = count > 0 ? "Εισαγωγή: Γ γραμμής πριν από την "_t + row + ", Σ στήλης πριν από τη "_t + col
                                    : "Διαγραφή: Γ της γραμμής "_t + row + ", Σ της στήλης "_t + col;
    const char letter = AskLetter(v, question + " (Esc: πίσω)"_t, "GS");  // Γ, Σ
    if (!letter) return;
    const bool columns = letter == 'S';
    // The index is a column or a row according to the flag before it. The text that comes back is
    // a refusal, empty when the shift was done.
    const Text refused = v.sheet.Shift({columns, columns ? v.cursor.col : v.cursor.row, count});
    if (!refused.empty()) {
        v.message = refused;
        return;
    }
    const Text what = (columns ? "στήλη "_t + col : "γραμμή "_t + row);
    v.message = (count > 0 ? "Μπήκε νέα "_t : "Διαγράφηκε η "_t) + what;
    // The cursor keeps its address, although another row or column may stand there now.
    MoveTo(v, v.cursor, v.corner);
}

// Stores `function` of a typed range as the current cell's formula.
void RangeFormula(View& v, const Text& prompt, const Text& function) {
    if (const auto range = AskRange(v, prompt)) {
        // Both corners are written even for one cell, as in SUM(A1:A1), where RangeText would
        // shorten them to A1. The formula goes in without "=", as in AskFormula, and a refusal
        // becomes the message.
        v.message = v.sheet.EnterFormula(v.cursor, function + "(" + AddressText(range->first) + ":" +
                                                       AddressText(range->last) + ")");
    }
}

}  // namespace

bool EnterCommand(View& v) {
    // The two paths store differently: EditEntry hands the line to Sheet::Enter, with "=" put
    // before a formula, while AskFormula hands it to EnterFormula without one.
    if (v.sheet.At(v.cursor).kind != CellKind::Empty) EditEntry(v);
    else AskFormula(v);
    return true;
}

bool AverageCommand(View& v) {
    RangeFormula(v, "Μέσος όρος της περιοχής: "_t, "MEAN");
    return true;
}

bool TotalCommand(View& v) {
    RangeFormula(v, "Σύνολο της περιοχής: "_t, "SUM");
    return true;
}

bool CalcCommand(View& v) {
    v.sheet.Recalculate();
    v.message = "Όλοι οι τύποι υπολογίστηκαν ξανά"_t;
    return true;
}

bool BlankCommand(View& v) {
    v.sheet.Blank(v.cursor);
    return true;
}

bool GotoCommand(View& v) {
    const auto typed = AskEntry(v, "Μετάβαση στο κελί: "_t);
    if (!typed) return true;
    // ParseAddress has already held the address to the sheet's bounds, so a cell beyond IV9999
    // ends in the message and the cursor stays.
    if (const auto to = ParseAddress(*typed)) MoveTo(v, *to, v.corner);
    else v.message = "Δεν είναι κελί: "_t + *typed + " (τα κελιά είναι A1 έως IV9999)"_t;
    return true;
}

bool CopyCommand(View& v) {
    // The current cell is offered as the source; the destination is asked for with nothing
    // offered. Leaving either prompt ends the command before the sheet is touched.
    const auto from = AskRange(v, "Αντιγραφή από: "_t, AddressText(v.cursor));
    if (!from) return true;
    const auto to = AskRange(v, "Αντιγραφή του "_t + RangeText(*from) + " στο: "_t);
    if (!to) return true;
    const Text refused = v.sheet.Copy(*from, *to);
    v.message = refused.empty() ? "Αντιγράφηκε το "_t + RangeText(*from) + " στο "_t + RangeText(*to) : refused;
    return true;
}

bool UndoCommand(View& v) {
    if (!v.sheet.Undo()) v.message = "Δεν υπάρχει αλλαγή για αναίρεση"_t;
    MoveTo(v, v.cursor, v.corner);  // a width undone
    return true;
}

bool RedoCommand(View& v) {
    if (!v.sheet.Redo()) v.message = "Δεν υπάρχει αλλαγή για επανάληψη"_t;
    // As in UndoCommand, the step redone may be a column's width, so the view is placed again
    // around the same cursor.
    MoveTo(v, v.cursor, v.corner);
    return true;
}

bool InsertCommand(View& v) {
    ShiftAtCursor(v, 1);
    return true;
}

bool DeleteCommand(View& v) {
    ShiftAtCursor(v, -1);
    return true;
}

bool WidthCommand(View& v) {
    const int col = v.cursor.col;
    const Text prompt = "Πλάτος της στήλης "_t + ColumnText(col) + " (" + std::to_string(kNarrowest) + " έως "_t +
                        std::to_string(kWidest) + "): ";
    const auto typed = AskEntry(v, prompt, std::to_string(v.sheet.Width(col)));
    if (!typed) return true;
    const bool digits = typed->size() <= 3 && typed->find_first_not_of("0123456789") == Text::npos;
    v.message = v.sheet.SetWidth(col, digits ? std::stoi(*typed) : 0);
    // The cursor's address is unchanged, but a new width can change which columns fit on the
    // screen.
    MoveTo(v, v.cursor, v.corner);
    return true;
}

bool FormatCommand(View& v) {
    const Text cell = AddressText(v.cursor), col = ColumnText(v.cursor.col);
    const char letter = AskLetter(v, "Μορφή: Κ του κελιού "_t + cell + ", Σ της στήλης "_t + col + " (Esc: πίσω)"_t, "KS");
    if (!letter) return true;
    const bool column = letter == 'S';
    // A column's format is looked up in the column table itself, so the prompt offers what the
    // column has been given and not what the current cell shows. For a cell, FormatOf supplies the
    // format to offer.
    const auto& columnFormats = v.sheet.Looks().columnFormats;
    const auto ofColumn = columnFormats.find(v.cursor.col);
    const auto current = !column ? v.sheet.FormatOf(v.cursor)
                         : ofColumn == columnFormats.end() ? std::nullopt : std::optional(ofColumn->second);
    const auto typed = AskEntry(v, "Μορφή "_t + (column ? "της "_t + col : "του "_t + cell) +
                                       " (G, F2 δεκαδικά, P1 %, T2 1.234,56, C2 1,234.56): "_t,
                                FormatCode(current.value_or(NumberFormat{})));
    if (!typed) return true;
    const auto format = ParseFormatCode(*typed);
    if (!format) v.message = "Δεν είναι μορφή: "_t + *typed + " (G, F2, P1, T2 ή C2, ως 15 δεκαδικά)"_t;
    else v.message = column ? v.sheet.SetColumnFormat(v.cursor.col, *format) : v.sheet.SetCellFormat(v.cursor, *format);
    return true;
}

bool SortCommand(View& v) {
    const auto block = AskRange(v, "Ταξινόμηση της περιοχής: "_t);
    if (!block) return true;
    const Text first = ColumnText(block->first.col), last = ColumnText(block->last.col);
    // The cursor's column is offered when it lies within the block, else the block's first: for
    // B2:D9 a cursor in column C offers C, one in column F offers B.
    const auto key = AskEntry(v, "Κατά τη στήλη ("_t + first + (first == last ? Text() : " έως "_t + last) + "): ",
                              ColumnText(v.cursor.col >= block->first.col && v.cursor.col <= block->last.col
                                             ? v.cursor.col : block->first.col));
    if (!key) return true;
    // A row number is added so that ParseAddress can read the column's letters, in either case:
    // "c" becomes "c1", column 2. Only the column of the result is used.
    const auto column = ParseAddress(*key + "1");
    // The key must be one of the block's own columns; this is settled before the order is asked
    // for.
    if (!column || column->col < block->first.col || column->col > block->last.col) {
        v.message = "Η στήλη "_t + *key + " δεν είναι της περιοχής "_t + RangeText(*block);
        return true;
    }
    const char order = AskLetter(v, "Α αύξουσα ή Φ φθίνουσα σειρά; (Esc: πίσω)"_t, "AF");
    if (!order) return true;
    // AskLetter answers with the Latin letters of its last argument, so Φ arrives as 'F' and asks
    // for descending order.
    const Text refused = v.sheet.Sort(*block, column->col, order == 'F');
    v.message = refused.empty() ? "Ταξινομήθηκε το "_t + RangeText(*block) + " κατά τη στήλη "_t + ColumnText(column->col)
                                : refused;
    return true;
}

bool FindCommand(View& v) {
    // The last text sought is offered again. Leaving the prompt keeps it, so F3 and F4 still have
    // something to look for.
    const auto typed = AskEntry(v, "Εύρεση: "_t, v.sought);
    if (!typed) return true;
    v.sought = *typed;
    FindNext(v, true);
    return true;
}

void FindNext(View& v, bool forward) {
    // The search can be repeated by key before FindCommand has stored any text, so an empty one is
    // answered with a hint instead of a search.
    if (v.sought.empty()) {
        v.message = "Πρώτα μια εύρεση με /N"_t;
        return;
    }
    // The search sets out from the cursor, and a hit moves the cursor there, so repeated calls
    // step from one match to the next. When nothing is found the cursor stays where it was.
    const auto found = v.sheet.Find(v.sought, v.cursor, forward);
    if (!found) {
        v.message = "Δεν βρέθηκε: "_t + v.sought;
        return;
    }
    MoveTo(v, *found, v.corner);
    v.message = "Βρέθηκε στο "_t + AddressText(*found) + " (F3 επόμενο, F4 προηγούμενο)"_t;
}

}  // namespace tabrix
