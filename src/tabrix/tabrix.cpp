// TABRIX: the sheet on the screen, its keys, the menu and its commands.
//
// The screen takes the whole window (at least 80 x 25): row 1 is the status
// line (the current cell's address, contents and value), row 2 the message
// line (prompts and typing, messages; rows 1 and 2 hold the menu while it is
// open), row 3 the column letters, then as many rows of the sheet as fit,
// and the last row the help line. Columns are nine characters wide after a
// four-character row number, as many as fit across.
#include "tabrix/tabrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/device.h"
#include "files/channels.h"
#include "files/csv.h"
#include "kit/errortab.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "tabrix/sheet.h"

namespace {

constexpr int kStatusRow = 1, kMessageRow = 2, kLetterRow = 3, kFirstGridRow = 4;
constexpr int kRowLabelWidth = 4, kColumnWidth = 9;
// How often the window's size is looked at while a key is awaited.
constexpr double kWindowCheckSeconds = 0.25;

constexpr uint8_t kCtrlC = 3, kBackspace = 8, kEnter = 13;
constexpr int kNormal = 7, kBright = 15, kBlack = 0;
// The exit status after Ctrl-C, as a shell gives it for SIGINT.
constexpr int kInterruptedStatus = 130;
// A sheet or CSV file is read no further than a few times the largest sheet holds.
constexpr size_t kSheetFileBytes = size_t(4) << 20;

const Text kHelpLine = " / Μενού  + Αριθμός  ' Ετικέτα  = Τύπος  H Βοήθεια  Βέλη PgUp PgDn Home: κίνηση"_t;

struct View {
    Sheet sheet;
    Address cursor;  // the current cell
    Address corner;  // the top left cell shown
    Text message;    // shown on the message line until the next key
    Text fileName;   // the sheet file it was read from or saved to
};

// ---- the window ---------------------------------------------------------------

int Width() { return ScreenColumns(); }
int HelpRow() { return ScreenRows(); }
int ShownRows() { return std::min(kSheetRows, ScreenRows() - kFirstGridRow); }
int ShownColumns() { return std::min(kSheetColumns, (Width() - kRowLabelWidth) / kColumnWidth); }

int Clamp(int x, int low, int high) { return x < low ? low : x > high ? high : x; }

// Keeps `first`, the first of `shown` places out of `count`, so that `at` is shown.
int Scrolled(int first, int at, int shown, int count) {
    if (at < first) first = at;
    if (at >= first + shown) first = at - shown + 1;
    return Clamp(first, 0, count - shown);
}

void MoveTo(View& v, Address to, Address corner) {
    v.cursor = {Clamp(to.col, 0, kSheetColumns - 1), Clamp(to.row, 0, kSheetRows - 1)};
    v.corner.col = Scrolled(corner.col, v.cursor.col, ShownColumns(), kSheetColumns);
    v.corner.row = Scrolled(corner.row, v.cursor.row, ShownRows(), kSheetRows);
}

// Makes the text grid as large as the window (at least 80 x 25); true when it changed.
bool FitWindow(View& v) {
    const auto [rows, cols] = WindowSize();
    const int r = std::max(25, rows), c = std::max(80, cols);
    if (r == ScreenRows() && c == ScreenColumns()) return false;
    SetTextGrid(r, c);
    MoveTo(v, v.cursor, v.corner);
    return true;
}

// The next key, with the screen drawn by `draw` (again when the window's
// size changes meanwhile). Ctrl-C, which a key script types as code 3, ends
// the wait as the terminal's Ctrl-C does.
Text AwaitKey(View& v, const std::function<void()>& draw) {
    FitWindow(v);
    // Keys already typed (a paste) are taken first: the sheet is drawn once
    // they are used up, not before every one of them.
    if (!KeysInBuffer()) draw();
    while (!WaitKeyOrTimer(SecondsTimer() + kWindowCheckSeconds))
        if (FitWindow(v)) draw();
    const Text key = ReadKey();
    if (key == Text(1, char(kCtrlC))) throw RunEnded{kInterruptedStatus};
    return key;
}

// ---- drawing ----------------------------------------------------------------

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
// Near the largest double the rounded figure may lie beyond it (1.8E+308):
// that text is kept as it is, already in RealText's exponent form.
Text RoundedText(double x, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*G", digits, x);
    const double rounded = std::strtod(buf, nullptr);
    return std::isfinite(rounded) ? RealText(rounded) : Text(buf);
}

// A number's RealText, with fewer digits where it does not fit in `width`.
Text ShortNumber(double x, size_t width) {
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
    const size_t room = size_t(Width()) - address.size() - Text(" ").size() - Text(" = ").size();
    const Text value = Abridged(ValueText(cell), room / 2);
    return address + " " + Abridged(cell.contents, room - value.size()) + " = " + value;
}

int ColumnStart(int shown) { return kRowLabelWidth + 1 + shown * kColumnWidth; }

void DrawColumnLetters(const View& v) {
    Text letters(kRowLabelWidth, ' ');
    for (int i = 0; i < ShownColumns(); ++i)
        letters += Fitted(Text(kColumnWidth / 2, ' ') + char('A' + v.corner.col + i), kColumnWidth);
    PrintAt(kLetterRow, 1, Fitted(letters, size_t(Width())), kBright);
}

// The cells of a row as shown: numbers and errors to the right of the
// column, a blank after them; labels from its left, running on over empty cells.
Text GridRowText(const View& v, int row) {
    const int shown = ShownColumns();
    Text line(size_t(shown * kColumnWidth), ' ');
    for (int i = 0; i < shown; ++i) {
        const SheetCell& cell = v.sheet.At({v.corner.col + i, row});
        const size_t start = size_t(i * kColumnWidth);
        if (cell.kind == CellKind::Empty) continue;
        if (cell.kind == CellKind::Label) {
            int end = i + 1;
            while (end < shown && v.sheet.At({v.corner.col + end, row}).kind == CellKind::Empty) ++end;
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
    PrintAt(screenRow, kRowLabelWidth + 1, Fitted(cells, size_t(Width() - kRowLabelWidth)), kNormal);
    if (row != v.cursor.row) return;
    const int column = v.cursor.col - v.corner.col;
    PrintAt(screenRow, ColumnStart(column), cells.substr(size_t(column * kColumnWidth), kColumnWidth), kBlack,
            kNormal);
}

void DrawHelpLine() {
    PrintAt(HelpRow(), 1, kHelpLine, kBlack, kNormal);
    TabTo(Width());
    SetColours(kNormal, kBlack);
}

// The print position stands on the current cell.
void ParkCursor(const View& v) {
    MoveCursor(kFirstGridRow + v.cursor.row - v.corner.row, ColumnStart(v.cursor.col - v.corner.col));
    SetColours(kNormal, kBlack);
}

// The whole screen, with `line` on the message line.
void DrawSheet(const View& v, const Text& line) {
    PrintAt(kStatusRow, 1, Fitted(StatusText(v), size_t(Width())), kNormal);
    PrintAt(kMessageRow, 1, Fitted(line, size_t(Width())), kNormal);
    DrawColumnLetters(v);
    for (int i = 0; i < ShownRows(); ++i) DrawGridRow(v, i);
    DrawHelpLine();
    ParkCursor(v);
}

// ---- moving -------------------------------------------------------------------

// Arrows move one cell, PgUp and PgDn a screen of rows, Home to A1; Del blanks the cell.
void MoveKey(View& v, uint8_t scan) {
    const Address c = v.cursor, k = v.corner;
    const int page = ShownRows();
    switch (scan) {
        case kScanUp: MoveTo(v, {c.col, c.row - 1}, k); break;
        case kScanDown: MoveTo(v, {c.col, c.row + 1}, k); break;
        case kScanLeft: MoveTo(v, {c.col - 1, c.row}, k); break;
        case kScanRight: MoveTo(v, {c.col + 1, c.row}, k); break;
        case kScanPgUp: MoveTo(v, {c.col, c.row - page}, {k.col, k.row - page}); break;
        case kScanPgDn: MoveTo(v, {c.col, c.row + page}, {k.col, k.row + page}); break;
        case kScanHome: MoveTo(v, {0, 0}, {0, 0}); break;
        case kScanDel: v.sheet.Blank(v.cursor); break;
        default: break;
    }
}

// ---- typing on the message line ---------------------------------------------------

// Reads a line typed after the prompt, starting from `line`: Enter gives it,
// Esc gives nothing, Backspace takes back the last character.
std::optional<Text> AskLine(View& v, const Text& prompt, Text line = Text()) {
    for (;;) {
        const Text key = AwaitKey(v, [&] {
            const size_t room = size_t(Width()) - 1 - prompt.size();
            const Text shown = line.size() > room ? line.substr(line.size() - room) : line;
            DrawSheet(v, prompt + shown);
            MoveCursor(kMessageRow, int(prompt.size() + shown.size()) + 1);
        });
        if (key.size() > 1) continue;
        const uint8_t code = uint8_t(key[0]);
        if (code == kEnter) return line;
        if (code == uint8_t(kEscKey)) return std::nullopt;
        if (code == kBackspace && !line.empty()) line.pop_back();
        if (code >= 32 && line.size() < kMaxEntry) line += key;
    }
}

// A typed line that is not empty, trimmed, or nothing.
std::optional<Text> AskEntry(View& v, const Text& prompt, const Text& line = Text()) {
    auto typed = AskLine(v, prompt, line);
    if (!typed || Trimmed(*typed).empty()) return std::nullopt;
    return Trimmed(*typed);
}

// A typed range, or nothing (with the message set when it names none).
std::optional<CellRange> AskRange(View& v, const Text& prompt, const Text& line = Text()) {
    const auto typed = AskEntry(v, prompt, line);
    if (!typed) return std::nullopt;
    const auto range = ParseRange(*typed);
    if (!range) v.message = "Δεν είναι περιοχή: "_t + *typed + " (μια περιοχή γράφεται A1:A9)"_t;
    return range;
}

enum class Answer { Yes, No, Back };

// A question answered Ν (or Enter) for yes, Ο for no, Esc to go back; Latin
// and Greek keys alike, any other key beeps.
Answer AskYesNo(View& v, const Text& question) {
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, question); });
        if (key.size() == 1 && (key[0] == char(kEnter) || LatinKey(key[0]) == 'N')) return Answer::Yes;
        if (key.size() == 1 && LatinKey(key[0]) == 'O') return Answer::No;
        if (key == Text(1, kEscKey)) return Answer::Back;
        Beep();
    }
}

