// Delimited files: the layout is guessed from a quote-aware scan of the lines,
// then the text is split field by field with the separator found.
#include "files/csv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// A field's number as strtod reads it: the digits with a point for the
// decimal mark and no grouping; whether it ended in a percent sign; and
// whether a digit other than 0 stands before the exponent, so that a value
// that comes out 0 is known to have underflowed.
struct NumberText {
    std::string text;
    bool percent = false;
    bool nonZero = false;
};

// Checks the number grammar: an optional sign; digits whose integer part may
// be grouped by threes with the mark that is not the decimal one ("1.234,5"
// with decimal commas, "1,234.5" with points; not after a first digit 0); the decimal mark and its
// digits; an exponent (not after grouping) or a percent sign; blanks around
// the whole and before the percent sign. With kKeepText the text is made;
// without, only whether the field is a number and its marks.
template <bool kKeepText>
std::optional<NumberText> ScanNumber(std::string_view field, bool decimalComma) {
    const char mark = decimalComma ? ',' : '.';
    const char group = decimalComma ? '.' : ',';
    const auto isDigit = [&](size_t at) {
        return at < field.size() && std::isdigit(static_cast<unsigned char>(field[at]));
    };
    const auto skipBlanks = [&](size_t& at) {
        while (at < field.size() && IsBlank(field[at])) ++at;
    };
    NumberText out;
    const auto keep = [&out](auto piece) {
        if constexpr (kKeepText) out.text += piece;
    };
    size_t pos = 0;
    auto digits = [&] {
        const size_t start = pos;
        for (; isDigit(pos); ++pos) {
            keep(field[pos]);
            out.nonZero = out.nonZero || field[pos] != '0';
        }
        return pos - start;
    };
    skipBlanks(pos);
    if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) keep(field[pos++]);
    const bool leadingZero = pos < field.size() && field[pos] == '0';  // "0.500" groups nothing
    size_t mantissa = digits();
    bool grouped = false;
    // a group: the grouping mark, three digits and no fourth
    while (mantissa >= 1 && !leadingZero && (grouped || mantissa <= 3) && pos < field.size() && field[pos] == group &&
           isDigit(pos + 1) && isDigit(pos + 2) && isDigit(pos + 3) && !isDigit(pos + 4)) {
        ++pos;
        mantissa += digits();
        grouped = true;
    }
    if (pos < field.size() && field[pos] == mark) {
        keep('.');
        ++pos;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    const bool exponent = !grouped && pos < field.size() && (field[pos] == 'E' || field[pos] == 'e');
    if (exponent) {
        keep(field[pos++]);
        if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) keep(field[pos++]);
        const bool nonZero = out.nonZero;
        if (digits() == 0) return std::nullopt;
        out.nonZero = nonZero;
    }
    skipBlanks(pos);
    if (!exponent && pos < field.size() && field[pos] == '%') {
        out.percent = true;
        keep("e-2");  // hundredths, rounded once as the text is read
        ++pos;
        skipBlanks(pos);
    }
    if (pos != field.size()) return std::nullopt;
    return out;
}

std::optional<NumberText> NormalisedNumber(std::string_view field, bool decimalComma) {
    return ScanNumber<true>(field, decimalComma);
}

// How one field reads with either decimal mark, the other one grouping thousands.
enum class MarkHint { kNone, kPoint, kComma, kEither };

MarkHint HintOf(std::string_view field) {
    // one pass over the field (find_first_of looks each character up in the set)
    if (std::none_of(field.begin(), field.end(), [](char c) { return c == '.' || c == ','; })) return MarkHint::kNone;
    // the texts are made only for a field that reads both ways
    const bool point = ScanNumber<false>(field, false).has_value();
    const bool comma = ScanNumber<false>(field, true).has_value();
    if (point && comma)
        return NormalisedNumber(field, false)->text == NormalisedNumber(field, true)->text ? MarkHint::kNone
                                                                                          : MarkHint::kEither;
    if (point) return MarkHint::kPoint;
    return comma ? MarkHint::kComma : MarkHint::kNone;
}

// The decimal mark that more numbers need ("163,9", "1.234,56" and "44,87%"
// need the comma; "1.5" and "1,234.5" the point; a tie is the point). Where
// no number tells, a comma that reads either way ("1,250") between
// semicolons or tabs is a decimal comma, as Greek programs write; a dot that
// does ("85.337", a Greek export's thousands or three decimals), and a
// quoted comma between commas, are left to the reader to ask, with the item
// as example. (A program that writes decimals drops their zeros at the end,
// so that a column of them nearly always holds one that tells.)
// The count stops where the fields left could no longer turn it.
void DecideDecimalMark(CsvTable& table) {
    long point = 0, comma = 0;
    std::string_view eitherDot, eitherComma;
    size_t left = table.FieldCount();
    for (size_t r = 0; r < table.RowCount(); ++r) {
        if (size_t(std::labs(point - comma)) > left) break;
        const CsvTable::Row row = table.RowAt(r);
        left -= row.size();
        for (const std::string_view field : row) {
            const MarkHint hint = HintOf(field);
            point += hint == MarkHint::kPoint ? 1 : 0;
            comma += hint == MarkHint::kComma ? 1 : 0;
            std::string_view& example = field.find('.') != std::string_view::npos ? eitherDot : eitherComma;
            if (hint == MarkHint::kEither && example.empty()) example = field;
        }
    }
    table.decimalComma = comma > point;
    if (point > 0 || comma > 0) return;
    const bool commas = table.separator == ',';
    const std::string_view unsure = !eitherDot.empty() ? eitherDot : commas ? eitherComma : std::string_view();
    if (!unsure.empty())
        table.ambiguousItem = std::string(unsure);
    else
        table.decimalComma = !commas && !eitherComma.empty();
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
    // what is written (the writing never passes the reading), in one move
    // once the end is found, and leaves pos_ at the field's end.
    void KeepToFieldEnd() {
        const size_t end = FieldEnd(pos_);
        std::memmove(out_ + written_, text_.data() + pos_, end - pos_);
        written_ += end - pos_;
        pos_ = end;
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
    DecideDecimalMark(table);
    return table;
}

bool CsvNumberOutOfRange(std::string_view field, bool decimalComma) {
    const std::optional<NumberText> number = NormalisedNumber(field, decimalComma);
    if (!number) return false;
    const double value = std::strtod(number->text.c_str(), nullptr);
    return !std::isfinite(value) || (value == 0 && number->nonZero);
}

std::optional<double> CsvNumber(std::string_view field, bool decimalComma) {
    const std::optional<NumberText> number = NormalisedNumber(field, decimalComma);
    if (!number) return std::nullopt;
    const double value = std::strtod(number->text.c_str(), nullptr);
    if (!std::isfinite(value) || (value == 0 && number->nonZero)) return std::nullopt;
    return value;
}

std::optional<std::string> CsvNumberText(std::string_view field, bool decimalComma) {
    if (!CsvNumber(field, decimalComma)) return std::nullopt;
    return NormalisedNumber(field, decimalComma)->text;
}
