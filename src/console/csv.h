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
    // True when numbers write their decimal point as a comma.
    bool decimalComma = false;
    // True when some field was quoted.
    bool quoted = false;

    // One row a line in file order, each with its fields unquoted. An empty
    // field stays as an empty text (a missing value); rows may differ in
    // length. An empty line is a row of one empty field; the empty lines at
    // the end of the text give no row.
    size_t RowCount() const { return rowEnds_.size(); }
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
// The decimal comma is taken when some field reads as a number with a comma
// in it and none as a number with a point; with ',' as the separator (such
// numbers are quoted, as spreadsheets in Greek settings write them) one of
// them must also have a comma that cannot part thousands ("1,5", not only
// "1,250", which is left unread rather than guessed). A field that
// starts with a quote (after blanks) is quoted: it may hold separators and
// line ends, "" inside it is one quote, and an unclosed one runs to the end
// of the text. Blanks around a field are kept except around a quoted one.
// A text of 4 GiB or more is refused (std::length_error). `progress`, when
// given, is told before each row how many of the text's bytes are split.
CsvTable ParseCsv(std::string bytes, const CsvProgress& progress = {});

// The number a field holds, with a comma as the decimal point when
// `decimalComma` is set (then a point is not accepted): an optional sign,
// digits with at most one decimal mark (digits on at least one side), an
// optional exponent (E or e, optional sign, digits). Blanks around it are
// allowed; anything else (an empty field included) gives nothing, and so does
// a value beyond the range of a double.
std::optional<double> CsvNumber(std::string_view field, bool decimalComma);