void NumberEntry(View& v, const Text& first) {
    if (auto typed = AskEntry(v, "Αριθμός: "_t, first)) v.message = v.sheet.EnterNumber(v.cursor, *typed);
}

void LabelEntry(View& v) {
    if (auto typed = AskLine(v, "Ετικέτα: "_t); typed && !Trimmed(*typed).empty()) v.sheet.EnterLabel(v.cursor, *typed);
}

// ---- files --------------------------------------------------------------------------

Text FileErrorText(const Text& what, const Text& name, int16_t code) { return what + name + ": " + ErrorText(code); }

// Writes the lines to the named file, which is replaced only once all is
// written; false, with the message saying why, when it cannot be written.
bool WriteLines(View& v, const Text& name, const std::vector<Text>& lines) {
    try {
        OpenOutput(1, name);
        for (const Text& line : lines) Channel(1).Print(line, true);
        CloseChannel(1);
        return true;
    } catch (const Failure& f) {
        CloseAllChannels(false);
        v.message = FileErrorText("Αδύνατη η εγγραφή του "_t, name, f.code);
        return false;
    }
}

bool IsCsvName(const Text& name);

// The replace question on the message line: Ν or N (either case) says yes;
// Ο or O (either case) and Esc say no; other keys beep.
bool AgreesToReplace(View& v, const Text& name) {
    const Text question = ReplaceQuestion(name, size_t(Width() - 1));
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, question); });
        if (IsYesKey(key)) return true;
        if (IsNoKey(key)) return false;
        Beep();
    }
}

