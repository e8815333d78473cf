// The terminal's key decoder on what terminals send: cursor and function keys
// in their CSI, SS3 and Linux console forms, Greek typed in UTF-8, Enter in
// its line-end forms, Esc resolved by the escape delay, and the replies to the
// capability query, which are read and never taken for keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/console.h"
#include "devices/terminal/keydecoder.h"

namespace {

using terminal::KeyDecoder;
using terminal::KeyInput;
using namespace std::chrono_literals;

// Feeds byte strings to a KeyDecoder at made-up times and checks the keys, flags and sizes it
// gathers in a KeyInput. Most tests are tables whose rows go through DecodeReads, which calls Feed
// for each read and then Expire once the escape delay is over. The tests of the delay itself drive
// the decoder directly, to place calls just before and at the deadline. As the time is an
// argument, nothing sleeps and the results do not depend on the machine's speed. Expected keys are
// written with Key for scan codes and Code for single code page 737 bytes.
constexpr auto kDelay = 25ms;
const KeyDecoder::Clock::time_point kStart{};

Text Key(uint8_t scan) { return ExtendedKey(scan); }
// Takes an int so that codes above 0x7f can be written plainly: Code(0x98) is the one-byte text
// for α.
Text Code(int cp737) { return Text(1, char(cp737)); }

// The reads of one burst, each 1 ms after the one before (well within the
// escape delay), then the delay left to pass.
KeyInput DecodeReads(const std::vector<std::string>& reads, bool cursorExpected = false) {
    KeyDecoder decoder(kDelay);
    // Has to come before the first Feed, since it decides how a sequence ending in R is read.
    decoder.ExpectCursorReport(cursorExpected);
    KeyInput out;
    auto t = kStart;
    // Expire is not called between the reads, so a sequence cut anywhere is joined by the
    // decoder's own state.
    for (const std::string& r : reads) decoder.Feed(r, t += 1ms, out);
    // This is exactly the deadline of the last byte, where whatever is still pending must be
    // resolved.
    decoder.Expire(t + kDelay, out);
    EXPECT_FALSE(decoder.Unfinished());
    return out;
}

struct KeyCase {
    const char* what;
    std::vector<std::string> reads;
    std::vector<Text> keys;
};

// The checks are not fatal, so one failing row does not hide those after it; `what` tells which
// row it was.
void ExpectKeys(const KeyCase& c) {
    const KeyInput in = DecodeReads(c.reads);
    EXPECT_EQ(in.keys, c.keys) << c.what;
    EXPECT_FALSE(in.interrupt) << c.what;
}

TEST(KeyDecoder, CursorAndFunctionKeys) {
    // Modifiers are read and dropped: Ctrl+Up, 1;5A, gives the same key as plain Up. In the forms
    // ending in ~ the number names the key, 11 to 15 for F1 to F5 and 17 to 21 for F6 to F10, with
    // 16 left out. The Linux console's second '[' must be taken as a prefix: read as the final
    // byte, it would leave the letter after it to be typed.
    const KeyCase cases[] = {
        {"CSI arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {Key(kScanUp), Key(kScanDown), Key(kScanRight), Key(kScanLeft)}},
        {"SS3 arrows (application mode)", {"\x1bOA\x1bOD"}, {Key(kScanUp), Key(kScanLeft)}},
        {"Ctrl+Up, Shift+Right, Alt+Left (xterm modifiers)", {"\x1b[1;5A\x1b[1;2C\x1b[1;3D"},
         {Key(kScanUp), Key(kScanRight), Key(kScanLeft)}},
        {"Ctrl+Up of old xterm in SS3", {"\x1bO5A"}, {Key(kScanUp)}},
        {"Home and End: CSI, SS3, vt220, rxvt", {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
         {Key(kScanHome), Key(kScanEnd), Key(kScanHome), Key(kScanEnd), Key(kScanHome), Key(kScanEnd),
          Key(kScanHome), Key(kScanEnd)}},
        {"Ins Del PgUp PgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
         {Key(kScanIns), Key(kScanDel), Key(kScanPgUp), Key(kScanPgDn)}},
        {"Ctrl+Del, Shift+PgDn", {"\x1b[3;5~\x1b[6;2~"}, {Key(kScanDel), Key(kScanPgDn)}},
        {"F1-F4 in SS3 (xterm)", {"\x1bOP\x1bOQ\x1bOR\x1bOS"},
         {Key(kScanF1), Key(kScanF1 + 1), Key(kScanF1 + 2), Key(kScanF1 + 3)}},
        {"F1-F4 in CSI (vt220)", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"},
         {Key(kScanF1), Key(kScanF1 + 1), Key(kScanF1 + 2), Key(kScanF1 + 3)}},
        {"Shift+F1 and Ctrl+F4 (xterm)", {"\x1b[1;2P\x1b[1;5S"}, {Key(kScanF1), Key(kScanF1 + 3)}},
        {"F5-F10", {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
         {Key(kScanF1 + 4), Key(kScanF1 + 5), Key(kScanF1 + 6), Key(kScanF1 + 7), Key(kScanF1 + 8), Key(kScanF10)}},
        {"Linux console F1-F5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
         {Key(kScanF1), Key(kScanF1 + 1), Key(kScanF1 + 2), Key(kScanF1 + 3), Key(kScanF1 + 4)}},
        {"F11 and F12 have no key here", {"\x1b[23~\x1b[24~x"}, {"x"}},
        {"keypad in application mode", {"\x1bOp\x1bOy\x1bOn\x1bOk\x1bOm\x1bOj\x1bOo\x1bOl\x1bOM"},
         {"0", "9", ".", "+", "-", "*", "/", ",", "\r"}},
        {"a sequence split over reads", {"\x1b", "[", "1;5", "A"}, {Key(kScanUp)}},
        {"an unknown CSI is dropped whole", {"\x1b[99Zq"}, {"q"}},
        {"a CSI broken off by a control byte", {"\x1b[1\r"}, {"\r"}},
    };
    // The x after F12 and the q after the unknown CSI show that a dropped sequence ends exactly at
    // its final byte. A control byte inside a CSI ends it too, but still counts as a key itself.
    for (const KeyCase& c : cases) ExpectKeys(c);
}

TEST(KeyDecoder, TypedCharacters) {
    // Input is UTF-8 only: α arrives as CE B1 and becomes 0x98. A raw 0x98 is a stray continuation
    // byte and is dropped, and a raw 0xe0 is a lead byte whose rest does not come, so the delay
    // drops it. Arrows and notes have glyphs in the code page, but at control codes, where passing
    // them on would act as Enter, Esc or the like.
    const KeyCase cases[] = {
        {"Latin letters and digits", {"aZ9 ~"}, {"a", "Z", "9", " ", "~"}},
        {"Greek in UTF-8 as code page 737", {"αωΑΩ"}, {Code(0x98), Code(0xe0), Code(0x80), Code(0x97)}},
        {"accented Greek", {"άϊΆ"}, {Code(0xe1), Code(0xe4), Code(0xea)}},
        {"middle dot and degree", {"·°"}, {Code(0xfa), Code(0xf8)}},
        {"a UTF-8 letter split over reads", {"\xce", "\xb1"}, {Code(0x98)}},
        {"a character without a code-page-737 code is dropped", {"éΐ€x"}, {"x"}},
        {"the glyphs of control codes act as no key", {"←♪◘○⌂☺"}, {}},
        {"a stray continuation byte is dropped", {"\xb1y"}, {"y"}},
        {"a broken sequence drops its lead byte only", {"\xce" "z"}, {"z"}},
        {"a code-page-737 byte sent raw is no character", {"\x98\xe0"}, {}},
        {"C1 controls in UTF-8 are no characters", {"\xc2\x85"}, {}},
        {"Backspace as DEL and as BS, Tab", {"\x7f\x08\t"}, {"\b", "\b", "\t"}},
        {"Ctrl-Y and Ctrl-Z are keys, other control bytes are dropped", {"\x01\x19\x1a\x02"}, {"\x19", "\x1a"}},
    };
    for (const KeyCase& c : cases) ExpectKeys(c);
}

TEST(KeyDecoder, EnterInEveryLineEnd) {
    // An LF is swallowed only directly after a CR, and that CR must be remembered from one read to
    // the next. So CR CR LF is two Enters, LF CR is also two, and a key between CR and LF makes
    // the LF an Enter of its own.
    const KeyCase cases[] = {
        {"lone CR", {"\r"}, {"\r"}},
        {"lone LF", {"\n"}, {"\r"}},
        {"CR LF is one Enter", {"\r\n"}, {"\r"}},
        {"CR LF split over reads", {"\r", "\n"}, {"\r"}},
        {"CR CR LF", {"\r\r\n"}, {"\r", "\r"}},
        {"LF LF", {"\n\n"}, {"\r", "\r"}},
        {"LF CR", {"\n\r"}, {"\r", "\r"}},
        {"CR, a key, LF", {"\ra\n"}, {"\r", "a", "\r"}},
    };
    for (const KeyCase& c : cases) ExpectKeys(c);
}

TEST(KeyDecoder, EscAndAltLetters) {
    // An Esc whose next byte starts no sequence is the Esc key, and that byte is then decoded
    // afresh, be it a letter, a UTF-8 lead byte or another Esc. In Esc Esc [ A the first is
    // therefore a key and the second opens the cursor sequence. The paste markers vanish, while
    // the pasted text comes through as typed keys.
    const KeyCase cases[] = {
        {"Alt+x is Esc then x", {"\x1bx"}, {"\x1b", "x"}},
        {"Alt+Greek letter", {"\x1b" "α"}, {"\x1b", Code(0x98)}},
        {"Esc Esc", {"\x1b\x1b"}, {"\x1b", "\x1b"}},
        {"Esc before a cursor key", {"\x1b\x1b[A"}, {"\x1b", Key(kScanUp)}},
        {"Esc then Enter", {"\x1b\r"}, {"\x1b", "\r"}},
        {"bracketed paste: the markers are no keys", {"\x1b[200~", "ab\r", "\x1b[201~"}, {"a", "b", "\r"}},
    };
    for (const KeyCase& c : cases) ExpectKeys(c);
}

TEST(KeyDecoder, CtrlCInterrupts) {
    const KeyInput in = DecodeReads({"a\x03"});
    EXPECT_TRUE(in.interrupt);
    // Ctrl-C shows only in the flag, not among the keys, and what was typed before it is kept.
    EXPECT_EQ(in.keys, std::vector<Text>{"a"});
}

// An unfinished sequence waits for the escape delay after its last byte: a
// lone Esc is the Esc key then, and anything else unfinished is dropped.
TEST(KeyDecoder, UnfinishedSequencesCompletedByTime) {
    struct TimedCase {
        const char* what;
        std::string bytes;
        std::vector<Text> keys;
    };
    const TimedCase cases[] = {
        {"lone Esc", "\x1b", {"\x1b"}},
        {"CSI without final", "\x1b[1;5", {}},
        {"SS3 without final", "\x1bO", {}},
        {"Linux console prefix", "\x1b[[", {}},
        {"UTF-8 lead byte", "\xce", {}},
        {"control string without end", "\x1bP>|xterm", {}},
        {"key, then a lone Esc", "a\x1b", {"a", "\x1b"}},
    };
    for (const TimedCase& c : cases) {
        KeyDecoder decoder(kDelay);
        KeyInput in;
        decoder.Feed(c.bytes, kStart, in);
        // Keys complete before the unfinished part are given at once: for "a" and Esc this is 1,
        // and the early Expire must not add to it.
        const size_t before = in.keys.size();
        EXPECT_TRUE(decoder.Unfinished()) << c.what;
        EXPECT_EQ(decoder.Deadline(), kStart + kDelay) << c.what;
        // One millisecond short of the deadline nothing may change; at the deadline itself the
        // sequence is resolved.
        decoder.Expire(kStart + kDelay - 1ms, in);
        EXPECT_TRUE(decoder.Unfinished()) << c.what << ": resolved before the delay";
        EXPECT_EQ(in.keys.size(), before) << c.what;
        decoder.Expire(kStart + kDelay, in);
        EXPECT_FALSE(decoder.Unfinished()) << c.what;
        EXPECT_EQ(in.keys, c.keys) << c.what;
    }
}

// The delay counts from the last byte: the rest of a sequence that comes
// within it completes the sequence, however long the whole took.
TEST(KeyDecoder, DelayCountsFromTheLastByte) {
    KeyDecoder decoder(kDelay);
    KeyInput in;
    decoder.Feed("\x1b", kStart, in);
    // The second byte moves the deadline from 25 ms to 45 ms, so the Expire at 30 ms leaves the
    // sequence open and the B at 40 ms still completes it.
    decoder.Feed("[", kStart + 20ms, in);
    decoder.Expire(kStart + 30ms, in);
    EXPECT_TRUE(decoder.Unfinished());
    decoder.Feed("B", kStart + 40ms, in);
    EXPECT_EQ(in.keys, std::vector<Text>{Key(kScanDown)});
}

TEST(KeyDecoder, RepliesAreReadNotTyped) {
    struct ReplyCase {
        const char* what;
        std::vector<std::string> reads;
        bool attributes, sixel, kitty, inlineImages;
        // Zero means that no cell size was reported.
        int cellWidth, cellHeight;
    };
    // In the device attributes the first number is the class, and only a 4 after it means sixel.
    // The cell size comes as 6;height;width, so 6;20;10 is 10 wide and 20 high. The last row cuts
    // the replies at awkward places: inside the OK, between the Esc and the backslash of a
    // terminator, and inside a number.
    const ReplyCase cases[] = {
        {"device attributes of a VT220 with sixel (xterm -ti vt340)", {"\x1b[?62;4;6;22c"}, true, true, false, false, 0, 0},
        {"device attributes without sixel", {"\x1b[?1;2c"}, true, false, false, false, 0, 0},
        {"4 as the class is no sixel", {"\x1b[?4;6c"}, true, false, false, false, 0, 0},
        {"secondary device attributes", {"\x1b[>41;390;0c"}, false, false, false, false, 0, 0},
        {"cell size in pixels", {"\x1b[6;20;10t"}, false, false, false, false, 10, 20},
        {"window size in pixels is no cell size", {"\x1b[4;600;800t"}, false, false, false, false, 0, 0},
        {"kitty answers OK", {"\x1b_Gi=31;OK\x1b\\"}, false, false, true, false, 0, 0},
        {"kitty answers an error", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\"}, false, false, false, false, 0, 0},
        {"XTVERSION of WezTerm", {"\x1bP>|WezTerm 20240203\x1b\\"}, false, false, false, true, 0, 0},
        {"XTVERSION of xterm", {"\x1bP>|XTerm(390)\x1b\\"}, false, false, false, false, 0, 0},
        {"OSC colour reply ended by BEL", {"\x1b]11;rgb:0000/0000/0000\x07"}, false, false, false, false, 0, 0},
        {"mode report (DECRPM)", {"\x1b[?2026;2$y"}, false, false, false, false, 0, 0},
        {"the whole query's answer in pieces",
         {"\x1b_Gi=31;O", "K\x1b", "\\\x1bP>|iTerm2 3.5\x1b\\\x1b[6;", "16;8t\x1b[?6", "2;4c"},
         true, true, true, true, 8, 16},
    };
    for (const ReplyCase& c : cases) {
        const KeyInput in = DecodeReads(c.reads);
        // No byte of a reply may leak out as a key, not even from a reply that sets no flag.
        EXPECT_TRUE(in.keys.empty()) << c.what;
        EXPECT_EQ(in.attributes, c.attributes) << c.what;
        EXPECT_EQ(in.sixel, c.sixel) << c.what;
        EXPECT_EQ(in.kitty, c.kitty) << c.what;
        EXPECT_EQ(in.inlineImages, c.inlineImages) << c.what;
        EXPECT_EQ(in.cellWidth, c.cellWidth) << c.what;
        EXPECT_EQ(in.cellHeight, c.cellHeight) << c.what;
    }
}

// Keys typed while replies come in are kept, in order.
TEST(KeyDecoder, KeysAroundRepliesKeepTheirOrder) {
    // The b stands right behind the terminator's backslash, so a terminator read one byte too long
    // would lose it.
    const KeyInput in = DecodeReads({"a\x1b_Gi=31;OK\x1b\\b\x1b[?62;4c\x1b[A"});
    EXPECT_EQ(in.keys, (std::vector<Text>{"a", "b", Key(kScanUp)}));
    EXPECT_TRUE(in.kitty && in.attributes);
}

// A control string that an Esc breaks off is dropped up to the Esc, so that
// the key after it is read.
TEST(KeyDecoder, BrokenControlStringYieldsTheKeyAfterIt) {
    // Inside a control string an Esc may begin the terminator; here '[' follows instead of the
    // backslash, so the Esc opens a cursor key and the half-read name sets nothing.
    const KeyInput in = DecodeReads({"\x1bP>|WezT\x1b[B"});
    EXPECT_EQ(in.keys, std::vector<Text>{Key(kScanDown)});
    EXPECT_FALSE(in.inlineImages);
}

// The cursor position report after a child is a reply while one is asked
// for; at any other time the same bytes are Ctrl+F3 of xterm.
TEST(KeyDecoder, CursorReportOnlyWhenExpected) {
    // The row comes before the column.
    const KeyInput report = DecodeReads({"\x1b[12;40R"}, true);
    EXPECT_TRUE(report.keys.empty());
    EXPECT_EQ(report.cursorRow, 12);
    EXPECT_EQ(report.cursorCol, 40);
    // A cursor at row 1, column 5 would report these very bytes, so only the caller's flag can
    // tell the two apart; in the key, 5 is the Ctrl modifier and is dropped.
    const KeyInput key = DecodeReads({"\x1b[1;5R"}, false);
    EXPECT_EQ(key.keys, std::vector<Text>{Key(kScanF1 + 2)});
    EXPECT_EQ(key.cursorRow, 0);
}

}  // namespace
