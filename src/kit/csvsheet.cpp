// CSV files of the screens' tables.
#include "kit/csvsheet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "console/console.h"
#include "console/strip.h"
#include "files/channels.h"
#include "files/files.h"
#include "files/keptfiles.h"
#include "graphs/graphsave.h"
#include "kit/errortab.h"

namespace {

bool NeedsQuotes(const std::string& cell) {
    // front() and back() below need a character; an empty cell is written bare.
    if (cell.empty()) return false;
    return cell.find_first_of(",\"\r\n") != std::string::npos || cell.front() == ' ' || cell.back() == ' ';
}

void AppendCell(std::string& out, const Text& cell) {
    // The tests run on the UTF-8 bytes: a comma or quote byte never occurs inside a multi-byte
    // character, so a bytewise search is enough.
    const std::string utf8 = Utf8(cell);
    if (!NeedsQuotes(utf8)) {
        out += utf8;
        return;
    }
    out += '"';
    // A quote within the cell is doubled, so 5"x is written as "5""x".
    for (char c : utf8) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
}

void AppendRow(std::string& out, const std::vector<Text>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ',';
        AppendCell(out, cells[i]);
    }
    out += "\r\n";
}

}  // namespace

Text CsvCell(const Figure& f) { return FigureCell(f); }

namespace {

// One body serves both doubles and figures, as each value is turned into a Figure in the loop.
template <class Values>
void AddRow(CsvSheet& sheet, const Values& values) {
    if (!sheet.gathering) return;
    // The reference stays valid because nothing else is added to sheet.rows while this row is
    // filled.
    std::vector<Text>& row = sheet.rows.emplace_back();
    for (const Figure v : values) row.push_back(CsvCell(v));
}

}  // namespace

void AddNumbers(CsvSheet& sheet, const std::vector<double>& values) { AddRow(sheet, values); }

void AddFigures(CsvSheet& sheet, const std::vector<Figure>& values) { AddRow(sheet, values); }

void AddFigure(CsvSheet& sheet, const Text& name, const Figure& value) {
    if (sheet.gathering) sheet.rows.push_back({name, CsvCell(value)});
}

bool IsCsvFileName(const Text& name) {
    std::string lower = FileSystemName(name);
    // Taking unsigned char matters: tolower is undefined for the negative values that bytes beyond
    // ASCII may have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.ends_with(".csv");
}

std::string CsvBytes(const CsvSheet& sheet) {
    std::string out;
    AppendRow(out, sheet.header);
    for (const auto& row : sheet.rows) AppendRow(out, row);
    return out;
}

void WriteCsvFile(const Text& name, const CsvSheet& sheet) {
    const std::string path = FileSystemName(name);
    // A name that converts to an empty path fails here, before any target is made.
    if (path.empty()) Fail(64);
    SaveTarget(path, name).Write(CsvBytes(sheet));
}

CsvSheet ScreenTable(std::vector<Text> header) {
    const char* folder = std::getenv("NUVRA_TABLE_DIR");
    // A variable that is set but empty counts as unset, so the rows are dropped then too.
    return CsvSheet{std::move(header), {}, folder && *folder};
}

std::string KeepScreenTable(const CsvSheet& sheet) {
    try {
        const std::string folder = KeepingFolder(std::getenv("NUVRA_TABLE_DIR"));
        // An empty folder means nothing is to be kept; the empty text goes back without a notice.
        if (folder.empty()) return folder;
        NumberedFiles file(folder, "table", {".csv"});
        file.Write(0, CsvBytes(sheet));
        // Keep comes after Write, so a failed write goes to the handler without reaching it.
        file.Keep();
        return file.Path(0);
    } catch (const Failure& f) {
        // Only a Failure becomes a notice; exceptions of other types still reach the caller.
        NoteOnStrip("Ο πίνακας δεν γράφτηκε: "_t + ErrorText(f.code));
        return std::string();
    }
}
