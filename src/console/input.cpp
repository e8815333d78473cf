// Prompted input of a line of fields, with its re-asks.
#include <cmath>
#include <optional>
#include <utility>

#include "console/console.h"
#include "console/state.h"

namespace {

constexpr size_t kMaxLine = 255;
constexpr uint8_t kEnter = 13, kBackspace = 8, kEsc = 27;

// Asked when Esc would leave with an empty line; none: Esc always leaves.
std::function<bool()> leaveCheck;
long linesAnswered = 0;

// Where each typed character stands on the screen, so Backspace can take it back.
struct Echo {
    int row, col;
    // The screen's scroll count when the character was echoed; without it the row would be wrong
    // once the text has moved up.
    long scrolls;
};

void EraseLast(std::vector<Echo>& echoes) {
    Screen& s = TheScreen();
    Echo e = echoes.back();
    echoes.pop_back();
    // A character echoed on row 25 at scroll count 3 stands on row 23 when the count has reached
    // 5.
    const int row = e.row - int(s.scrolls - e.scrolls);
    // The character has scrolled off the top: it is already gone from the line, and there is no
    // cell to blank.
    if (row < 1) return;
    s.At(row, e.col) = Cell{' ', s.Attr()};
    s.row = row;
    s.col = e.col;
}

// The hint of the Esc key on the last row, while a line is read there and
// the row is blank; taken away again when the line is read.
class EscHint {
public:
    EscHint() {
        Screen& s = TheScreen();
        if (s.mode != 0 || !RowIsBlank(s.rows)) return;
        row_ = s.rows;
        const Text hint = " Esc: πίσω "_t;
        for (size_t i = 0; i < hint.size(); ++i)
            s.At(row_, s.cols - int(hint.size()) + int(i)) = Cell{uint8_t(hint[i]), kReverseAttr};
    }
    ~EscHint() {
        if (row_ == 0) return;
        Screen& s = TheScreen();
        if (s.rows != row_) return;  // the mode changed meanwhile
        for (int c = 1; c <= s.cols; ++c) s.At(row_, c) = Cell{' ', 7};
    }
    EscHint(const EscHint&) = delete;
    EscHint& operator=(const EscHint&) = delete;

private:
    static bool RowIsBlank(int row) {
        const Screen& s = TheScreen();
        for (int c = 1; c <= s.cols; ++c)
            if (s.At(row, c).code != ' ' || s.At(row, c).attr != 7) return false;
        return true;
    }
    int row_ = 0;
};

// The line being typed, echoed at the print position. A line offered in
// advance stands in reverse video: the first character typed replaces it,
// while Right, End, Home, Del or Backspace make it the line to edit.
class LineEditor {
public:
    explicit LineEditor(const Text& offered) {
        for (char c : offered) Type(Text(1, c));
        offered_ = !offered.empty();
        Paint(kReverseAttr);
    }

    // Takes one key; true when Enter ends the line.
    bool Take(const Text& key) {
        const uint8_t code = uint8_t(key[0]);
        if (key.size() > 1) {  // only the editing keys take part in a line
            if (IsEditingKey(uint8_t(key[1]))) Edit();
            return false;
        }
        if (code == kEnter) return true;
        if (code == kEsc) {
            Escape();
        } else if (code == kBackspace) {
            Edit();
            if (!line_.empty()) TakeBack();
        } else if (code >= 32) {
            if (offered_) Clear();
            if (line_.size() < kMaxLine) Type(key);
        }
        return false;
    }

    const Text& Line() const { return line_; }

private:

    static bool IsEditingKey(uint8_t scan) {
        return scan == kScanRight || scan == kScanEnd || scan == kScanHome || scan == kScanDel;
    }

    void Type(const Text& key) {
        PrintText(key, false);
        Screen& s = TheScreen();
        echoes_.push_back({s.row, s.col - 1, s.scrolls});
        line_ += key;
    }

    void TakeBack() {
        line_.pop_back();
        EraseLast(echoes_);
    }

    void Clear() {
        while (!line_.empty()) TakeBack();
        offered_ = false;
    }

    // The offered line becomes an ordinary one.
    void Edit() {
        if (!offered_) return;
        offered_ = false;
        Paint(TheScreen().Attr());
    }

    void Paint(uint8_t attr) {
        Screen& s = TheScreen();
        for (const Echo& e : echoes_) {
            const int row = e.row - int(s.scrolls - e.scrolls);
            if (row >= 1) s.At(row, e.col).attr = attr;
        }
    }

    // Esc on a line holding text clears it; on an empty line it leaves the
    // screen, when the leave check (if any) agrees.
    void Escape() {
        if (!line_.empty()) {
            Clear();
            return;
        }
        if (!leaveCheck || leaveCheck()) throw LeaveScreen{};
    }

