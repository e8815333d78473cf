// The menu's commands on the sheet: entering, totals and means of ranges,
// recalculating, blanking, going to a cell, copying, undoing and redoing,
// inserting and deleting rows and columns, widths, formats, sorting and
// finding. Each returns true: none of them leaves the program.
#pragma once
#include "tabrix/view.h"

namespace tabrix {

// A formula typed afresh, or the current cell's contents edited when it holds something.
bool EnterCommand(View& v);
bool AverageCommand(View& v);
bool TotalCommand(View& v);
bool CalcCommand(View& v);
bool BlankCommand(View& v);
bool GotoCommand(View& v);
bool CopyCommand(View& v);
bool UndoCommand(View& v);
bool RedoCommand(View& v);
bool InsertCommand(View& v);
bool DeleteCommand(View& v);
// The current column's width, the one it has offered.
bool WidthCommand(View& v);
// The number format of the current cell (Κ) or of its column (Σ).
bool FormatCommand(View& v);
// Sorts a block by one of its columns, ascending (Α) or descending (Φ).
bool SortCommand(View& v);
bool FindCommand(View& v);

// Moves to the next (or previous) cell that holds the text sought.
void FindNext(View& v, bool forward);

}  // namespace tabrix
