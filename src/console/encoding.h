// The character set of a text file, recognised from its bytes: UTF-8 (with
// or without a byte-order mark), Windows-1253 (the Greek code page of plain
// spreadsheet exports; ISO-8859-7 has its letters at the same places but for
// Ά, which is read at either place), or code page 737, the system's own.
#pragma once
#include <string>
#include <string_view>

#include "console/cp737.h"

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view bytes);

// The text of a file's bytes in code page 737. A UTF-8 byte-order mark is
// taken off (and *byteOrderMark set); a text that is UTF-8 is converted from
// it; one that is not is converted from Windows-1253 when more of its bytes
// above 127 read as Greek text there than in code page 737 (the bytes that
// are letters in both do not count), and is otherwise taken as code page 737. A character that code page 737 lacks becomes '?'.
Text DecodeFileText(std::string bytes, bool* byteOrderMark = nullptr);
