// The line editor of the message line and the prompts built on it.
#include "tabrix/prompts.h"

#include <string>

#include "console/console.h"
#include "console/device.h"
#include "kit/pause.h"
#include "tabrix/painting.h"
#include "tabrix/refusals.h"

namespace tabrix {

namespace {

constexpr uint8_t kBackspace = 8, kEnter = 13;

// A line being typed: its text, the place typed at, and whether it is
// still an offered answer.
struct TypedLine {
    // Key and Move keep the place from 0 to the text's length; at the length itself, typing adds
    // to the end.
    Text text;
    size_t at = 0;
    bool offered = false;
    size_t limit = kMaxEntry - 1;  // a label's mark goes before it in the cell

    // Acts on a key other than Enter and Esc; false when it cannot (the line is full).
    bool Key(const Text& key) {
        // A key of two characters carries its scan code in the second, so it can never be taken
        // for typed text.
        if (key.size() > 1) return Move(uint8_t(key[1]));
        // Unsigned, so that a letter above 127 is not negative and dropped as a control code
        // below.
        const uint8_t code = uint8_t(key[0]);
        if (code == kBackspace) {
            // Backspace ends the offer even at the start of the line, where there is nothing to
            // erase.
            offered = false;
            if (at > 0) text.erase(--at, 1);
            return true;
        }
        if (code < 32) return true;
        // The offered text goes before the length is tested, so an offer of full length can still
        // be typed over.
        if (offered) {
            offered = false;
            text.clear();
            at = 0;
        }
        if (text.size() >= limit) return false;
        text.insert(at++, key);
        return true;
    }

    // Each comparison counts as 0 or 1, so the place stops at either end of the text. The result
    // is true in every case: a move that does nothing does not beep.
    bool Move(uint8_t scan) {
        switch (scan) {
            case kScanLeft: at -= at > 0; break;
            case kScanRight: at += at < text.size(); break;
            case kScanHome: at = 0; break;
            case kScanEnd: at = text.size(); break;
            case kScanDel:
                if (at < text.size()) text.erase(at, 1);
                break;
            default: return true;  // not an editing key: the offer stands
        }
        offered = false;
        return true;
    }
};

}  // namespace

// Each turn paints the line, waits for a key and hands it to TypedLine, until Enter or Esc. Enter
// gives the text untrimmed and perhaps empty; AskEntry is the one that trims it and turns a blank
// line into nothing.
std::optional<Text> AskLine(View& v, const Text& prompt, Text line, Start start,
                            Text note) {
    TypedLine typed{line, line.size(), start == Start::Offered && !line.empty()};
    for (;;) {
        const Text key = AwaitKey(v, [&] {
            // One column stays free for the cursor after the last character. The sizes are
            // unsigned, so the prompt must be shorter than the width less one.
            const size_t room = size_t(Width()) - 1 - prompt.size();
            // A long line slides left to keep the cursor in sight: with 80 columns and a prompt of
            // 10, room is 69; at place 75 the text shows from 6 and the cursor stands in column
            // 80.
            const size_t first = typed.at > room ? typed.at - room : 0;
            const Text shown = typed.text.substr(first, room);
            DrawSheet(v, prompt + shown);
            // The note and the reversed offer go on after DrawSheet, which paints the lines they
            // cover.
            if (!note.empty()) PrintAt(kStatusRow, 1, Fitted(note, size_t(Width())), kBright);
            if (typed.offered) PrintAt(kMessageRow, int(prompt.size()) + 1, shown, kBlack, kNormal);
            MoveCursor(kMessageRow, int(prompt.size() + typed.at - first) + 1);
            SetColours(kNormal, kBlack);
        });
        note.clear();
        if (key == Text(1, char(kEnter))) return typed.text;
        if (key == Text(1, kEscKey)) return std::nullopt;
        if (!typed.Key(key)) {
            Beep();
            note = TooLongMessage();
        }
    }
}

// Esc and a blank line give the same nothing, so a caller cannot tell them apart.
std::optional<Text> AskEntry(View& v, const Text& prompt, const Text& line, Start start) {
    auto typed = AskLine(v, prompt, line, start);
    if (!typed || Trimmed(*typed).empty()) return std::nullopt;
    return Trimmed(*typed);
}

std::optional<CellRange> AskRange(View& v, const Text& prompt, const Text& line) {
    const auto typed = AskEntry(v, prompt, line);
    if (!typed) return std::nullopt;
    const auto range = ParseRange(*typed);
    if (!range) v.message = "Δεν είναι περιοχή: "_t + *typed + " (μια περιοχή γράφεται A1:A9)"_t;
    return range;
}

Answer AskYesNo(View& v, const Text& question) {
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, question); });
        // Two-character keys are kept out by the size test, as their first character is no letter.
        // N stands for yes (Ναι) and O for no (Όχι).
        if (key.size() == 1 && (key[0] == char(kEnter) || LatinKey(key[0]) == 'N')) return Answer::Yes;
        if (key.size() == 1 && LatinKey(key[0]) == 'O') return Answer::No;
        if (key == Text(1, kEscKey)) return Answer::Back;
        Beep();
    }
}

// The letters must be written as LatinKey gives them, since its result is looked up unchanged.
char AskLetter(View& v, const Text& question, const Text& letters) {
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, question); });
        if (key == Text(1, kEscKey)) return 0;
        const char letter = key.size() == 1 ? LatinKey(key[0]) : 0;
        if (letter && letters.find(letter) != Text::npos) return letter;
        Beep();
    }
}

}  // namespace tabrix
