// TABRIX: the sheet on the screen, its keys, the menu line and its commands.
//
// Row 1 is the status line (the current cell's address, contents and value),
// row 2 the message line (menu, prompts and typing, messages), row 3 the
// column letters, rows 4 to 23 twenty rows of eight columns, row 24 the
// "CALC" sign while a recalculation is due, and row 25 the help line.
#include "tabrix/tabrix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "shell/pause.h"
#include "tabrix/sheet.h"

namespace {

constexpr int kStatusRow = 1, kMessageRow = 2, kLetterRow = 3, kFirstGridRow = 4;
constexpr int kSignRow = 24, kHelpRow = 25;
constexpr int kShownRows = 20, kShownColumns = 8;
constexpr int kRowLabelWidth = 4, kColumnWidth = 9;
constexpr size_t kWidth = 80;

constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27;
constexpr int kNormal = 7, kBright = 15, kBlack = 0;
// A sheet file is read no further than a few times the largest sheet holds.
constexpr size_t kSheetFileBytes = size_t(4) << 20;

const Text kHelpLine = " / Menu   + Number   ' Label   = Formula   H Help   Arrows PgUp PgDn Home: move";

struct View {
    Sheet sheet;
    Address cursor;  // the current cell
    Address corner;  // the top left cell shown
    Text message;    // shown on the message line until the next key
};

// ---- drawing ----------------------------------------------------------------

Text Trimmed(const Text& t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == Text::npos) return Text();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// The text cut or filled with blanks to `width` characters.
Text Fitted(const Text& text, size_t width) {
    Text t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

void PrintAt(int row, int column, const Text& text, int foreground, int background = kBlack) {
    MoveCursor(row, column);
    SetColours(foreground, background);
    PrintText(text, false);
}

// The number rounded to `digits` significant digits, as RealText writes it.
// Below the normal single range no float lies close enough to the rounded
// decimal for RealText to write it short, so the decimal is shown as it is.
Text RoundedText(float x, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*G", digits, double(x));
    const Text t = RealText(float(std::strtod(buf, nullptr)));
    return t.size() <= Text(buf).size() ? t : Text(buf);
}

// A number's RealText, with fewer digits where it does not fit in `width`.
Text ShortNumber(float x, size_t width) {
    Text t = RealText(x);
    for (int digits = 6; t.size() > width && digits >= 1; --digits) t = RoundedText(x, digits);
    return t;
}

// The text cut to `width` characters, ending in "..." where it was cut.
Text Abridged(const Text& text, size_t width) {
    return text.size() <= width ? text : text.substr(0, width - 3) + "...";
}

// "A3: SUM(A1:A2) = 42". Contents too long for the line are cut short, so
// that the value always shows; a label's value takes at most half the room.
Text StatusText(const View& v) {
    const SheetCell& cell = v.sheet.At(v.cursor);
    const Text address = AddressText(v.cursor) + ":";
    if (cell.kind == CellKind::Empty) return address;
    const size_t room = kWidth - address.size() - Text(" ").size() - Text(" = ").size();
    const Text value = Abridged(ValueText(cell), room / 2);
    return address + " " + Abridged(cell.contents, room - value.size()) + " = " + value;
}

int ColumnStart(int shown) { return kRowLabelWidth + 1 + shown * kColumnWidth; }

void DrawColumnLetters(const View& v) {
    Text letters(kRowLabelWidth, ' ');
    for (int i = 0; i < kShownColumns; ++i)
        letters += Fitted(Text(kColumnWidth / 2, ' ') + char('A' + v.corner.col + i), kColumnWidth);
    PrintAt(kLetterRow, 1, Fitted(letters, kWidth), kBright);
}

// The eight cells of a row as shown: numbers and errors to the right of the
// column, a blank after them; labels from its left, running on over empty cells.
Text GridRowText(const View& v, int row) {
    Text line(size_t(kShownColumns * kColumnWidth), ' ');
    for (int i = 0; i < kShownColumns; ++i) {
        const SheetCell& cell = v.sheet.At({v.corner.col + i, row});
        const size_t start = size_t(i * kColumnWidth);
        if (cell.kind == CellKind::Empty) continue;
        if (cell.kind == CellKind::Label) {
            int end = i + 1;
            while (end < kShownColumns && v.sheet.At({v.corner.col + end, row}).kind == CellKind::Empty) ++end;
            const Text label = ValueText(cell).substr(0, size_t((end - i) * kColumnWidth));
            line.replace(start, label.size(), label);
            continue;
        }
        const size_t room = kColumnWidth - 1;
        const Text value = cell.value.kind == Value::Number ? ShortNumber(cell.value.number, room) : ValueText(cell);
        line.replace(start + room - value.size(), value.size(), value);
    }
    return line;
}

void DrawGridRow(const View& v, int shown) {
    const int row = v.corner.row + shown;
    const int screenRow = kFirstGridRow + shown;
    const Text number = std::to_string(row + 1);
    PrintAt(screenRow, 1, Fitted(Text(3 - number.size(), ' ') + number, kRowLabelWidth), kBright);
    const Text cells = GridRowText(v, row);
    PrintAt(screenRow, kRowLabelWidth + 1, Fitted(cells, kWidth - kRowLabelWidth), kNormal);
    if (row != v.cursor.row) return;
    const int column = v.cursor.col - v.corner.col;
    PrintAt(screenRow, ColumnStart(column), cells.substr(size_t(column * kColumnWidth), kColumnWidth), kBlack,
            kNormal);
}

void DrawHelpLine() {
    PrintAt(kHelpRow, 1, kHelpLine, kBlack, kNormal);
    TabTo(80);
    SetColours(kNormal, kBlack);
}

// The print position stands on the current cell.
void ParkCursor(const View& v) {
    MoveCursor(kFirstGridRow + v.cursor.row - v.corner.row, ColumnStart(v.cursor.col - v.corner.col));
    SetColours(kNormal, kBlack);
}

// The whole screen, with `line` on the message line.
void DrawSheet(const View& v, const Text& line) {
    PrintAt(kStatusRow, 1, Fitted(StatusText(v), kWidth), kNormal);
    PrintAt(kMessageRow, 1, Fitted(line, kWidth), kNormal);
    DrawColumnLetters(v);
    for (int i = 0; i < kShownRows; ++i) DrawGridRow(v, i);
    const Text sign = v.sheet.RecalculationDue() ? "CALC" : "";
    PrintAt(kSignRow, 1, Fitted(Text(kWidth - 4, ' ') + sign, kWidth), kBright);
    DrawHelpLine();
    ParkCursor(v);
}

// ---- moving -------------------------------------------------------------------

int Clamp(int x, int low, int high) { return x < low ? low : x > high ? high : x; }

// Keeps `first`, the first of `shown` places out of `count`, so that `at` is shown.
int Scrolled(int first, int at, int shown, int count) {
    if (at < first) first = at;
    if (at >= first + shown) first = at - shown + 1;
    return Clamp(first, 0, count - shown);
}

void MoveTo(View& v, Address to, Address corner) {
    v.cursor = {Clamp(to.col, 0, kSheetColumns - 1), Clamp(to.row, 0, kSheetRows - 1)};
    v.corner.col = Scrolled(corner.col, v.cursor.col, kShownColumns, kSheetColumns);
    v.corner.row = Scrolled(corner.row, v.cursor.row, kShownRows, kSheetRows);
}

// Arrows move one cell, PgUp and PgDn a screen of rows, Home to A1; Del blanks the cell.
void MoveKey(View& v, uint8_t scan) {
    const Address c = v.cursor, k = v.corner;
    switch (scan) {
        case kScanUp: MoveTo(v, {c.col, c.row - 1}, k); break;
        case kScanDown: MoveTo(v, {c.col, c.row + 1}, k); break;
        case kScanLeft: MoveTo(v, {c.col - 1, c.row}, k); break;
        case kScanRight: MoveTo(v, {c.col + 1, c.row}, k); break;
        case kScanPgUp: MoveTo(v, {c.col, c.row - kShownRows}, {k.col, k.row - kShownRows}); break;
        case kScanPgDn: MoveTo(v, {c.col, c.row + kShownRows}, {k.col, k.row + kShownRows}); break;
        case kScanHome: MoveTo(v, {0, 0}, {0, 0}); break;
        case kScanDel: v.sheet.Blank(v.cursor); break;
        default: break;
    }
}

// ---- typing on the message line ---------------------------------------------------

// Reads a line typed after the prompt, starting from `line`: Enter gives it,
// Esc gives nothing, Backspace takes back the last character.
std::optional<Text> AskLine(const View& v, const Text& prompt, Text line = Text()) {
    for (;;) {
        const size_t room = kWidth - 1 - prompt.size();
        const Text shown = line.size() > room ? line.substr(line.size() - room) : line;
        DrawSheet(v, prompt + shown);
        MoveCursor(kMessageRow, int(prompt.size() + shown.size()) + 1);
        const Text key = ReadKey();
        if (key.size() > 1) continue;
        const uint8_t code = uint8_t(key[0]);
        if (code == kEnter) return line;
        if (code == kEsc) return std::nullopt;
        if (code == kBackspace && !line.empty()) line.pop_back();
        if (code >= 32 && line.size() < kMaxEntry) line += key;
    }
}

// A typed line that is not empty, or nothing.
std::optional<Text> AskEntry(const View& v, const Text& prompt, const Text& line = Text()) {
    auto typed = AskLine(v, prompt, line);
    if (typed && Trimmed(*typed).empty()) return std::nullopt;
    return typed;
}

void NumberEntry(View& v, const Text& first) {
    if (auto typed = AskEntry(v, "Number: ", first)) v.message = v.sheet.EnterNumber(v.cursor, *typed);
}

void LabelEntry(View& v) {
    if (auto typed = AskEntry(v, "Label: ")) v.sheet.EnterLabel(v.cursor, *typed);
}

// ---- the menu's commands ------------------------------------------------------------

bool EnterCommand(View& v) {
    if (auto typed = AskEntry(v, "Formula: ")) v.message = v.sheet.EnterFormula(v.cursor, *typed);
    return true;
}

// "A1:B9" for a typed range (also "b9..a1", or one cell).
std::optional<Text> RangeText(const Text& typed) {
    const Text t = Trimmed(typed);
    size_t split = t.find(':'), length = 1;
    if (split == Text::npos && (split = t.find("..")) != Text::npos) length = 2;
    const auto a = ParseAddress(Trimmed(t.substr(0, split)));
    const auto b = split == Text::npos ? a : ParseAddress(Trimmed(t.substr(split + length)));
    if (!a || !b) return std::nullopt;
    const Address from{std::min(a->col, b->col), std::min(a->row, b->row)};
    const Address to{std::max(a->col, b->col), std::max(a->row, b->row)};
    return AddressText(from) + ":" + AddressText(to);
}

// Stores `function` of a typed range as the current cell's formula.
void RangeFormula(View& v, const Text& prompt, const Text& function) {
    const auto typed = AskEntry(v, prompt);
    if (!typed) return;
    const auto range = RangeText(*typed);
    if (!range) {
        v.message = "Not a range: " + Trimmed(*typed) + " (a range is as A1:A9)";
        return;
    }
    v.message = v.sheet.EnterFormula(v.cursor, function + "(" + *range + ")");
}

bool AverageCommand(View& v) {
    RangeFormula(v, "Average of range: ", "MEAN");
    return true;
}

bool TotalCommand(View& v) {
    RangeFormula(v, "Total of range: ", "SUM");
    return true;
}

bool CalcCommand(View& v) {
    v.sheet.Recalculate();
    v.message = "Recalculated";
    return true;
}

bool BlankCommand(View& v) {
    v.sheet.Blank(v.cursor);
    return true;
}

bool GotoCommand(View& v) {
    const auto typed = AskEntry(v, "Go to cell: ");
    if (!typed) return true;
    if (const auto to = ParseAddress(Trimmed(*typed))) MoveTo(v, *to, v.corner);
    else v.message = "Not a cell: " + Trimmed(*typed) + " (cells are A1 to Z99)";
    return true;
}

Text FileErrorText(int16_t code) {
    switch (code) {
        case kFileNotFound: return "file not found";
        case kPathNotFound: return "path not found";
        case kPermissionDenied: return "permission denied";
        case kDiskFull: return "disk full";
        case kDeviceUnavailable: return "device unavailable";
        case kDeviceFault: return "device fault";
        case kDeviceIoError: return "device I/O error";
        case kOutOfMemory: return "out of memory";
        case 64: return "bad file name";
        default: return "file access error " + std::to_string(code);
    }
}

// Writes the lines to the named file, which is replaced only once all is written.
void WriteFile(View& v, const Text& prompt, const std::vector<Text>& lines, const Text& done) {
    const auto typed = AskEntry(v, prompt);
    if (!typed) return;
    const Text name = Trimmed(*typed);
    try {
        OpenOutput(1, name);
        for (const Text& line : lines) Channel(1).Print(line, true);
        CloseChannel(1);
        v.message = done + name;
    } catch (const Failure& f) {
        CloseAllChannels(false);
        v.message = "Cannot write " + name + ": " + FileErrorText(f.code);
    }
}

bool SaveCommand(View& v) {
    WriteFile(v, "Save sheet to file: ", SheetFileLines(v.sheet), "Saved to ");
    return true;
}

bool WriteCommand(View& v) {
    WriteFile(v, "Write values as CSV to file: ", CsvLines(v.sheet), "Values written to ");
    return true;
}

bool LoadCommand(View& v) {
    const auto typed = AskEntry(v, "Load sheet from file: ");
    if (!typed) return true;
    const Text name = Trimmed(*typed);
    try {
        const Text refused = ReadSheetFile(ReadTextFile(name, kSheetFileBytes), v.sheet);
        if (!refused.empty()) {
            v.message = "Not loaded: " + refused;
            return true;
        }
        MoveTo(v, {0, 0}, {0, 0});
        v.message = "Loaded " + name;
    } catch (const Failure& f) {
        v.message = "Cannot read " + name + ": " + FileErrorText(f.code);
    }
    return true;
}

bool QuitCommand(View&) { return false; }

// A menu command: its key, the word shown for it (starting with the key) and
// what it does; false leaves the program.
struct Command {
    char key;
    const char* word;
    bool (*run)(View&);
};

constexpr Command kMenu[] = {
    {'E', "Enter", EnterCommand}, {'A', "Average", AverageCommand}, {'T', "Total", TotalCommand},
    {'C', "Calc", CalcCommand},   {'B', "Blank", BlankCommand},     {'G', "Goto", GotoCommand},
    {'S', "Save", SaveCommand},   {'L', "Load", LoadCommand},       {'W', "Write", WriteCommand},
    {'Q', "Quit", QuitCommand},
};

const Text kMenuPrompt = "Menu: ";

Text MenuLine() {
    Text line = kMenuPrompt;
    for (const Command& c : kMenu) line += Text(c.word) + " ";
    return line + "  (Esc leaves)";
}

// The menu line with each command's key letter bright.
void DrawMenu(const View& v) {
    DrawSheet(v, MenuLine());
    int column = int(kMenuPrompt.size()) + 1;
    for (const Command& c : kMenu) {
        PrintAt(kMessageRow, column, Text(1, c.key), kBright);
        column += int(Text(c.word).size()) + 1;
    }
    ParkCursor(v);
}

// The command of a key typed on the menu line: Latin or Greek letters in
// either case, and ";", which the Q key types on a Greek keyboard.
const Command* MenuCommand(const Text& key) {
    const char letter = key.size() == 1 && key[0] == ';' ? 'Q' : key.size() == 1 ? LatinKey(key[0]) : 0;
    for (const Command& c : kMenu)
        if (c.key == letter) return &c;
    return nullptr;
}

// The menu line until a command or Esc; false when the command leaves the program.
bool RunMenuLine(View& v) {
    for (;;) {
        DrawMenu(v);
        const Text key = ReadKey();
        if (key == Text(1, char(kEsc))) return true;
        if (const Command* c = MenuCommand(key)) return c->run(v);
        Beep();
    }
}

// ---- the help screen ------------------------------------------------------------------

void ShowHelpScreen() {
    static const Text lines[] = {
        " TABRIX  -  a small spreadsheet of 26 columns (A to Z) and 99 rows",
        "",
        " Moving    arrows: one cell   PgUp, PgDn: twenty rows   Home: to A1",
        " Entering  + a number, as +12.5          ' a label, as 'Sales 1993",
        "           = a formula (as /E)           Del blanks the current cell",
        "           Enter stores it, Esc forgets it, Backspace takes back a character",
        " Formulas  numbers and cells (A1 to Z99) with + - * / and parentheses, and",
        "           SUM(A1:A9), the total of a range, MEAN(A1:A9), its mean; empty",
        "           cells and labels in a range are left out",
        "",
        " The menu: / opens it, Esc leaves it; type the first letter of a command:",
        "   E  Enter a formula                 C  Calc: recalculate every formula",
        "   A  Average (mean) of a range       T  Total (sum) of a range",
        "   B  Blank the current cell          G  Goto a cell",
        "   S  Save the sheet to a file        L  Load a sheet from a file",
        "   W  Write the values to a CSV file  Q  Quit to NUVRA",
        "   Greek letters work as the keys they are on: /Α mean, /Τ total"_t,
        "",
        " A formula is worked out when it is entered. When cells that it uses change,",
        " CALC shows at the bottom right, and /C works out every formula again.",
        " Errors in a cell: #DIV/0 division by zero, #CYCLE a circular reference,",
        " #NUM a number too large, #VALUE a label used as a number.",
    };
    SetColours(kNormal, kBlack);
    ClearScreen();
    for (const Text& line : lines) PrintText(line, true);
    PrintAt(kHelpRow, 1, "", kBlack, kNormal);
    TabTo(30);
    PrintText("* Press any key *", false);
    TabTo(80);
    SetColours(kNormal, kBlack);
    ReadKey();
    ClearScreen();
}

// ---- the sheet's keys -------------------------------------------------------------------

// Acts on a key typed on the sheet; false when the user leaves.
bool SheetKey(View& v, const Text& key) {
    if (key.size() > 1) {
        MoveKey(v, uint8_t(key[1]));
        return true;
    }
    const char c = key[0];
    if (c == '/') return RunMenuLine(v);
    if (c == '+') NumberEntry(v, Text());
    else if ((c >= '0' && c <= '9') || c == '.' || c == '-') NumberEntry(v, key);
    else if (c == '\'') LabelEntry(v);
    else if (c == '=') EnterCommand(v);
    else if (LatinKey(c) == 'H') ShowHelpScreen();
    return true;
}

}  // namespace

int RunTabrix() {
    View v;
    SetColours(kNormal, kBlack);
    ClearScreen();
    for (bool going = true; going;) {
        DrawSheet(v, v.message);
        v.message.clear();
        const Text key = ReadKey();
        try {
            going = SheetKey(v, key);
        } catch (const Failure& f) {
            v.message = "Error " + std::to_string(f.code);
        }
    }
    ShutdownConsole(true);
    return 0;
}
