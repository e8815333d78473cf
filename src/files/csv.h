// Splitting the text of a delimited file (as other spreadsheets and programs
// write it) into rows of fields. The layout is recognised from the text
// itself: the separator between fields (comma, semicolon or tab), whether a
// comma inside a number is its decimal point, quoted fields, a UTF-8
// byte-order mark and the line ends (CR LF, LF or CR).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How far a split has come: bytes done of all.
using CsvProgress = std::function<void(size_t done, size_t total)>;

// A table of fields kept lean for files of millions of them: the fields'
// texts stand one after another in one string, each row is a range of one
// array of field ends, and the line of a row is stored only where it is not
// the line after the previous row's.
class CsvTable {
public:
    // The fields of one row, as views into the table; valid while the table
    // lives unchanged.
    class Row {
    public:
        class Iterator;

        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        // Field c (from 0) of the row.
        std::string_view operator[](size_t c) const {
            const uint32_t begin = c == 0 ? begin_ : ends_[c - 1];
            return std::string_view(text_ + begin, ends_[c] - begin);
        }
        Iterator begin() const;
        Iterator end() const;

    private:
        friend class CsvTable;
        Row() = default;
        Row(const char* text, uint32_t begin, const uint32_t* ends, size_t size)
            : text_(text), begin_(begin), ends_(ends), size_(size) {}
        const char* text_ = nullptr;
        uint32_t begin_ = 0;              // where field 0 begins in the text
        const uint32_t* ends_ = nullptr;  // where each field ends
        size_t size_ = 0;
    };

    // The character between fields: ',', ';' or '\t'.
    char separator = ',';
    // True when numbers write their decimal point as a comma; the other mark
    // then parts their thousands.
    bool decimalComma = false;
    // A field that reads as a number with either decimal mark when no other
    // field tells which one the file uses, and its separator does not either
    // ("85.337" between semicolons): the reader asks, decimalComma being
    // only the default. Empty when the mark is known.
    std::string ambiguousItem;
    // True when some field was quoted.
    bool quoted = false;

    // One row a line in file order, each with its fields unquoted. An empty
    // field stays as an empty text (a missing value); rows may differ in
    // length. An empty line is a row of one empty field; the empty lines at
    // the end of the text give no row.
    size_t RowCount() const { return rowEnds_.size(); }
    // The fields of all rows.
    size_t FieldCount() const { return rowEnds_.empty() ? 0 : rowEnds_.back(); }
    Row RowAt(size_t r) const {
        const uint32_t first = r == 0 ? 0 : rowEnds_[r - 1];
        const uint32_t begin = first == 0 ? 0 : fieldEnds_[first - 1];
        return Row(text_.data(), begin, fieldEnds_.data() + first, rowEnds_[r] - first);
    }
    // The line of the text (from 1) on which row r starts: a quoted field
    // that holds line ends makes its row span several lines.
    int LineOf(size_t r) const;

    // Builds a table: a row that starts on `line`, then its fields in order.
    void AddRow(int line);
    void AddField(std::string_view field);

private:
    class Splitter;
    friend CsvTable ParseCsv(std::string bytes, const CsvProgress& progress);

    // The field ends so far make up the last row.
    void EndRow() { rowEnds_.back() = uint32_t(fieldEnds_.size()); }
    // Drops the rows of one empty field at the end.
    void DropEmptyLastRows();

    std::string text_;
    std::vector<uint32_t> fieldEnds_;  // where field i ends in text_; it begins where field i-1 ends
    std::vector<uint32_t> rowEnds_;    // the field after the last of row r
    // The rows whose line is not one more than the previous row's, and their
    // lines, in row order (a row 0 not on line 1 included).
    std::vector<std::pair<uint32_t, int>> lineJumps_;
    int nextLine_ = 1;  // the line of a row added now that makes no jump
};

// The fields of a row in order, for loops and algorithms.
class CsvTable::Row::Iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    Iterator() = default;
    Iterator(const Row& row, size_t c) : row_(row), c_(c) {}
    std::string_view operator*() const { return row_[c_]; }
    Iterator& operator++() {
        ++c_;
        return *this;
    }
    Iterator operator++(int) { return Iterator(row_, c_++); }
    bool operator==(const Iterator& other) const { return c_ == other.c_; }

private:
    Row row_;
    size_t c_ = 0;
};

inline CsvTable::Row::Iterator CsvTable::Row::begin() const { return Iterator(*this, 0); }
inline CsvTable::Row::Iterator CsvTable::Row::end() const { return Iterator(*this, size_); }

// Splits the bytes of a file. The separator is the one of ',', ';' and '\t'
// that occurs outside quotes on most lines, preferring tab, then semicolon,
// then comma on a tie; a text with none of them is one field a line (comma).
// The decimal mark is the one more fields need to read as numbers ("1,5",
// "1.234,56" and "44,87%" need the comma, "1.5" and "1,234.5" the point);
// where no field tells, a comma that reads either way ("1,250") between
// semicolons or tabs is a decimal comma, and a dot that does ("1.234") or a
// quoted comma between commas is kept as ambiguousItem. A field that starts with a quote (after blanks) is
// quoted: it may hold separators and line ends, "" inside it is one quote,
// and an unclosed one runs to the end of the text. Blanks around a field are
// kept except around a quoted one.
// A text of 4 GiB or more is refused (std::length_error). `progress`, when
// given, is told before each row how many of the text's bytes are split.
CsvTable ParseCsv(std::string bytes, const CsvProgress& progress = {});

// The number a field holds, with a comma as the decimal mark and a point
// grouping thousands when `decimalComma` is set (the other way round when
// not): an optional sign, digits whose integer part may be grouped by threes
// ("85.337", "1.234,56"; "0.500" is no grouping), at most one decimal mark (digits on at least one
// side), then an optional exponent (E or e, optional sign, digits; not after
// grouping) or a percent sign, which makes the value hundredths ("44,87%" is
// 0.4487). Blanks around it are allowed; anything else (an empty field
// included) gives nothing, and so does a value beyond the range of a double
// either way (1e999, or 1e-400, which would be 0).
std::optional<double> CsvNumber(std::string_view field, bool decimalComma);
// The field's number in the grammar of CsvNumber as a plain decimal text
// (a point for the decimal mark, no grouping, a percent as "e-2"), for the
// screens that take every written digit; nothing where CsvNumber gives nothing.
std::optional<std::string> CsvNumberText(std::string_view field, bool decimalComma);
// True for a field in the grammar of CsvNumber whose value is beyond the
// range of a double: the fields that it refuses for their size alone.
bool CsvNumberOutOfRange(std::string_view field, bool decimalComma);