// The name of a file to write, asked with the prompt (offering `offered`)
// until it names no existing file, the sheet's own file `own`, or one the
// user agrees to replace; after a no it is asked again with nothing offered.
// Nothing when no name is given.
std::optional<Text> AskFileToWrite(View& v, const Text& prompt, const Text& offered = Text(),
                                   const Text& own = Text()) {
    auto name = AskEntry(v, prompt, offered);
    while (name && *name != own && WouldReplaceFile(*name) && !AgreesToReplace(v, *name)) name = AskEntry(v, prompt);
    return name;
}

// Asks for the sheet file's name (the last one offered) and saves the sheet
// there; true once it is saved. A name ending in ".csv" gets the values as
// CSV, as /W writes them: the sheet itself is not saved then.
bool SaveSheet(View& v) {
    const auto name = AskFileToWrite(v, "Φύλαξη του φύλλου στο αρχείο: "_t, v.fileName, v.fileName);
    if (name && IsCsvName(*name)) {
        if (WriteLines(v, *name, CsvLines(v.sheet)))
            v.message = "Οι τιμές γράφτηκαν στο "_t + *name + " ως CSV· το φύλλο με τους τύπους δεν φυλάχτηκε"_t;
        return false;
    }
    if (!name || !WriteLines(v, *name, SheetFileLines(v.sheet))) return false;
    v.sheet.MarkSaved();
    v.fileName = *name;
    v.message = "Φυλάχτηκε στο "_t + *name;
    return true;
}

