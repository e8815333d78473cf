/*
 * Reads numbers and counts from a file's items, throwing a FileRefusal at a bad one, which
 * ShowRefusal displays; also writes numbers back.
 */
#include "opres/items.h"

#include "console/console.h"
#include "shell/pause.h"

namespace {

// The longest piece of a bad item that the message quotes.
constexpr size_t kQuotedItem = 20;

}  // namespace

double NextNumber(ItemReader& in) {
    const Text item = in.NextItem();
    size_t end = 0;
    bool digits = false;
    const double value = TextToNumber(item, &end, &digits);
    // The whole item must be a number: "12x" stops at end 2, below its size 3, and is refused.
    if (!digits || end < item.size())
        throw FileRefusal{" λάθος σύνταξη: το '"_t + item.substr(0, kQuotedItem) + "' δεν είναι αριθμός"_t};
    return Double::Fit(value);
}

int16_t NextCount(ItemReader& in, const Text& what) {
    const int16_t count = ToInt16(NextNumber(in));
    if (count <= 0) throw FileRefusal{" λάθος σύνταξη: "_t + what + " πρέπει να είναι θετικός"_t};
    return count;
}

// The closing blank keeps numbers printed one after another on a line apart.
Text FileNumberText(double x) { return Text(x < 0 ? "" : " ") + ExactNumberText(x) + " "; }

void WriteFileNumber(Printer& file, double x) { file.Print(FileNumberText(x), false); }

void ShowRefusal(const FileRefusal& refusal) {
    // A partly written line is ended first, so the message starts at column 1.
    if (CursorColumn() != 1) EndLine();
    PrintText(refusal.message, true);
    WaitAnyKey();
}
