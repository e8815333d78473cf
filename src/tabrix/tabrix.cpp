// TABRIX: the sheet on the screen, its keys, the menu and its commands.
//
// The screen takes the whole window (at least 80 x 25): row 1 is the status
// line (the current cell's address, contents and value), row 2 the message
// line (prompts and typing, messages; rows 1 to 4 hold the menu while it is
// open), row 3 the column letters, then as many rows of the sheet as fit,
// and the last row the help line. Each column takes its width and a blank
// after a four-character row number, as many columns as fit across.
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
#include "console/numbers.h"
#include "files/channels.h"
#include "files/csv.h"
#include "kit/errortab.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "tabrix/sheet.h"

namespace {

constexpr int kStatusRow = 1, kMessageRow = 2, kLetterRow = 3, kFirstGridRow = 4;
constexpr int kRowLabelWidth = 4;
// How often the window's size is looked at while a key is awaited.
constexpr double kWindowCheckSeconds = 0.25;

constexpr uint8_t kScanF2 = kScanF1 + 1, kScanF3 = kScanF1 + 2, kScanF4 = kScanF1 + 3;
constexpr uint8_t kCtrlC = 3, kBackspace = 8, kEnter = 13, kCtrlY = 25, kCtrlZ = 26;
constexpr int kNormal = 7, kBright = 15, kBlack = 0;
// The exit status after Ctrl-C, as a shell gives it for SIGINT.
constexpr int kInterruptedStatus = 130;
// A sheet or CSV file is read no further than the most a sheet holds and
// its lines' addresses.
constexpr size_t kSheetFileBytes = kMaxSheetBytes + kMaxFilledCells * 16;

const Text kHelpLine = " / Μενού  + Αριθμός  ' Ετικέτα  = Τύπος  H Βοήθεια  Βέλη PgUp PgDn Home: κίνηση"_t;

struct View {
    Sheet sheet;
    Address cursor;  // the current cell
    Address corner;  // the top left cell shown
    Text message;    // shown on the message line until the next key
    Text fileName;   // the sheet file it was read from or saved to
    Text sought;     // the text last searched for
};

// ---- the window ---------------------------------------------------------------

int Width() { return ScreenColumns(); }
int HelpRow() { return ScreenRows(); }
int ShownRows() { return std::min(kSheetRows, ScreenRows() - kFirstGridRow); }
// The screen columns a sheet column takes: its width and a blank.
int Span(const Sheet& sheet, int col) { return sheet.Width(col) + 1; }

// How many columns from `first` fit across the window (at least one).
int ColumnsFrom(const Sheet& sheet, int first) {
    int shown = 0;
    for (int room = Width() - kRowLabelWidth; first + shown < kSheetColumns; ++shown) {
        room -= Span(sheet, first + shown);
        if (room < 0) break;
    }
    return std::max(1, shown);
}

int ShownColumns(const View& v) { return ColumnsFrom(v.sheet, v.corner.col); }

int Clamp(int x, int low, int high) { return x < low ? low : x > high ? high : x; }

// Keeps `first`, the first of `shown` places out of `count`, so that `at` is shown.
int Scrolled(int first, int at, int shown, int count) {
    if (at < first) first = at;
    if (at >= first + shown) first = at - shown + 1;
    return Clamp(first, 0, count - shown);
}

// The cursor moved to `to` and the top left cell kept near `corner`, so
// that the cursor shows; columns scroll by their widths.
void MoveTo(View& v, Address to, Address corner) {
    v.cursor = {Clamp(to.col, 0, kSheetColumns - 1), Clamp(to.row, 0, kSheetRows - 1)};
    int first = Clamp(std::min(corner.col, v.cursor.col), 0, kSheetColumns - 1);
    while (v.cursor.col >= first + ColumnsFrom(v.sheet, first)) ++first;
    v.corner.col = first;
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

// A number with every digit it needs where that fits in `width`, else its
// RealText, with fewer digits where that does not fit.
Text ShortNumber(double x, size_t width) {
    if (Text exact = ExactNumberText(x); exact.size() <= width) return exact;
    Text t = RealText(x);
    for (int digits = 6; t.size() > width && digits >= 1; --digits) t = RoundedText(x, digits);
    return t;
}

// A number's value as its format shows it; without a format, in at most
// `width` characters, "%" after a hundred times it for a number typed with "%".
Text NumberShown(const SheetCell& cell, std::optional<NumberFormat> format, size_t width) {
    if (format) return FormattedNumber(cell.value.number, *format).value_or(ShortNumber(cell.value.number, width));
    if (!ShownAsPercent(cell)) return ShortNumber(cell.value.number, width);
    return ShortNumber(cell.value.number * 100, width - 1) + "%";
}

// The text cut to `width` characters, ending in "..." where it was cut.
Text Abridged(const Text& text, size_t width) {
    return text.size() <= width ? text : text.substr(0, width - 3) + "...";
}

// "A3: SUM(A1:A2) = 42", a number's value with every digit it needs.
// Contents too long for the line are cut short, so that the value always
// shows; a label's value takes at most half the room.
Text StatusText(const View& v) {
    const SheetCell& cell = v.sheet.At(v.cursor);
    const Text address = AddressText(v.cursor) + ":";
    if (cell.kind == CellKind::Empty) return address;
    const size_t room = size_t(Width()) - address.size() - Text(" ").size() - Text(" = ").size();
    const bool plainNumber = cell.value.kind == Value::Number && !ShownAsPercent(cell);
    const Text value = Abridged(plainNumber ? ExactNumberText(cell.value.number) : ValueText(cell), room / 2);
    return address + " " + Abridged(cell.contents, room - value.size()) + " = " + value;
}

// Where the shown column starts on a grid row's text, from 0.
size_t Offset(const View& v, int shown) {
    size_t offset = 0;
    for (int i = 0; i < shown; ++i) offset += size_t(Span(v.sheet, v.corner.col + i));
    return offset;
}

int ColumnStart(const View& v, int shown) { return kRowLabelWidth + 1 + int(Offset(v, shown)); }

void DrawColumnLetters(const View& v) {
    Text letters(kRowLabelWidth, ' ');
    for (int i = 0; i < ShownColumns(v); ++i) {
        const int col = v.corner.col + i;
        letters += Fitted(Text(size_t(Span(v.sheet, col) / 2), ' ') + ColumnText(col), size_t(Span(v.sheet, col)));
    }
    PrintAt(kLetterRow, 1, Fitted(letters, size_t(Width())), kBright);
}

// The cells of a row as shown: numbers and errors to the right of the
// column, a blank after them; labels from its left, running on over empty cells.
Text GridRowText(const View& v, int row) {
    const int shown = ShownColumns(v);
    Text line(Offset(v, shown), ' ');
    for (int i = 0; i < shown; ++i) {
        const SheetCell& cell = v.sheet.At({v.corner.col + i, row});
        const size_t start = Offset(v, i);
        if (cell.kind == CellKind::Empty) continue;
        if (cell.value.kind == Value::Label) {  // a label, or a formula's text
            int end = i + 1;
            while (end < shown && v.sheet.At({v.corner.col + end, row}).kind == CellKind::Empty) ++end;
            const Text label = ValueText(cell).substr(0, Offset(v, end) - start);
            line.replace(start, label.size(), label);
            continue;
        }
        const size_t room = size_t(v.sheet.Width(v.corner.col + i));
        const Address a{v.corner.col + i, row};
        Text value = cell.value.kind == Value::Number ? NumberShown(cell, v.sheet.FormatOf(a), room)
                                                      : ValueText(cell).substr(0, room);
        if (value.size() > room) value = Text(room, '#');  // no shorter form fits
        line.replace(start + room - value.size(), value.size(), value);
    }
    return line;
}

void DrawGridRow(const View& v, int shown) {
    const int row = v.corner.row + shown;
    const int screenRow = kFirstGridRow + shown;
    const Text number = std::to_string(row + 1);
    PrintAt(screenRow, 1, Fitted(Text(number.size() < 3 ? 3 - number.size() : 0, ' ') + number, kRowLabelWidth),
            kBright);
    const Text cells = GridRowText(v, row);
    PrintAt(screenRow, kRowLabelWidth + 1, Fitted(cells, size_t(Width() - kRowLabelWidth)), kNormal);
    if (row != v.cursor.row) return;
    const int column = v.cursor.col - v.corner.col;
    PrintAt(screenRow, ColumnStart(v, column), cells.substr(Offset(v, column), size_t(Span(v.sheet, v.cursor.col))),
            kBlack, kNormal);
}

void DrawHelpLine() {
    PrintAt(HelpRow(), 1, kHelpLine, kBlack, kNormal);
    TabTo(Width());
    SetColours(kNormal, kBlack);
}

// The print position stands on the current cell.
void ParkCursor(const View& v) {
    MoveCursor(kFirstGridRow + v.cursor.row - v.corner.row, ColumnStart(v, v.cursor.col - v.corner.col));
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

// How a prompt's line starts: an answer offered, which the first character
// typed replaces (Right, End, Home, Backspace or Del make it editable
// first), or text being edited.
enum class Start { Offered, Editing };

// A line being typed: its text, the place typed at, and whether it is
// still an offered answer.
struct TypedLine {
    Text text;
    size_t at = 0;
    bool offered = false;
    size_t limit = kMaxEntry - 1;  // a label's mark goes before it in the cell

    // Acts on a key other than Enter and Esc; false when it cannot (the line is full).
    bool Key(const Text& key) {
        if (key.size() > 1) return Move(uint8_t(key[1]));
        const uint8_t code = uint8_t(key[0]);
        if (code == kBackspace) {
            offered = false;
            if (at > 0) text.erase(--at, 1);
            return true;
        }
        if (code < 32) return true;
        if (offered) {
            offered = false;
            text.clear();
            at = 0;
        }
        if (text.size() >= limit) return false;
        text.insert(at++, key);
        return true;
    }

    bool Move(uint8_t scan) {
        switch (scan) {
            case kScanLeft: at -= at > 0; break;
            case kScanRight: at += at < text.size(); break;
            case kScanHome: at = 0; break;
            case kScanEnd: at = text.size(); break;
            case kScanDel:
                if (at < text.size()) text.erase(at, 1);
                break;
            default: return true;  // not an editing key: the offer stands
        }
        offered = false;
        return true;
    }
};

// Reads a line typed after the prompt, starting from `line`: Enter gives it,
// Esc gives nothing; the arrows, Home and End move in it, Backspace and Del
// take a character back. An offered line shows reversed until it is
// replaced or edited. A key that would make the line longer than a cell
// holds beeps, and the status line says why; `note` stands there until the
// first key.
std::optional<Text> AskLine(View& v, const Text& prompt, Text line = Text(), Start start = Start::Offered,
                            Text note = Text()) {
    TypedLine typed{line, line.size(), start == Start::Offered && !line.empty()};
    for (;;) {
        const Text key = AwaitKey(v, [&] {
            const size_t room = size_t(Width()) - 1 - prompt.size();
            const size_t first = typed.at > room ? typed.at - room : 0;
            const Text shown = typed.text.substr(first, room);
            DrawSheet(v, prompt + shown);
            if (!note.empty()) PrintAt(kStatusRow, 1, Fitted(note, size_t(Width())), kBright);
            if (typed.offered) PrintAt(kMessageRow, int(prompt.size()) + 1, shown, kBlack, kNormal);
            MoveCursor(kMessageRow, int(prompt.size() + typed.at - first) + 1);
            SetColours(kNormal, kBlack);
        });
        note.clear();
        if (key == Text(1, char(kEnter))) return typed.text;
        if (key == Text(1, kEscKey)) return std::nullopt;
        if (!typed.Key(key)) {
            Beep();
            note = "Ένα κελί χωρά ως "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t;
        }
    }
}

// A typed line that is not empty, trimmed, or nothing.
std::optional<Text> AskEntry(View& v, const Text& prompt, const Text& line = Text(), Start start = Start::Offered) {
    auto typed = AskLine(v, prompt, line, start);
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

// A number or a formula, started by "+" (nothing typed yet) or by its first character.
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

void NumberEntry(View& v, const Text& first) {
    AskCellEntry(v, "Αριθμός: "_t, first, Start::Editing, [&](const Text& t) { return v.sheet.EnterNumber(v.cursor, t); });
}

void LabelEntry(View& v) {
    AskCellEntry(v, "Ετικέτα: "_t, Text(), Start::Editing, [&](const Text& t) { return v.sheet.EnterLabel(v.cursor, t); });
}

// An entry started by a letter, '@', '"' or '(': a formula when it reads as
// one, else a label (Sheet::Enter).
void TypedEntry(View& v, const Text& first) {
    AskCellEntry(v, "Καταχώριση: "_t, first, Start::Editing, [&](const Text& t) { return v.sheet.Enter(v.cursor, t); });
}

// The current cell's contents opened for editing, the cursor at their end:
// a label after its "'", a number, a formula after "=". Enter stores what is
// there as typed on the sheet; an empty cell starts an empty entry.
void EditEntry(View& v) {
    const SheetCell& cell = v.sheet.At(v.cursor);
    const Text contents = (cell.kind == CellKind::Formula ? "=" : "") + cell.contents;
    AskCellEntry(v, "Διόρθωση: "_t, contents, Start::Editing, [&](const Text& t) { return v.sheet.Enter(v.cursor, t); });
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

void AskFormula(View& v) {
    AskCellEntry(v, "Τύπος: "_t, Text(), Start::Editing, [&](const Text& t) { return v.sheet.EnterFormula(v.cursor, t); });
}

// A formula typed afresh, or the current cell's contents edited when it holds something.
bool EnterCommand(View& v) {
    if (v.sheet.At(v.cursor).kind != CellKind::Empty) EditEntry(v);
    else AskFormula(v);
    return true;
}

// A one-key choice among the Latin letters given (the Greek letter on each
// key too); 0 for Esc, any other key beeps.
char AskLetter(View& v, const Text& question, const Text& letters) {
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, question); });
        if (key == Text(1, kEscKey)) return 0;
        const char letter = key.size() == 1 ? LatinKey(key[0]) : 0;
        if (letter && letters.find(letter) != Text::npos) return letter;
        Beep();
    }
}

// Inserts (count 1) or deletes (count -1) the row or the column of the current cell.
void ShiftAtCursor(View& v, int count) {
    const Text row = std::to_string(v.cursor.row + 1), col = ColumnText(v.cursor.col);
    const Text question = count > 0 ? "Εισαγωγή: Γ γραμμής πριν από την "_t + row + ", Σ στήλης πριν από τη "_t + col
                                    : "Διαγραφή: Γ της γραμμής "_t + row + ", Σ της στήλης "_t + col;
    const char letter = AskLetter(v, question + " (Esc: πίσω)"_t, "GS");  // Γ, Σ
    if (!letter) return;
    const bool columns = letter == 'S';
    const Text refused = v.sheet.Shift({columns, columns ? v.cursor.col : v.cursor.row, count});
    if (!refused.empty()) {
        v.message = refused;
        return;
    }
    const Text what = (columns ? "στήλη "_t + col : "γραμμή "_t + row);
    v.message = (count > 0 ? "Μπήκε νέα "_t : "Διαγράφηκε η "_t) + what;
    MoveTo(v, v.cursor, v.corner);
}

bool InsertCommand(View& v) {
    ShiftAtCursor(v, 1);
    return true;
}

bool DeleteCommand(View& v) {
    ShiftAtCursor(v, -1);
    return true;
}

// The current column's width, the one it has offered.
bool WidthCommand(View& v) {
    const int col = v.cursor.col;
    const Text prompt = "Πλάτος της στήλης "_t + ColumnText(col) + " (" + std::to_string(kNarrowest) + " έως "_t +
                        std::to_string(kWidest) + "): ";
    const auto typed = AskEntry(v, prompt, std::to_string(v.sheet.Width(col)));
    if (!typed) return true;
    const bool digits = typed->size() <= 3 && typed->find_first_not_of("0123456789") == Text::npos;
    v.message = v.sheet.SetWidth(col, digits ? std::stoi(*typed) : 0);
    MoveTo(v, v.cursor, v.corner);
    return true;
}

// The number format of the current cell (Κ) or of its column (Σ).
bool FormatCommand(View& v) {
    const Text cell = AddressText(v.cursor), col = ColumnText(v.cursor.col);
    const char letter = AskLetter(v, "Μορφή: Κ του κελιού "_t + cell + ", Σ της στήλης "_t + col + " (Esc: πίσω)"_t, "KS");
    if (!letter) return true;
    const bool column = letter == 'S';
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

// Sorts a block by one of its columns, ascending (Α) or descending (Φ).
bool SortCommand(View& v) {
    const auto block = AskRange(v, "Ταξινόμηση της περιοχής: "_t);
    if (!block) return true;
    const Text first = ColumnText(block->first.col), last = ColumnText(block->last.col);
    const auto key = AskEntry(v, "Κατά τη στήλη ("_t + first + (first == last ? Text() : " έως "_t + last) + "): ",
                              ColumnText(v.cursor.col >= block->first.col && v.cursor.col <= block->last.col
                                             ? v.cursor.col : block->first.col));
    if (!key) return true;
    const auto column = ParseAddress(*key + "1");
    if (!column || column->col < block->first.col || column->col > block->last.col) {
        v.message = "Η στήλη "_t + *key + " δεν είναι της περιοχής "_t + RangeText(*block);
        return true;
    }
    const char order = AskLetter(v, "Α αύξουσα ή Φ φθίνουσα σειρά; (Esc: πίσω)"_t, "AF");
    if (!order) return true;
    const Text refused = v.sheet.Sort(*block, column->col, order == 'F');
    v.message = refused.empty() ? "Ταξινομήθηκε το "_t + RangeText(*block) + " κατά τη στήλη "_t + ColumnText(column->col)
                                : refused;
    return true;
}

// Moves to the next (or previous) cell that holds the text sought.
void FindNext(View& v, bool forward) {
    if (v.sought.empty()) {
        v.message = "Πρώτα μια εύρεση με /N"_t;
        return;
    }
    const auto found = v.sheet.Find(v.sought, v.cursor, forward);
    if (!found) {
        v.message = "Δεν βρέθηκε: "_t + v.sought;
        return;
    }
    MoveTo(v, *found, v.corner);
    v.message = "Βρέθηκε στο "_t + AddressText(*found) + " (F3 επόμενο, F4 προηγούμενο)"_t;
}

bool FindCommand(View& v) {
    const auto typed = AskEntry(v, "Εύρεση: "_t, v.sought);
    if (!typed) return true;
    v.sought = *typed;
    FindNext(v, true);
    return true;
}

bool UndoCommand(View& v) {
    if (!v.sheet.Undo()) v.message = "Δεν υπάρχει αλλαγή για αναίρεση"_t;
    MoveTo(v, v.cursor, v.corner);  // a width undone
    return true;
}

bool RedoCommand(View& v) {
    if (!v.sheet.Redo()) v.message = "Δεν υπάρχει αλλαγή για επανάληψη"_t;
    MoveTo(v, v.cursor, v.corner);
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
    else v.message = "Δεν είναι κελί: "_t + *typed + " (τα κελιά είναι A1 έως IV9999)"_t;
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
        } else if (const Text refused = ReadSheetFile(text, loaded, &note); !refused.empty()) {
            v.message = "Δεν φορτώθηκε: "_t + refused;
            return true;
        }
    } catch (const Failure& f) {
        v.message = FileErrorText("Αδύνατη η ανάγνωση του "_t, *name, f.code);
        return true;
    }
    if (!MayDiscard(v)) return true;
    v.sheet.Replace(loaded);
    v.sheet.MarkSaved();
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

// The menu's lines: the first two hold the commands of old, the others those added since.
const std::vector<std::vector<Command>> kMenu = {
    {{'E', "Τύπος", EnterCommand}, {'A', "Μέσος όρος", AverageCommand}, {'T', "Σύνολο", TotalCommand},
     {'C', "Υπολογισμός", CalcCommand}, {'B', "Σβήσιμο", BlankCommand}, {'G', "Μετάβαση", GotoCommand}},
    {{'R', "Αντιγραφή", CopyCommand}, {'S', "Φύλαξη", SaveCommand}, {'L', "Φόρτωση", LoadCommand},
     {'W', "CSV", WriteCommand}, {'X', "Εξαγωγή", ExportCommand}, {'Q', "Τέλος", QuitCommand}},
    {{'U', "Αναίρεση", UndoCommand}, {'Y', "Επανάληψη", RedoCommand}, {'I', "Εισαγωγή", InsertCommand},
     {'D', "Διαγραφή", DeleteCommand}, {'K', "Πλάτος", WidthCommand}, {'F', "Μορφή", FormatCommand}},
    {{'O', "Ταξινόμηση", SortCommand}, {'N', "Εύρεση", FindCommand}},
};

const Text kMenuPrompt = "Μενού: "_t;
const Text kMenuEnd = "  Esc: πίσω"_t;

// The menu: on rows 1 to 4, each command's key bright before its word.
void DrawMenu(const View& v) {
    DrawSheet(v, Text());
    for (int line = 0; line < int(kMenu.size()); ++line) {
        const int row = kStatusRow + line;
        Text text = line == 0 ? kMenuPrompt : Text(kMenuPrompt.size(), ' ');
        for (const Command& c : kMenu[size_t(line)]) text += Text(1, c.key) + " " + Cp737(c.word) + "  ";
        if (line == 1) text = text.substr(0, text.size() - 2) + kMenuEnd;
        PrintAt(row, 1, Fitted(text, size_t(Width())), kNormal);
        int column = int(kMenuPrompt.size()) + 1;
        for (const Command& c : kMenu[size_t(line)]) {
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

// Two pages of twenty-three lines at most: the last row is the key hint's,
// and the one before it stays clear so that nothing scrolls. Any key goes
// to the next page, Esc back to the sheet.
void ShowHelpScreen(View& v) {
    static const std::vector<std::vector<Text>> pages = {
        {
            " TABRIX  -  λογιστικό φύλλο με 256 στήλες (A έως IV) και 9999 γραμμές"_t,
            " Κίνηση     βέλη: ένα κελί   PgUp, PgDn: μια οθόνη   Home: στο A1"_t,
            " Εισαγωγή   + αριθμός, π.χ. +12.5, 1,5, 10% (0,1)   ' ή \" ετικέτα: 'Πωλήσεις"_t,
            "            = τύπος   γράμμα, @ ή ( : τύπος όταν διαβάζεται ως τύπος, αλλιώς"_t,
            "            ετικέτα, π.χ. A1+B1, @SUM(A1:A3), Σύνολο (το H ανοίγει τη βοήθεια)"_t,
            "            F2: διόρθωση του κελιού   Del: σβήνει το κελί   F3, F4: εύρεση ξανά"_t,
            "            Ctrl-Z: αναίρεση   Ctrl-Y: επανάληψη (ως 100 αλλαγές)"_t,
            "            Enter: καταχώριση, Esc: ακύρωση, βέλη, Home, End, Backspace, Del:"_t,
            "            διόρθωση· μια απάντηση που προτείνεται αλλάζει με το πρώτο γράμμα"_t,
            " Μενού: το / το ανοίγει, το Esc το κλείνει. Πατήστε το γράμμα της εντολής:"_t,
            "   E  τύπος ή διόρθωση του κελιού    C  υπολογισμός όλων των τύπων ξανά"_t,
            "   A  μέσος όρος μιας περιοχής       T  σύνολο μιας περιοχής"_t,
            "   B  σβήσιμο του τρέχοντος κελιού   G  μετάβαση σε ένα κελί"_t,
            "   R  αντιγραφή κελιών σε περιοχή    X  στήλη ή ζεύγη σε αρχείο του NUVRA"_t,
            "   S  φύλαξη του φύλλου              L  φόρτωση φύλλου ή εισαγωγή .csv"_t,
            "   W  οι τιμές σε αρχείο CSV         Q  τέλος (και Esc, Ctrl-C)"_t,
            "   U  αναίρεση της τελευταίας αλλαγής  Y  επανάληψη της αναιρεμένης"_t,
            "   I  εισαγωγή γραμμής ή στήλης      D  διαγραφή γραμμής ή στήλης"_t,
            "   K  πλάτος της στήλης (3 έως 40)   F  μορφή αριθμών κελιού ή στήλης:"_t,
            "      G γενική, F2 δύο δεκαδικά, P1 ποσοστό, T2 1.234,56, C2 1,234.56"_t,
            "   O  ταξινόμηση περιοχής            N  εύρεση κειμένου ή αριθμού"_t,
            "   Τα ελληνικά γράμματα ισχύουν όπως τα πλήκτρα τους: /Α μέσος, /Τ σύνολο"_t,
        },
        {
            " Τύποι: αριθμοί, κελιά και \"κείμενα\" με + - * / ^ & ( ) και = <> < > <= >="_t,
            "        (μια σύγκριση δίνει 1 ή 0). Πρώτα τα πρόσημα, μετά το ^ από αριστερά"_t,
            "        (2^3^2 = 64, -2^2 = 4), μετά * /, + -, το & (ένωση κειμένων), στο"_t,
            "        τέλος οι συγκρίσεις. Το $ κρατά στήλη ή γραμμή ίδια στην αντιγραφή:"_t,
            "        $A$1, A$1, $A1. Η εισαγωγή και η διαγραφή μετακινούν τις αναφορές."_t,
            " Συναρτήσεις (ορίσματα με ; ή , και @ πριν από το όνομα, όπως στο sc):"_t,
            "   SUM MEAN MIN MAX STDEV VAR MEDIAN περιοχών και λιστών, π.χ. SUM(A1:A9;C1),"_t,
            "      χωρίς τα κενά κελιά και τις ετικέτες· AVERAGE και AVG: η MEAN"_t,
            "   COUNT      πόσοι αριθμοί, χωρίς κενά, ετικέτες και σφάλματα"_t,
            "   SUMPRODUCT(A1:A9;B1:B9)  άθροισμα γινομένων περιοχών ίδιου σχήματος"_t,
            "   CORREL(x;y)  SLOPE(y;x)  INTERCEPT(y;x)  συσχέτιση, κλίση, σταθερά ευθείας"_t,
            "   ABS(x) SQRT(x) INT(x) ROUND(x;ψηφία) MOD(x;y) POWER(x;y)"_t,
            "   EXP(x) LN(x) LOG10(x) PI()   IF(συνθήκη;ναι;όχι)"_t,
            " Σφάλματα στα κελιά: #DIV/0 διαίρεση με το μηδέν, #CYCLE κυκλική αναφορά,"_t,
            " #NUM αριθμός εκτός ορίων, #VALUE ετικέτα αντί αριθμού, #REF αναφορά σε"_t,
            " διαγραμμένο κελί, #FORMULA τύπος που κρατήθηκε ως κείμενο γιατί δεν"_t,
            " διαβάζεται (π.χ. πάνω από 100 επίπεδα παρενθέσεων και συναρτήσεων)."_t,
            " Ταξινόμηση: πρώτα οι αριθμοί, μετά τα κείμενα, τα σφάλματα, τα κενά· οι"_t,
            " τύποι μετακινούνται όπως σε αντιγραφή. Ένας αριθμός που δεν χωρά: ####."_t,
            " Ένα κελί χωρά ως 1000 χαρακτήρες, το φύλλο ως 1000000 κελιά με 64 MB"_t,
            " κειμένου. Κάθε αλλαγή υπολογίζει αμέσως τους τύπους· στο τέλος ρωτά αν"_t,
            " θα φυλαχτούν οι αλλαγές (μετρούν από την τελευταία φύλαξη)."_t,
        },
    };
    for (const std::vector<Text>& page : pages) {
        const Text key = AwaitKey(v, [&] {
            SetColours(kNormal, kBlack);
            ClearScreen();
            for (const Text& line : page) PrintText(line, true);
            PrintAt(HelpRow(), 1, "", kBlack, kNormal);
            TabTo(30);
            PrintText("* Πατήστε ένα πλήκτρο *"_t, false);
            TabTo(Width());
            SetColours(kNormal, kBlack);
        });
        if (key == Text(1, kEscKey)) break;
    }
    ClearScreen();
}

// ---- the sheet's keys -------------------------------------------------------------------

// Acts on a key typed on the sheet; false when the user leaves.
bool SheetKey(View& v, const Text& key) {
    if (key == ExtendedKey(kScanF2)) {
        EditEntry(v);
        return true;
    }
    if (key == ExtendedKey(kScanF3) || key == ExtendedKey(kScanF4)) {
        FindNext(v, key == ExtendedKey(kScanF3));
        return true;
    }
    if (key.size() > 1) {
        MoveKey(v, uint8_t(key[1]));
        return true;
    }
    const char c = key[0];
    if (c == '/') return RunMenu(v);
    if (c == kEscKey) return !MayDiscard(v);
    if (c == char(kCtrlZ)) UndoCommand(v);
    else if (c == char(kCtrlY)) RedoCommand(v);
    else if (c == '+') NumberEntry(v, Text());
    else if ((c >= '0' && c <= '9') || c == '.' || c == '-') NumberEntry(v, key);
    else if (c == '\'') LabelEntry(v);
    else if (c == '=') AskFormula(v);
    else if (LatinKey(c) == 'H') ShowHelpScreen(v);
    else if (LatinKey(c) || c == '@' || c == '"' || c == '(') TypedEntry(v, key);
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
        if (end.bySignal || (end.status != kInterruptedStatus && end.status != 0)) throw;
        if (MayDiscard(v)) return end.status;
    } catch (const Failure& f) {
        v.message = "Σφάλμα: "_t + ErrorText(f.code);
    } catch (const std::bad_alloc&) {
        v.message = "Δεν φτάνει η μνήμη: η εντολή δεν ολοκληρώθηκε, το φύλλο μένει ανοιχτό"_t;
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