// Whether the sheet may be given up: it has no unsaved changes, or the user
// saves them (and the save succeeds) or answers that they go.
bool MayDiscard(View& v) {
    if (!v.sheet.Changed()) return true;
    switch (AskYesNo(v, "Το φύλλο άλλαξε. Να φυλαχτεί; (Ν/ο, Esc: επιστροφή)"_t)) {
        case Answer::Yes: return SaveSheet(v);
        case Answer::No: return true;
        default: return false;
    }
}

bool IsCsvName(const Text& name) {
    if (name.size() < 4) return false;
    return LatinUpper(name.substr(name.size() - 4)) == ".CSV";
}

// A file's text in code page 737, from whichever character set it is in.
Text FileText(const Text& name) { return ReadTextFile(name, kSheetFileBytes); }

// ---- the menu's commands ------------------------------------------------------------

bool EnterCommand(View& v) {
    if (auto typed = AskEntry(v, "Τύπος: "_t)) v.message = v.sheet.EnterFormula(v.cursor, *typed);
    return true;
}

// Stores `function` of a typed range as the current cell's formula.
void RangeFormula(View& v, const Text& prompt, const Text& function) {
    if (const auto range = AskRange(v, prompt)) {
        v.message = v.sheet.EnterFormula(v.cursor, function + "(" + AddressText(range->first) + ":" +
                                                       AddressText(range->last) + ")");
    }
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
    if (const auto to = ParseAddress(*typed)) MoveTo(v, *to, v.corner);
    else v.message = "Δεν είναι κελί: "_t + *typed + " (τα κελιά είναι A1 έως Z99)"_t;
    return true;
}

bool CopyCommand(View& v) {
    const auto from = AskRange(v, "Αντιγραφή από: "_t, AddressText(v.cursor));
    if (!from) return true;
    const auto to = AskRange(v, "Αντιγραφή του "_t + RangeText(*from) + " στο: "_t);
    if (!to) return true;
    const Text refused = v.sheet.Copy(*from, *to);
    v.message = refused.empty() ? "Αντιγράφηκε το "_t + RangeText(*from) + " στο "_t + RangeText(*to) : refused;
    return true;
}

bool SaveCommand(View& v) {
    SaveSheet(v);
    return true;
}

bool WriteCommand(View& v) {
    const auto name = AskFileToWrite(v, "Οι τιμές σε αρχείο CSV: "_t);
    if (name && WriteLines(v, *name, CsvLines(v.sheet))) v.message = "Οι τιμές γράφτηκαν στο "_t + *name;
    return true;
}

bool ExportCommand(View& v) {
    const auto range = AskRange(v, "Εξαγωγή για το NUVRA (μία στήλη: σειρά, δύο: ζεύγη): "_t);
    if (!range) return true;
    Text refused;
    const auto lines = DataFileLines(v.sheet, *range, refused);
    if (!lines) {
        v.message = refused;
        return true;
    }
    if (lines->empty()) {
        v.message = "Η περιοχή "_t + RangeText(*range) + " δεν έχει αριθμούς"_t;
        return true;
    }
    const auto name = AskFileToWrite(v, "Αρχείο δεδομένων: "_t);
    if (name && WriteLines(v, *name, *lines))
        v.message = "Γράφτηκαν "_t + std::to_string(lines->size()) + (lines->size() == 1 ? " γραμμή"_t : " γραμμές"_t) +
                    " στο "_t + *name;
    return true;
}

// Whether the mark of a CSV item that reads either way ("1.234") parts
// thousands (Ν) or decimals (Ο or Esc); true for a decimal comma.
bool AskDecimalComma(View& v, const std::string& item) {
    const bool dot = item.find('.') != std::string::npos;
    const std::optional<double> grouped = CsvNumber(item, dot);
    const Text question = "'"_t + Text(item).substr(0, 20) + "': " + (dot ? "η τελεία"_t : "το κόμμα"_t) +
                          " χωρίζει χιλιάδες ("_t + ExactNumberText(grouped.value_or(0)) + "); (Ν/Ο)"_t;
    return (AskYesNo(v, question) == Answer::Yes) == dot;
}

