#include "kit/questions.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/state.h"
#include "files/channels.h"
#include "files/files.h"
#include "kit/pause.h"

namespace {

constexpr uint8_t kReverse = 0 + 32 * 7;

bool IsOneOf(const Text& key, const Text& keys) {
    return key.size() == 1 && key[0] != 0 && keys.find(key[0]) != Text::npos;
}

// The last row as it stands, with the print position and colours, put back
// when the question is answered.
class SavedStrip {
public:
    SavedStrip() : screen_(TheScreen()), row_(screen_.rows) {
        for (int c = 1; c <= screen_.cols; ++c) cells_.push_back(screen_.At(row_, c));
    }
    ~SavedStrip() {
        for (int c = 1; c <= int(cells_.size()); ++c) screen_.At(row_, c) = cells_[size_t(c - 1)];
        screen_.row = printRow_;
        screen_.col = printColumn_;
        screen_.fg = fg_;
        screen_.bg = bg_;
    }
    SavedStrip(const SavedStrip&) = delete;
    SavedStrip& operator=(const SavedStrip&) = delete;

    // The text centred on the row in reverse video, the print position after it.
    void Show(const Text& text) {
        const int cols = screen_.cols;
        const Text shown = text.substr(0, size_t(cols - 1));
        const int from = 1 + (cols - 1 - int(shown.size())) / 2;
        for (int c = 1; c < cols; ++c) screen_.At(row_, c) = Cell{' ', kReverse};
        screen_.At(row_, cols) = Cell{' ', 7};
        for (size_t i = 0; i < shown.size(); ++i) screen_.At(row_, from + int(i)) = Cell{uint8_t(shown[i]), kReverse};
        screen_.row = row_;
        screen_.col = from + int(shown.size());
    }

private:
    Screen& screen_;
    int row_;
    std::vector<Cell> cells_;
    int printRow_ = screen_.row, printColumn_ = screen_.col, fg_ = screen_.fg, bg_ = screen_.bg;
};

// "Να χαθούν οι 12 τιμές που δώσατε; (Ν/ο)" when more than a handful were typed.
bool MayGiveUp(long typed) {
    if (typed <= kHandfulOfValues) return true;
    return AskOnStrip("Να χαθούν οι "_t + std::to_string(typed) + " τιμές που δώσατε; (Ν/ο)"_t);
}

}  // namespace

bool IsYesKey(const Text& key) { return IsOneOf(key, "ΝνNn"_t); }

bool IsNoKey(const Text& key) { return IsOneOf(key, "ΟοOo\x1b"_t); }

bool AskOnStrip(const Text& question) {
    SavedStrip strip;
    strip.Show(question);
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
    const size_t room = width > before.size() + after.size() + 3 ? width - before.size() - after.size() : 3;
    if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
    return before + shown + after;
}

bool MayWrite(const Text& name) {
    return !WouldReplaceFile(name) || AskOnStrip(ReplaceQuestion(name, size_t(TheScreen().cols - 1)));
}

Text AskSaveName(const std::function<Text(bool again)>& ask) {
    Text name = ask(false);
    while (!name.empty() && !MayWrite(name)) name = ask(true);
    return name;
}

TypedValuesGuard::TypedValuesGuard(std::function<long()> typed)
    : outer_(SetLeaveCheck([typed = std::move(typed)] { return MayGiveUp(typed()); })) {}

TypedValuesGuard::TypedValuesGuard(long before)
    : TypedValuesGuard([before, start = LinesAnswered()] { return before + LinesAnswered() - start; }) {}

TypedValuesGuard::~TypedValuesGuard() { SetLeaveCheck(std::move(outer_)); }
