// Delimited files: the layout is guessed from a quote-aware scan of the lines,
// then the text is split field by field with the separator found.
#include "console/csv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The candidates in the order that wins a tie.
constexpr std::array<char, 3> kSeparators = {'\t', ';', ','};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr uint64_t Bit(char c) { return uint64_t(1) << uint8_t(c); }
constexpr uint64_t kLayoutChars = Bit('"') | Bit('\n') | Bit('\r') | Bit(' ') | Bit('\t') | Bit(';') | Bit(',');
// The characters that the scan for the separator looks at (all below 64):
// quotes, line ends, blanks and the candidates.
bool IsLayoutChar(char c) { return uint8_t(c) < 64 && (kLayoutChars >> uint8_t(c) & 1) != 0; }

// The position of the quote that closes a quoted field whose text starts at
// pos ("" inside is one quote), or the end of the text.
size_t ClosingQuote(std::string_view text, size_t pos) {
    for (; pos < text.size(); ++pos) {
        if (text[pos] != '"') continue;
        if (pos + 1 < text.size() && text[pos + 1] == '"') {
            ++pos;
        } else {
            return pos;
        }
    }
    return text.size();
}

// Moves past one line end (CR LF counts as one) at pos.
void SkipLineEnd(std::string_view text, size_t& pos) {
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
}

// For each candidate separator, on how many lines it occurs outside quotes.
// A quote opens a quoted field only at the start of a field (after the line
// start, blanks or a candidate), as the splitter reads it.
std::array<int, 3> SeparatorLineCounts(std::string_view text) {
    std::array<int, 3> counts{};
    std::array<bool, 3> seen{};
    auto endLine = [&] {
        for (size_t i = 0; i < seen.size(); ++i) counts[i] += seen[i] ? 1 : 0;
        seen = {};
    };
    bool fieldStart = true;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (!IsLayoutChar(c)) {
            fieldStart = false;
        } else if (c == '"' && fieldStart) {
            pos = ClosingQuote(text, pos + 1);
            fieldStart = false;
        } else if (IsLineEnd(c)) {
            endLine();
            fieldStart = true;
        } else {
            bool separator = false;
            for (size_t i = 0; i < kSeparators.size(); ++i) {
                if (c == kSeparators[i]) seen[i] = separator = true;
            }
            fieldStart = separator || (fieldStart && c == ' ');
        }
    }
    endLine();
    return counts;
}

char GuessSeparator(std::string_view text) {
    // a column of numbers has no candidate at all: the fast search rules it out first
    const auto absent = [&](char c) { return text.find(c) == std::string_view::npos; };
    if (std::all_of(kSeparators.begin(), kSeparators.end(), absent)) return ',';
    const std::array<int, 3> counts = SeparatorLineCounts(text);
    size_t best = kSeparators.size() - 1;  // comma when none occurs
    int bestCount = 0;
    for (size_t i = 0; i < kSeparators.size(); ++i) {
        if (counts[i] > bestCount) {
            best = i;
            bestCount = counts[i];
        }
    }
    return kSeparators[best];
}

// A number whose comma could part thousands: one to three digits before it
// and exactly three after, as "1,250" (after an optional sign).
bool LooksGrouped(std::string_view field) {
    const size_t first = field.find_first_not_of(" \t+-");
    const size_t comma = field.find(',');
    const size_t last = field.find_last_not_of(" \t");
    const size_t before = comma - first;
    return comma != std::string_view::npos && before >= 1 && before <= 3 && last - comma == 3;
}

// Decimal comma when some field is a number with a comma in it and none is a
// number with a decimal point. Between commas (where such a number can only
// be quoted) some comma must also be one that cannot part thousands.
bool UsesDecimalComma(const CsvTable& table) {
    bool comma = false, unambiguous = table.separator != ',';
    for (size_t r = 0; r < table.RowCount(); ++r) {
        for (const std::string_view field : table.RowAt(r)) {
            const bool hasComma = field.find(',') != std::string_view::npos;
            const bool hasPoint = field.find('.') != std::string_view::npos;
            if (hasPoint && CsvNumber(field, false)) return false;
            if (hasComma && CsvNumber(field, true)) {
                comma = true;
                unambiguous = unambiguous || !LooksGrouped(field);
            }
        }
    }
    return comma && unambiguous;
}

// Checks the number grammar and gives the text with a point for strtod.
std::optional<std::string> NormalisedNumber(std::string_view field, bool decimalComma) {
    const char mark = decimalComma ? ',' : '.';
    size_t pos = 0;
    auto digits = [&] {
        const size_t start = pos;
        while (pos < field.size() && std::isdigit(static_cast<unsigned char>(field[pos]))) ++pos;
        return pos - start;
    };
    while (pos < field.size() && IsBlank(field[pos])) ++pos;
    std::string out;
    const size_t start = pos;
    if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) ++pos;
    size_t mantissa = digits();
    if (pos < field.size() && field[pos] == mark) {
        ++pos;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (pos < field.size() && (field[pos] == 'E' || field[pos] == 'e')) {
        ++pos;
        if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) ++pos;
        if (digits() == 0) return std::nullopt;
    }
    out = std::string(field.substr(start, pos - start));
    while (pos < field.size() && IsBlank(field[pos])) ++pos;
    if (pos != field.size()) return std::nullopt;
    if (decimalComma) {
        for (char& c : out) c = c == ',' ? '.' : c;
    }
    return out;
}

}  // namespace

// ---- the table --------------------------------------------------------------------