// Reads a sheet file, or imports a file whose name ends in ".csv", in place
// of the sheet once its unsaved changes are dealt with.
bool LoadCommand(View& v) {
    const auto name = AskEntry(v, "Φόρτωση από το αρχείο (.csv: εισαγωγή τιμών): "_t);
    if (!name) return true;
    const bool csv = IsCsvName(*name);
    Sheet loaded;
    Text note;
    try {
        const Text text = FileText(*name);
        if (csv) {
            note = ReadCsvFile(text, loaded, [&v](const std::string& item) { return AskDecimalComma(v, item); });
        } else if (const Text refused = ReadSheetFile(text, loaded); !refused.empty()) {
            v.message = "Δεν φορτώθηκε: "_t + refused;
            return true;
        }
    } catch (const Failure& f) {
        v.message = FileErrorText("Αδύνατη η ανάγνωση του "_t, *name, f.code);
        return true;
    }
    if (!MayDiscard(v)) return true;
    v.sheet = std::move(loaded);
    v.fileName = csv ? Text() : *name;  // a sheet saved later is no CSV file
    MoveTo(v, {0, 0}, {0, 0});
    v.message = (csv ? "Εισήχθη το "_t : "Φορτώθηκε το "_t) + *name + (note.empty() ? Text() : "; " + note);
    return true;
}

bool QuitCommand(View& v) { return !MayDiscard(v); }

// A menu command: its key, the word shown after it and what it does; false
// leaves the program.
struct Command {
    char key;
    const char* word;
    bool (*run)(View&);
};

// The menu's two lines.
constexpr Command kMenu[2][6] = {
    {{'E', "Τύπος", EnterCommand}, {'A', "Μέσος όρος", AverageCommand}, {'T', "Σύνολο", TotalCommand},
     {'C', "Υπολογισμός", CalcCommand}, {'B', "Σβήσιμο", BlankCommand}, {'G', "Μετάβαση", GotoCommand}},
    {{'R', "Αντιγραφή", CopyCommand}, {'S', "Φύλαξη", SaveCommand}, {'L', "Φόρτωση", LoadCommand},
     {'W', "CSV", WriteCommand}, {'X', "Εξαγωγή", ExportCommand}, {'Q', "Τέλος", QuitCommand}},
};

const Text kMenuPrompt = "Μενού: "_t;
const Text kMenuEnd = "  Esc: πίσω"_t;

// The menu: on rows 1 and 2, each command's key bright before its word.
void DrawMenu(const View& v) {
    DrawSheet(v, Text());
    for (int line = 0; line < 2; ++line) {
        const int row = kStatusRow + line;
        Text text = line == 0 ? kMenuPrompt : Text(kMenuPrompt.size(), ' ');
        for (const Command& c : kMenu[line]) text += Text(1, c.key) + " " + Cp737(c.word) + "  ";
        if (line == 1) text = text.substr(0, text.size() - 2) + kMenuEnd;
        PrintAt(row, 1, Fitted(text, size_t(Width())), kNormal);
        int column = int(kMenuPrompt.size()) + 1;
        for (const Command& c : kMenu[line]) {
            PrintAt(row, column, Text(1, c.key), kBright);
            column += int(Cp737(c.word).size()) + 4;
        }
    }
    ParkCursor(v);
}

// The command of a key typed on the menu: Latin or Greek letters in either
// case, and ";", which the Q key types on a Greek keyboard.
const Command* MenuCommand(const Text& key) {
    const char letter = key.size() == 1 && key[0] == ';' ? 'Q' : key.size() == 1 ? LatinKey(key[0]) : 0;
    for (const auto& line : kMenu)
        for (const Command& c : line)
            if (c.key == letter) return &c;
    return nullptr;
}

// The menu until a command or Esc; false when the command leaves the program.
bool RunMenu(View& v) {
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawMenu(v); });
        if (key == Text(1, kEscKey)) return true;
        if (const Command* c = MenuCommand(key)) return c->run(v);
        Beep();
    }
}

// ---- the help screen ------------------------------------------------------------------

