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

    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        while (pos_ < text_.size()) rows.push_back(Row());
        while (!rows.empty() && rows.back() == std::vector<std::string>{""}) rows.pop_back();
        return rows;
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
        if (pos_ < text_.size()) SkipLineEnd(text_, pos_);
        return row;
    }

    // One field, leaving pos_ at the separator or line end after it.
    std::string Field() {
        size_t start = pos_;
        while (start < text_.size() && text_[start] == ' ') ++start;
        if (start < text_.size() && text_[start] == '"') {
            pos_ = start + 1;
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
};

// Decimal comma when some field is a number with a comma in it and none is a
// number with a decimal point.
bool UsesDecimalComma(const std::vector<std::vector<std::string>>& rows) {
    bool comma = false;
    for (const auto& row : rows) {
        for (const std::string& field : row) {
            const bool hasComma = field.find(',') != std::string::npos;
            const bool hasPoint = field.find('.') != std::string::npos;
            if (hasPoint && CsvNumber(field, false)) return false;
            if (hasComma && CsvNumber(field, true)) comma = true;
        }
    }
    return comma;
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
    table.rows = Splitter(text, table.separator).Rows();
    table.decimalComma = table.separator != ',' && UsesDecimalComma(table.rows);
    return table;
}

std::optional<double> CsvNumber(std::string_view field, bool decimalComma) {
    const std::optional<std::string> text = NormalisedNumber(field, decimalComma);
    if (!text) return std::nullopt;
    const double value = std::strtod(text->c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}