int CsvTable::LineOf(size_t r) const {
    const auto after = std::upper_bound(lineJumps_.begin(), lineJumps_.end(), r,
                                        [](size_t row, const auto& jump) { return row < jump.first; });
    if (after == lineJumps_.begin()) return int(r) + 1;
    const auto& [row, line] = *std::prev(after);
    return line + int(r - row);
}

void CsvTable::AddRow(int line) {
    if (line != nextLine_) lineJumps_.emplace_back(uint32_t(RowCount()), line);
    nextLine_ = line + 1;
    rowEnds_.push_back(uint32_t(fieldEnds_.size()));
}

void CsvTable::AddField(std::string_view field) {
    text_ += field;
    fieldEnds_.push_back(uint32_t(text_.size()));
    EndRow();
}

void CsvTable::DropEmptyLastRows() {
    while (!rowEnds_.empty()) {
        const Row last = RowAt(RowCount() - 1);
        if (last.size() != 1 || !last[0].empty()) break;
        rowEnds_.pop_back();
        fieldEnds_.pop_back();
    }
    while (!lineJumps_.empty() && lineJumps_.back().first >= RowCount()) lineJumps_.pop_back();
    nextLine_ = RowCount() == 0 ? 1 : LineOf(RowCount() - 1) + 1;
}

// Splits the table's text in place with a known separator: each field's
// unquoted text is moved down to follow the previous field's, which it can
// always be, as no field is longer unquoted than it stands in the file.
class CsvTable::Splitter {
public:
    Splitter(CsvTable& table, size_t start)
        : table_(table), text_(table.text_), out_(table.text_.data()), separator_(table.separator), pos_(start) {
        // Room for the fields at once: grown by doubling, the arrays of a large
        // file would hold on to up to twice what they keep. A field takes a
        // character and its separator or line end but in files of empty
        // fields, which grow the arrays; room never written takes no memory.
        const size_t most = (text_.size() - start) / 2 + 1;
        table_.fieldEnds_.reserve(most);
        table_.rowEnds_.reserve(most);
    }

    void Rows(const CsvProgress& progress) {
        while (pos_ < text_.size()) {
            if (progress) progress(pos_, text_.size());
            table_.AddRow(line_);
            Row();
        }
        table_.text_.resize(written_);
        table_.DropEmptyLastRows();
        table_.quoted = quoted_;
    }

private:
    bool EndsField(char c) const { return IsLineEnd(c) || c == separator_; }
    // Where the field from pos on ends: at a separator, a line end or the end.
    size_t FieldEnd(size_t pos) const {
        while (pos < text_.size() && !EndsField(text_[pos])) ++pos;
        return pos;
    }
    bool AtRowEnd() const { return pos_ >= text_.size() || IsLineEnd(text_[pos_]); }

    // The fields up to the end of the line, and past the line end.
    void Row() {
        for (;;) {
            Field();
            table_.fieldEnds_.push_back(uint32_t(written_));
            if (AtRowEnd()) break;
            ++pos_;  // the separator
        }
        table_.EndRow();
        if (pos_ < text_.size()) {
            SkipLineEnd(text_, pos_);
            ++line_;
        }
    }

    // One field, leaving pos_ at the separator or line end after it.
    void Field() {
        size_t start = pos_;
        while (start < text_.size() && text_[start] == ' ') ++start;
        if (start < text_.size() && text_[start] == '"') {
            pos_ = start + 1;
            quoted_ = true;
            return QuotedField();
        }
        KeepToFieldEnd();
    }

    // The text between quotes ("" is one quote); blanks after the closing
    // quote are dropped, other characters there are kept as they are.
    void QuotedField() {
        const size_t close = ClosingQuote(text_, pos_);
        for (size_t i = pos_; i < close; ++i) {
            out_[written_++] = text_[i];
            if (text_[i] == '"') ++i;  // the second quote of ""
            // a line end inside the quotes (CR LF counts once)
            if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= close || text_[i + 1] != '\n'))) ++line_;
        }
        const size_t after = std::min(close + 1, text_.size());
        pos_ = FieldEnd(after);
        if (text_.substr(after, pos_ - after).find_first_not_of(' ') == std::string_view::npos) return;
        pos_ = after;
        KeepToFieldEnd();
    }

    // Moves the text from pos_ to the end of the field down to the end of
    // what is written, as it is read (the writing never passes the reading),
    // and leaves pos_ at the field's end. The places are kept in locals, which
    // the stores cannot change.
    void KeepToFieldEnd() {
        char* const out = out_;
        size_t pos = pos_, written = written_;
        while (pos < text_.size() && !EndsField(text_[pos])) out[written++] = text_[pos++];
        pos_ = pos;
        written_ = written;
    }

    CsvTable& table_;
    const std::string_view text_;  // what is read, over the same bytes as out_
    char* const out_;
    const char separator_;
    size_t pos_;
    size_t written_ = 0;
    int line_ = 1;
    bool quoted_ = false;
};

CsvTable ParseCsv(std::string bytes, const CsvProgress& progress) {
    if (bytes.size() > UINT32_MAX) throw std::length_error("ParseCsv: a text of 4 GiB or more");
    const size_t start = std::string_view(bytes).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    CsvTable table;
    table.separator = GuessSeparator(std::string_view(bytes).substr(start));
    table.text_ = std::move(bytes);
    CsvTable::Splitter(table, start).Rows(progress);
    table.decimalComma = UsesDecimalComma(table);
    return table;
}

std::optional<double> CsvNumber(std::string_view field, bool decimalComma) {
    const std::optional<std::string> text = NormalisedNumber(field, decimalComma);
    if (!text) return std::nullopt;
    const double value = std::strtod(text->c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}