// Twenty-three lines: the last row is the key hint's, and the one before it
// stays clear so that nothing scrolls.
void ShowHelpScreen(View& v) {
    static const Text lines[] = {
        " TABRIX  -  λογιστικό φύλλο με 26 στήλες (A έως Z) και 99 γραμμές"_t,
        "",
        " Κίνηση     βέλη: ένα κελί   PgUp, PgDn: μια οθόνη   Home: στο A1"_t,
        " Εισαγωγή   + αριθμός, π.χ. +12.5         ' ετικέτα, π.χ. 'Πωλήσεις 1993"_t,
        "            = τύπος (όπως το /E)          Del: σβήνει το τρέχον κελί"_t,
        "            Enter: καταχώριση, Esc: ακύρωση, Backspace: σβήνει ένα χαρακτήρα"_t,
        " Τύποι      αριθμοί και κελιά με + - * / ( ) και = <> < > <= >= (1 ή 0);"_t,
        "            το $ κρατά στήλη ή γραμμή ίδια στην αντιγραφή: $A$1, A$1, $A1"_t,
        " Συναρτήσεις SUM MEAN MIN MAX COUNT STDEV VAR MEDIAN περιοχών και λιστών,"_t,
        "            π.χ. SUM(A1:A9;C1), χωρίς τα κενά κελιά και τις ετικέτες,"_t,
        "            ABS(x) SQRT(x) INT(x) ROUND(x;ψηφία) IF(συνθήκη;ναι;όχι)"_t,
        " Μενού: το / το ανοίγει, το Esc το κλείνει. Πατήστε το γράμμα της εντολής:"_t,
        "   E  τύπος στο τρέχον κελί          C  υπολογισμός όλων των τύπων ξανά"_t,
        "   A  μέσος όρος μιας περιοχής       T  σύνολο μιας περιοχής"_t,
        "   B  σβήσιμο του τρέχοντος κελιού   G  μετάβαση σε ένα κελί"_t,
        "   R  αντιγραφή κελιών σε περιοχή    X  στήλη ή ζεύγη σε αρχείο του NUVRA"_t,
        "   S  φύλαξη του φύλλου              L  φόρτωση φύλλου ή εισαγωγή .csv"_t,
        "   W  οι τιμές σε αρχείο CSV         Q  τέλος (και Esc, Ctrl-C)"_t,
        "   Τα ελληνικά γράμματα ισχύουν όπως τα πλήκτρα τους: /Α μέσος, /Τ σύνολο"_t,
        "",
        " Κάθε αλλαγή υπολογίζει αμέσως τους τύπους. Σφάλματα στα κελιά: #DIV/0"_t,
        " διαίρεση με το μηδέν, #CYCLE κυκλική αναφορά, #NUM αριθμός εκτός ορίων,"_t,
        " #VALUE ετικέτα αντί αριθμού. Στο τέλος ρωτά αν θα φυλαχτούν οι αλλαγές."_t,
    };
    AwaitKey(v, [] {
        SetColours(kNormal, kBlack);
        ClearScreen();
        for (const Text& line : lines) PrintText(line, true);
        PrintAt(HelpRow(), 1, "", kBlack, kNormal);
        TabTo(30);
        PrintText("* Πατήστε ένα πλήκτρο *"_t, false);
        TabTo(Width());
        SetColours(kNormal, kBlack);
    });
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
    if (c == '/') return RunMenu(v);
    if (c == kEscKey) return !MayDiscard(v);
    if (c == '+') NumberEntry(v, Text());
    else if ((c >= '0' && c <= '9') || c == '.' || c == '-') NumberEntry(v, key);
    else if (c == '\'') LabelEntry(v);
    else if (c == '=') EnterCommand(v);
    else if (LatinKey(c) == 'H') ShowHelpScreen(v);
    return true;
}

// One key on the sheet; nothing while the program goes on, else its exit
// status. Ctrl-C leaves as /Q does, with the status of an interrupt, and so
// does the Esc that leaves while the window is too small to show the sheet
// (the question shows once the window is enlarged); a second Ctrl-C or Esc
// at the question ends the program at once.
std::optional<int> SheetStep(View& v) {
    const Text message = v.message;
    v.message.clear();
    try {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, message); });
        if (!SheetKey(v, key)) return 0;
    } catch (const RunEnded& end) {
        if (end.status != kInterruptedStatus && end.status != 0) throw;
        if (MayDiscard(v)) return end.status;
    } catch (const Failure& f) {
        v.message = "Σφάλμα: "_t + ErrorText(f.code);
    }
    return std::nullopt;
}

}  // namespace

int RunTabrix() {
    View v;
    SetColours(kNormal, kBlack);
    ClearScreen();
    std::optional<int> status;
    while (!status) status = SheetStep(v);
    ShutdownConsole(true);
    return *status;
}