    Text line_;
    std::vector<Echo> echoes_;
    bool offered_ = false;
};

// Reads one line at the print position, starting from the offered one.
Text ReadLine(const Text& offered) {
    const EscHint hint;
    LineEditor editor(offered);
    while (!editor.Take(ReadKey())) {
    }
    return editor.Line();
}

Text TrimBlanks(const Text& t) {
    size_t a = 0, b = t.size();
    while (a < b && (t[a] == ' ' || t[a] == '\t')) ++a;
    while (b > a && (t[b - 1] == ' ' || t[b - 1] == '\t')) --b;
    return t.substr(a, b - a);
}

// Redo stands for a line of the wrong shape, Overflow for a number out of range; either one makes
// FieldInput ask again.
enum class Verdict { Good, Redo, Overflow };

// Takes one text field from pos; a double-quoted text may hold commas.
Verdict TakeTextField(const Text& line, size_t& pos, FieldValues& out) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    Text value;
    if (pos < line.size() && line[pos] == '"') {
        const size_t close = line.find('"', pos + 1);
        // A missing closing quote is accepted: the text then runs to the end of the line, commas
        // included.
        const size_t stop = close == Text::npos ? line.size() : close;
        value = line.substr(pos + 1, stop - pos - 1);
        pos = close == Text::npos ? line.size() : close + 1;
        while (pos < line.size() && line[pos] == ' ') ++pos;
        // Only a comma or the end may follow the closing quote, so "ab"c is asked again.
        if (pos < line.size() && line[pos] != ',') return Verdict::Redo;
    } else {
        const size_t comma = line.find(',', pos);
        const size_t stop = comma == Text::npos ? line.size() : comma;
        value = TrimBlanks(line.substr(pos, stop - pos));
        pos = stop;
    }
    // Each field adds one entry to all three lists, whatever its kind, so that an index means the
    // same field in each.
    out.typed.push_back(value);
    out.texts.push_back(value);
    out.numbers.push_back(0);
    return Verdict::Good;
}

// Takes one numeric field from pos: a number and blanks, nothing else.
Verdict TakeNumberField(const Text& line, size_t& pos, Field kind, FieldValues& out) {
    const size_t comma = line.find(',', pos);
    const size_t stop = comma == Text::npos ? line.size() : comma;
    const Text raw = line.substr(pos, stop - pos);
    pos = stop;
    size_t end = 0;
    double value = 0;
    try {
        value = TextToNumber(raw, &end);
    } catch (const Failure&) {
        return Verdict::Overflow;  // beyond even the double range: re-asked, not a failure
    }
    // Anything but blanks after the number rejects the field, as in 12x. The min keeps substr from
    // throwing if the end lies past the text.
    if (TrimBlanks(raw.substr(std::min(end, raw.size()))).size() > 0) return Verdict::Redo;
    double stored = value;
    if (kind == Field::Integer) {
        const double r = std::nearbyint(value);
        // The range is tested after rounding, so 32767.4 is stored as 32767 while 32767.6
        // overflows. The negated form also rejects NaN, which fails every comparison.
        if (!(r >= -32768 && r <= 32767)) return Verdict::Overflow;
        stored = r;
    } else if (!std::isfinite(value)) {
        return Verdict::Overflow;
    }
    out.typed.push_back(TrimBlanks(raw));
    out.texts.emplace_back();
    out.numbers.push_back(stored);
    return Verdict::Good;
}

Verdict SplitFields(const Text& line, const std::vector<Field>& fields, FieldValues& out) {
    size_t pos = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            // The readers stop at a comma or at the end of the line. For two text fields, "a"
            // stops here, while "a," goes on and gives an empty second text.
            if (pos >= line.size()) return Verdict::Redo;  // fewer fields than asked
            ++pos;                                          // the comma
        }
        const Verdict v = fields[i] == Field::Text ? TakeTextField(line, pos, out)
                                                   : TakeNumberField(line, pos, fields[i], out);
        if (v != Verdict::Good) return v;
    }
    return pos < line.size() ? Verdict::Redo : Verdict::Good;  // more fields than asked
}

}  // namespace

std::function<bool()> SetLeaveCheck(std::function<bool()> check) {
    std::swap(check, leaveCheck);
    return check;
}

long LinesAnswered() { return linesAnswered; }

FieldValues FieldInput(const Text& prompt, bool questionMark, bool stayOnLine,
                       const std::vector<Field>& fields, const Text& offered) {
    for (;;) {
        PrintText(prompt, false);
        if (questionMark) PrintText("? ", false);
        const Text line = ReadLine(offered);
        FieldValues values;
        const Verdict v = SplitFields(line, fields, values);
        if (v == Verdict::Good) {
            ++linesAnswered;
            if (!stayOnLine) EndLine();
            return values;
        }
        EndLine();
        if (v == Verdict::Overflow) {
            PrintText("Overflow", true);
        }
        PrintText("Redo from start", true);
    }
}

// With a single field asked, a comma in the answer counts as a second field: 1,5 is asked again.
double InputReal(const Text& prompt, bool questionMark, bool stayOnLine) {
    return FieldInput(prompt, questionMark, stayOnLine, {Field::Real}).Dbl(0);
}

int16_t InputInteger(const Text& prompt, bool questionMark, bool stayOnLine) {
    return FieldInput(prompt, questionMark, stayOnLine, {Field::Integer}).Int(0);
}

Text InputLine(const Text& prompt) {
    PrintText(prompt, false);
    const Text line = TrimBlanks(ReadLine(Text()));
    ++linesAnswered;
    EndLine();
    return line;
}

Text InputText(const Text& prompt, bool questionMark, bool stayOnLine) {
    return FieldInput(prompt, questionMark, stayOnLine, {Field::Text}).Str(0);
}
