// The menu's commands on files: saving the sheet, writing its values as
// CSV, exporting a range as a NUVRA data file, loading a sheet or a CSV
// file, and leaving, each with its questions about unsaved changes and
// files that would be replaced.
#pragma once
#include "tabrix/view.h"

namespace tabrix {

// Whether the sheet may be given up: it has no unsaved changes, or the user
// saves them (and the save succeeds) or answers that they go.
bool MayDiscard(View& v);

bool SaveCommand(View& v);
bool WriteCommand(View& v);
bool ExportCommand(View& v);
// Reads a sheet file, or imports a file whose name ends in ".csv", in place
// of the sheet once its unsaved changes are dealt with.
bool LoadCommand(View& v);
bool QuitCommand(View& v);

}  // namespace tabrix
