/*
 * Gives the screens their tones, key prompt, centred lines, rules, title box and number texts, all
 * through console calls that share one print position and one set of colours. WaitAnyKey combines
 * several of them, and its steps depend on their order.
 */
#include "kit/pause.h"

namespace {

Text TrimLeadingBlank(Text t) {
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

}  // namespace

void RisingTones() {
    if (TonesSilenced()) return;
    // The first argument climbs from 50 to 400 while the second shrinks from 1 to 0.125.
    for (int i = 1; i <= 8; ++i) Tone(50.0 * i, 1.0 / i);
}

void FallingTones() {
    if (TonesSilenced()) return;
    for (int i = 8; i >= 1; --i) Tone(50.0 * i, 3.0 / i);
}

void FlushKeys() {
    while (!PollKey().empty()) {
    }
}

// Trims the caller's own text as well as printing it.
void CentreLine(Text& text) {
    text = Trimmed(text);
    const int length = int(text.size());
    TabTo(ToInt16(40 - length / 2.0));
    PrintText(text, true);
}

void WaitAnyKey() {
    // Keys typed ahead are dropped first, or one of them would dismiss the prompt before it is
    // read.
    FlushKeys();
    ShowStrip("* Πατήστε ενα πλήκτρο *"_t, 30, 79);
    MoveCursor(25, 80);
    SetColours(7, 0);
    RisingTones();
    ReadKeyPaging();
    ClearStrip();
    MoveCursor(25, 80);
    PrintText(" ", false);  // the print position past the row's end, where the prompt leaves it
}

// Styles 1 to 8 and 10 pick a character; another value is itself the character code, so 45 gives a
// row of hyphens.
void RuleLine(int16_t style) {
    uint8_t code;
    switch (style) {
        case 1: code = 196; break;
        case 2: code = 205; break;
        case 3: code = 223; break;
        case 4: code = 176; break;
        case 5: code = 177; break;
        case 6: code = 178; break;
        case 7: code = 254; break;
        case 8: code = 15; break;
        case 10: code = 219; break;
        default: code = uint8_t(style); break;
    }
    PrintText(Text(80, char(code)), true);
}

void TitleBox(Text& title) {
    // The cut also keeps the padding below from going negative; the caller's title is shortened
    // with it.
    if (title.size() > 78) title.resize(78);
    const int length = int(title.size());
    const int left = 39 - length / 2;
    // An odd length takes one blank less on the right: for 7 characters, 36 + 7 + 35 = 78.
    const int right = left - length % 2;
    ClearScreen();
    PrintText("╔"_t + Text(78, char(205)) + "╗"_t, true);
    PrintText("║"_t + Text(size_t(left), ' ') + title + Text(size_t(right), ' ') + "║"_t, true);
    PrintText("╚"_t + Text(78, char(205)) + "╝"_t, true);
}

Text IntText(int16_t n) { return std::to_string(n); }

Text RealText(double x) { return TrimLeadingBlank(NumberText(x)); }

namespace {

template <class Values>
void PrintEachInZones(const Values& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        ToZone(int(i) + 1);
        PrintFigure(values[i]);
    }
    EndLine();
}

}  // namespace

void PrintInZones(const std::vector<double>& values) { PrintEachInZones(values); }

void PrintFiguresInZones(const std::vector<Figure>& values) { PrintEachInZones(values); }
