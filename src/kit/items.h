// Numbers and counts read from and written to model and network files. A file
// written by hand may hold a count that sizes nothing; such a file ends its
// screen with a short Greek message instead of a crash. (An item that is not a
// number is refused by the reader, with its line.)
#pragma once
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/cp737.h"
#include "kit/dataentry.h"


// Why a model or network file was refused; the screen shows the message.
struct FileRefusal {
    Text message;
};

// The next item as a number (ItemReader::NextReal), an overflow (error 6)
// when it lies beyond the double range.
double NextNumber(ItemReader& in);
// The same with the text it was written as.
WrittenNumber NextWrittenNumber(ItemReader& in);
// The same when the next item is a number (ItemReader::NextWrittenIfNumber);
// otherwise nothing is taken.
std::optional<WrittenNumber> NextWrittenNumberIfAny(ItemReader& in);
// The next item as a 16-bit count (rounded as the console does); refused when it
// is zero or below, with `what` naming the count in the message.
int16_t NextCount(ItemReader& in, const Text& what);
// Shows the refusal on the next free line and waits for a key so that it can be read.
void ShowRefusal(const FileRefusal& refusal);
