// The questions every screen shares before work could be lost: a yes/no
// question on the strip, the question before a file is replaced, the save
// name asked until it may be written, and the question before Esc gives up
// the values typed so far.
#pragma once
#include <functional>

#include "console/console.h"

// The keys that answer a yes/no question: Ν, ν, N and n say yes; Ο, ο, O, o
// and Esc say no.
bool IsYesKey(const Text& key);
bool IsNoKey(const Text& key);

// Shows the question on the strip (the last row, reverse video), waits for
// a yes or no key (keys typed before it are dropped, others beep) and gives
// the row, the print position and the colours back as they were.
bool AskOnStrip(const Text& question);

// True when the name is that of an existing file (a link to one included),
// which writing would replace; false for a new name, a file that may not
// be written (it is refused when opened), the screen, the
// printer, a folder, a FIFO or a device.
bool WouldReplaceFile(const Text& name);
// "Το αρχείο NAME υπάρχει. Αντικατάσταση; (Ν/ο)", the name shortened in
// front ("...") where the whole question would not fit in `width` columns.
Text ReplaceQuestion(const Text& name, size_t width = 79);
// True when the named file may be written: it would replace nothing, or the
// user agrees on the strip.
bool MayWrite(const Text& name);

// The name to save under: `ask(false)` asks the first time (an empty answer
// there is the screen's to judge: a default name, or do not save), and after
// each "no" to the replace question `ask(true)` asks again, an empty answer
// meaning do not save. Returns the name to write, or the empty text.
Text AskSaveName(const std::function<Text(bool again)>& ask);

// While it lives, Esc on an empty field asks first, when more than
// kHandfulOfValues values were typed (as `typed` counts them), whether they
// may be given up; "no" goes on with the field.
constexpr long kHandfulOfValues = 5;
class TypedValuesGuard {
public:
    explicit TypedValuesGuard(std::function<long()> typed);
    // Counts the lines answered from now on, after `before` typed values.
    explicit TypedValuesGuard(long before = 0);
    ~TypedValuesGuard();
    TypedValuesGuard(const TypedValuesGuard&) = delete;
    TypedValuesGuard& operator=(const TypedValuesGuard&) = delete;

private:
    std::function<bool()> outer_;
};
