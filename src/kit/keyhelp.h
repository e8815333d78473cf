// F1 on any screen: a short page of that screen's keys, drawn over it; any
// key gives the screen back. Each screen names its page for as long as it runs.
#pragma once
#include <vector>

#include "console/console.h"

// One line of a page: the key (or what is typed) and what it does, UTF-8.
struct KeyLine {
    const char* key;
    const char* meaning;
};
using KeysPage = std::vector<KeyLine>;

// The pages: the menus, the help text, and each method screen (the keys of
// every field follow on each method page).
extern const KeysPage kMenuKeys, kHelpKeys, kOneVariableKeys, kTwoVariableKeys, kMultipleRegressionKeys,
    kPolynomialKeys, kNormalKeys, kBinomialKeys, kPoissonKeys, kLinearSystemKeys, kTrigKeys,
    kLinearProgramKeys, kCriticalPathKeys, kBreakEvenKeys, kCommandKeys;

// While it lives, F1 shows this page; the page before comes back after it.
class ScreenKeys {
public:
    explicit ScreenKeys(const KeysPage& page);
    ~ScreenKeys();
    ScreenKeys(const ScreenKeys&) = delete;
    ScreenKeys& operator=(const ScreenKeys&) = delete;

private:
    const KeysPage* outer_;
};

// Draws the page over the screen, waits for a key and puts the screen back
// as it was (cells, print position, colours).
void ShowKeysPage(const KeysPage& page);

// From now on, F1 wherever a key is read shows the page of the screen.
void InstallKeyHelp();
