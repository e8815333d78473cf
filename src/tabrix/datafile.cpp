// NUVRA's data files of a range: a series or pairs.
#include "console/numbers.h"
#include "tabrix/filetexts.h"

// Errors leave through `refused` with nothing returned, while an empty vector means the range was
// read and no row had numbers throughout; ExportCommand gives the two cases different messages.
std::optional<std::vector<Text>> DataFileLines(const Sheet& sheet, CellRange range, Text& refused) {
    if (range.Columns() > 2) {
        refused = "Ένα αρχείο δεδομένων έχει μία στήλη (σειρά) ή δύο (ζεύγη x,y)"_t;
        return std::nullopt;
    }
    std::vector<Text> lines;
    for (int row = range.first.row; row <= range.last.row; ++row) {
        Text line;
        for (int col = range.first.col; col <= range.last.col; ++col) {
            const SheetCell& cell = sheet.At({col, row});
            if (cell.value.kind == Value::Error) {
                refused = "Το "_t + AddressText({col, row}) + " δείχνει σφάλμα: "_t + ErrorText(cell.value.error);
                return std::nullopt;
            }
            if (cell.value.kind != Value::Number) {
                // Drops what earlier columns put in the line, so a row with 3 and a label leaves
                // no half pair "3,"; the empty line is then skipped below.
                line.clear();
                break;
            }
            line += (col > range.first.col ? "," : "") + ExactNumberText(cell.value.number);
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}
