/*
 * Asks before a file is replaced or typed values are given up; both questions go through
 * AskOnStrip, which returns only on a yes or no key. TypedValuesGuard installs its question as the
 * console's leave check and puts the earlier check back when it ends, so guards must be nested.
 */
#include "kit/questions.h"

#include <sys/stat.h>

#include <string>

#include "console/strip.h"
#include "files/channels.h"
#include "files/files.h"
#include "kit/pause.h"

namespace {

bool IsOneOf(const Text& key, const Text& keys) {
    return key.size() == 1 && key[0] != 0 && keys.find(key[0]) != Text::npos;
}

// "Να χαθούν οι 12 τιμές που δώσατε; (Ν/ο)" when more than a handful were typed.
bool MayGiveUp(long typed) {
    // Five values go without a question; six bring it up.
    if (typed <= kHandfulOfValues) return true;
    return AskOnStrip("Να χαθούν οι "_t + std::to_string(typed) + " τιμές που δώσατε; (Ν/ο)"_t);
}

}  // namespace

bool IsYesKey(const Text& key) { return IsOneOf(key, "ΝνNn"_t); }

bool IsNoKey(const Text& key) { return IsOneOf(key, "ΟοOo\x1b"_t); }

bool AskOnStrip(const Text& question) {
    const QuestionStrip shown(question);
    // Flushed once the question is up, so that a key typed earlier cannot answer it.
    FlushKeys();
    for (;;) {
        const Text key = ReadKey();
        if (IsYesKey(key)) return true;
        if (IsNoKey(key)) return false;
        Beep();
    }
}

bool WouldReplaceFile(const Text& name) {
    if (IsScreenName(name) || IsPrinterName(name)) return false;
    const std::string path = FileSystemName(name);
    struct stat st {};
    // stat follows links, so a link to a regular file counts as that file.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    try {
        const SaveTarget examined(path, name);
    } catch (const Failure&) {
        return false;  // a file that may not be written is refused by the save: no question first
    }
    return true;
}

Text ReplaceQuestion(const Text& name, size_t width) {
    const Text before = "Το αρχείο "_t, after = " υπάρχει. Αντικατάσταση; (Ν/ο)"_t;
    Text shown = name;
    // The fixed words take 40 columns, so a width of 79 leaves 39 for the name: one of 50
    // characters keeps its last 36 after "...". Comparing before subtracting avoids unsigned
    // wrap-around in a narrow width.
    const size_t room = width > before.size() + after.size() + 3 ? width - before.size() - after.size() : 3;
    if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
    return before + shown + after;
}

bool MayWrite(const Text& name) {
    return !WouldReplaceFile(name) || AskOnStrip(ReplaceQuestion(name, size_t(ScreenColumns() - 1)));
}

Text AskSaveName(const std::function<Text(bool again)>& ask) {
    Text name = ask(false);
    while (!name.empty() && !MayWrite(name)) name = ask(true);
    return name;
}

TypedValuesGuard::TypedValuesGuard(std::function<long()> typed)
    : outer_(SetLeaveCheck([typed = std::move(typed)] { return MayGiveUp(typed()); })) {}

// The count at construction is the baseline: with 10 values before and 3 lines answered since, the
// guard reports 13.
TypedValuesGuard::TypedValuesGuard(long before)
    : TypedValuesGuard([before, start = LinesAnswered()] { return before + LinesAnswered() - start; }) {}

TypedValuesGuard::~TypedValuesGuard() { SetLeaveCheck(std::move(outer_)); }
