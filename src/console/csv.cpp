// Delimited files: the layout is guessed from a quote-aware scan of the lines,
// then the text is split field by field with the separator found.
#include "console/csv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The candidates in the order that wins a tie.
constexpr std::array<char, 3> kSeparators = {'\t', ';', ','};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
        if (c == '"' && fieldStart) {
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

// Splits the text into rows with a known separator.
class Splitter {
public:
    Splitter(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // The rows into the table, with the line each starts on.
    void Rows(CsvTable& table) {
        while (pos_ < text_.size()) {
            table.lines.push_back(line_);
            table.rows.push_back(Row());
        }
        while (!table.rows.empty() && table.rows.back() == std::vector<std::string>{""}) {
            table.rows.pop_back();
            table.lines.pop_back();
        }
        table.quoted = quoted_;
    }

private:
    bool AtRowEnd() const { return pos_ >= text_.size() || IsLineEnd(text_[pos_]); }

    // The fields up to the end of the line, and past the line end.
    std::vector<std::string> Row() {
        std::vector<std::string> row;
        for (;;) {
            row.push_back(Field());
            if (AtRowEnd()) break;
            ++pos_;  // the separator
        }
        if (pos_ < text_.size()) {
            SkipLineEnd(text_, pos_);
            ++line_;
        }
        return row;
    }

    // One field, leaving pos_ at the separator or line end after it.
    std::string Field() {
        size_t start = pos_;
        while (start < text_.size() && text_[start] == ' ') ++start;
        if (start < text_.size() && text_[start] == '"') {
            pos_ = start + 1;
            quoted_ = true;
            return QuotedField();
        }
        std::string field;
        while (!AtRowEnd() && text_[pos_] != separator_) field += text_[pos_++];
        return field;
    }

    // The text between quotes ("" is one quote); blanks after the closing
    // quote are dropped, other characters there are kept as they are.
    std::string QuotedField() {
        const size_t close = ClosingQuote(text_, pos_);
        std::string field;
        for (size_t i = pos_; i < close; ++i) {
            field += text_[i];
            if (text_[i] == '"') ++i;  // the second quote of ""
            // a line end inside the quotes (CR LF counts once)
            if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= close || text_[i + 1] != '\n'))) ++line_;
        }
        pos_ = std::min(close + 1, text_.size());
        std::string after;
        while (!AtRowEnd() && text_[pos_] != separator_) after += text_[pos_++];
        if (after.find_first_not_of(' ') != std::string::npos) field += after;
        return field;
    }

    std::string_view text_;
    char separator_;
    size_t pos_ = 0;
    int line_ = 1;
    bool quoted_ = false;
};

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
bool UsesDecimalComma(const std::vector<std::vector<std::string>>& rows, char separator) {
    bool comma = false, unambiguous = separator != ',';
    for (const auto& row : rows) {
        for (const std::string& field : row) {
            const bool hasComma = field.find(',') != std::string::npos;
            const bool hasPoint = field.find('.') != std::string::npos;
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

CsvTable ParseCsv(const std::string& bytes) {
    std::string_view text = bytes;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    CsvTable table;
    table.separator = GuessSeparator(text);
    Splitter(text, table.separator).Rows(table);
    table.decimalComma = UsesDecimalComma(table.rows, table.separator);
    return table;
}

std::optional<double> CsvNumber(std::string_view field, bool decimalComma) {
    const std::optional<std::string> text = NormalisedNumber(field, decimalComma);
    if (!text) return std::nullopt;
    const double value = std::strtod(text->c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}
