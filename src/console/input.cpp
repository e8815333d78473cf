// Prompted input of a line of fields, with its re-asks.
#include <cmath>
#include <optional>
#include <utility>

#include "console/console.h"

namespace {

constexpr size_t kMaxLine = 255;
constexpr uint8_t kEnter = 13, kBackspace = 8;

// Where each typed character stands on the screen, so Backspace can take it back.
struct Echo {
    int row, col;
    long scrolls;
};

void EraseLast(std::vector<Echo>& echoes) {
    Screen& s = TheScreen();
    Echo e = echoes.back();
    echoes.pop_back();
    const int row = e.row - int(s.scrolls - e.scrolls);
    if (row < 1) return;
    s.At(row, e.col) = Cell{' ', s.Attr()};
    s.row = row;
    s.col = e.col;
}

// Reads one line at the print position, echoed, with Backspace editing.
Text ReadLine() {
    Text line;
    std::vector<Echo> echoes;
    for (;;) {
        const Text key = ReadKey();
        const uint8_t code = uint8_t(key[0]);
        if (key.size() > 1) continue;  // extended keys take no part in a line
        if (code == kEnter) return line;
        if (code == kBackspace) {
            if (!line.empty()) {
                line.pop_back();
                EraseLast(echoes);
            }
            continue;
        }
        if (code < 32 || line.size() >= kMaxLine) continue;
        PrintText(key, false);
        Screen& s = TheScreen();
        echoes.push_back({s.row, s.col - 1, s.scrolls});
        line += key;
    }
}

Text TrimBlanks(const Text& t) {
    size_t a = 0, b = t.size();
    while (a < b && (t[a] == ' ' || t[a] == '\t')) ++a;
    while (b > a && (t[b - 1] == ' ' || t[b - 1] == '\t')) --b;
    return t.substr(a, b - a);
}

enum class Verdict { Good, Redo, Overflow };

// Takes one text field from pos; a double-quoted text may hold commas.
Verdict TakeTextField(const Text& line, size_t& pos, FieldValues& out) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    Text value;
    if (pos < line.size() && line[pos] == '"') {
        const size_t close = line.find('"', pos + 1);
        const size_t stop = close == Text::npos ? line.size() : close;
        value = line.substr(pos + 1, stop - pos - 1);
        pos = close == Text::npos ? line.size() : close + 1;
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos < line.size() && line[pos] != ',') return Verdict::Redo;
    } else {
        const size_t comma = line.find(',', pos);
        const size_t stop = comma == Text::npos ? line.size() : comma;
        value = TrimBlanks(line.substr(pos, stop - pos));
        pos = stop;
    }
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
    if (TrimBlanks(raw.substr(std::min(end, raw.size()))).size() > 0) return Verdict::Redo;
    double stored = value;
    if (kind == Field::Integer) {
        const double r = std::nearbyint(value);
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

FieldValues FieldInput(const Text& prompt, bool questionMark, bool stayOnLine,
                       const std::vector<Field>& fields) {
    for (;;) {
        PrintText(prompt, false);
        if (questionMark) PrintText("? ", false);
        const Text line = ReadLine();
        FieldValues values;
        const Verdict v = SplitFields(line, fields, values);
        if (v == Verdict::Good) {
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

double InputReal(const Text& prompt, bool questionMark, bool stayOnLine) {
    return FieldInput(prompt, questionMark, stayOnLine, {Field::Real}).Dbl(0);
}

int16_t InputInteger(const Text& prompt, bool questionMark, bool stayOnLine) {
    return FieldInput(prompt, questionMark, stayOnLine, {Field::Integer}).Int(0);
}

Text InputLine(const Text& prompt) {
    PrintText(prompt, false);
    const Text line = TrimBlanks(ReadLine());
    EndLine();
    return line;
}

Text InputText(const Text& prompt, bool questionMark, bool stayOnLine) {
    return FieldInput(prompt, questionMark, stayOnLine, {Field::Text}).Str(0);
}
