/*
 * Reads numbers and counts through an ItemReader, passing each value through Double::Fit before it
 * is returned, and shows why a file was refused.
 */
#include "kit/items.h"

#include "console/console.h"
#include "kit/pause.h"

double NextNumber(ItemReader& in) {
    const double value = in.NextReal();
    Double::Fit(value);
    return value;
}

WrittenNumber NextWrittenNumber(ItemReader& in) {
    WrittenNumber number = in.NextWritten();
    Double::Fit(number.value);
    return number;
}

std::optional<WrittenNumber> NextWrittenNumberIfAny(ItemReader& in) {
    std::optional<WrittenNumber> number = in.NextWrittenIfNumber();
    if (number) Double::Fit(number->value);
    return number;
}

int16_t NextCount(ItemReader& in, const Text& what) {
    // Rounding comes before the test, so an item of 0.4 becomes 0 and is refused.
    const int16_t count = ToInt16(NextNumber(in));
    if (count <= 0) throw FileRefusal{" λάθος σύνταξη: "_t + what + " πρέπει να είναι θετικός"_t};
    return count;
}

void ShowRefusal(const FileRefusal& refusal) {
    if (CursorColumn() != 1) EndLine();
    PrintText(refusal.message, true);
    WaitAnyKey();
}
