// Splitting the text of a delimited file (as other spreadsheets and programs
// write it) into rows of fields. The layout is recognised from the text
// itself: the separator between fields (comma, semicolon or tab), whether a
// comma inside a number is its decimal point, quoted fields, a UTF-8
// byte-order mark and the line ends (CR LF, LF or CR).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CsvTable {
    // The character between fields: ',', ';' or '\t'.
    char separator = ',';
    // True when numbers write their decimal point as a comma.
    bool decimalComma = false;
    // One row a line in file order, each with its fields unquoted. An empty
    // field stays as an empty text (a missing value); rows may differ in
    // length. An empty line is a row of one empty field; the empty lines at
    // the end of the text give no row.
    std::vector<std::vector<std::string>> rows;
    // The line of the text (from 1) on which each row starts: a quoted field
    // that holds line ends makes its row span several lines.
    std::vector<int> lines;
    // True when some field was quoted.
    bool quoted = false;
};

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
CsvTable ParseCsv(const std::string& bytes);

// The number a field holds, with a comma as the decimal point when
// `decimalComma` is set (then a point is not accepted): an optional sign,
// digits with at most one decimal mark (digits on at least one side), an
// optional exponent (E or e, optional sign, digits). Blanks around it are
// allowed; anything else (an empty field included) gives nothing, and so does
// a value beyond the range of a double.
std::optional<double> CsvNumber(std::string_view field, bool decimalComma);
