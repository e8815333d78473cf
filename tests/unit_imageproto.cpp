// The capability query and its replies, the display kind of `auto`, and the
// kitty and inline-image encoders with their base64.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/device.h"
#include "graphs/graphics.h"
#include "devices/imageproto.h"

namespace {

// Checks the image encoders, the capability query and the reading of its replies as plain
// functions: strings and flags go in, exact escape sequences or a verdict come out, and no console
// is set up. SplitKitty takes the kitty encoder's output apart again, so that chunk limit, keys
// and payload are checked one by one. Base64, tested here first, is then the yardstick for both
// image encoders. HighestMode turns a display kind back into a mode number whose grid can be held
// against the window.
TEST(Base64, StandardVectorsAndBinary) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\x10", 3), "AP8Q"},
    };
    // The last case gives its length explicitly because a plain literal would end at its NUL byte.
    for (const auto& [in, out] : cases) EXPECT_EQ(Base64(in), out) << in;
}

// One APC command of the kitty protocol: its keys and its payload.
struct KittyCommandParts {
    std::string keys, payload;
};

std::vector<KittyCommandParts> SplitKitty(const std::string& s) {
    std::vector<KittyCommandParts> out;
    size_t at = 0;
    while (at < s.size()) {
        EXPECT_EQ(s.compare(at, 3, "\x1b_G"), 0) << at;
        const size_t end = s.find("\x1b\\", at);
        EXPECT_NE(end, std::string::npos);
        // Skips the three bytes of ESC _ G; `end` stands on the Esc of the two-byte terminator.
        const std::string body = s.substr(at + 3, end - at - 3);
        const size_t semicolon = body.find(';');
        // A command without a semicolon, such as the delete command, is all keys and has an empty
        // payload.
        out.push_back({body.substr(0, semicolon), semicolon == std::string::npos ? "" : body.substr(semicolon + 1)});
        at = end + 2;
    }
    return out;
}

TEST(KittyImage, ChunksOfAtMost4096WithTheKeysOnTheFirst) {
    // 3072 bytes make exactly 4096 base64 characters and fit one chunk; 3073 make 4100 and need
    // two; 10000 make 13336 and need four.
    for (size_t size : {size_t(10), size_t(3072), size_t(3073), size_t(10000)}) {
        SCOPED_TRACE(size);
        std::string png(size, '\0');
        for (size_t i = 0; i < size; ++i) png[i] = char(i * 7);
        const auto parts = SplitKitty(EncodeKittyImage(png, 80, 24));
        const size_t expected = (Base64(png).size() + 4095) / 4096;
        // Must be fatal: parts[0] is read after the loop.
        ASSERT_EQ(parts.size(), expected);
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            EXPECT_LE(parts[i].payload.size(), 4096u);
            EXPECT_TRUE(parts[i].keys.ends_with(last ? "m=0" : "m=1")) << parts[i].keys;
            // The action key belongs to the first chunk alone; the later ones only continue it.
            EXPECT_EQ(parts[i].keys.find("a=T") != std::string::npos, i == 0) << parts[i].keys;
            joined += parts[i].payload;
        }
        EXPECT_EQ(joined, Base64(png));
        EXPECT_EQ(parts[0].keys,
                  "a=T,f=100,t=d,i=1,q=2,C=1,c=80,r=24," + std::string(parts.size() > 1 ? "m=1" : "m=0"));
    }
    const auto del = SplitKitty(KittyDeleteImages());
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].keys, "a=d,d=A,q=2");
}

TEST(InlineImage, OscWithSizeCellsAndBase64) {
    const std::string png = "\x89PNG\r\n\x1a\nbody";
    // The size counts the raw bytes, 8 of signature and 4 of body, not the base64 characters.
    EXPECT_EQ(EncodeInlineImage(png, 80, 29),
              "\x1b]1337;File=inline=1;size=12;width=80;height=29;preserveAspectRatio=0:" + Base64(png) + "\a");
}

TEST(CapabilityQuery, AttributesLastNoApcToAMultiplexerNoStringsToTheLinuxConsole) {
    const std::string full = CapabilityQuery(QueryHost::Terminal);
    // Terminals answer in order, so the attributes reply tells that no earlier answer is still to
    // come.
    EXPECT_TRUE(full.ends_with("\x1b[c"));
    EXPECT_NE(full.find("\x1b_Gi=31,"), std::string::npos);
    EXPECT_NE(full.find("\x1b[>0q"), std::string::npos);
    EXPECT_EQ(CapabilityQuery(QueryHost::Multiplexer), "\x1b[>0q\x1b[16t\x1b[c");
    EXPECT_EQ(CapabilityQuery(QueryHost::LinuxConsole), "\x1b[16t\x1b[c");
}

TEST(CapabilityReplies, KittyAndTerminalNames) {
    // A reply counts only with the query's own id, 31, and the status OK.
    EXPECT_TRUE(KittyQueryAnswered("Gi=31;OK"));
    EXPECT_FALSE(KittyQueryAnswered("Gi=31;ENOTSUPPORTED:format"));
    EXPECT_FALSE(KittyQueryAnswered("Gi=7;OK"));
    EXPECT_FALSE(KittyQueryAnswered("Gi=31"));
    const std::pair<const char*, bool> names[] = {
        {">|iTerm2 3.4.19", true}, {">|WezTerm 20230712", true}, {">|mintty 3.6.1", true},
        {">|XTerm(379)", false},   {">|tmux 3.3a", false},       {"iTerm2", false}, {"1$r0m", false},
    };
    for (const auto& [reply, inlineImages] : names) EXPECT_EQ(NamesInlineImageTerminal(reply), inlineImages) << reply;
}

TEST(BestProtocol, KittyThenInlineImagesThenSixel) {
    // The second flag stands for sixel, the third for kitty and the fourth for inline images; the
    // first alone chooses nothing.
    EXPECT_EQ(BestProtocol({true, true, true, true}), ImageProtocol::Kitty);
    EXPECT_EQ(BestProtocol({true, true, false, true}), ImageProtocol::InlineImages);
    EXPECT_EQ(BestProtocol({true, true, false, false}), ImageProtocol::Sixel);
    EXPECT_EQ(BestProtocol({true, false, false, false}), ImageProtocol::None);
}

// The highest mode a display kind shows (0 for none).
int HighestMode(const std::string& kind) {
    // Counting down makes the first mode shown the highest.
    for (int mode = 11; mode > 0; --mode)
        if (DisplayShowsMode(kind, mode)) return mode;
    return 0;
}

TEST(AutoDisplayKind, PicturesOrTheHighestModeWhoseGridFitsTheWindow) {
    struct Case {
        bool pictures, braille;
        int rows;
        const char* kind;
    };
    const Case cases[] = {
        {true, true, 25, "vga"},  {true, false, 25, "vga"},  // a picture fits itself into the window
        {false, true, 24, "ega"}, {false, true, 25, "ega"}, {false, true, 29, "ega"},
        {false, true, 30, "vga"}, {false, true, 40, "vga"},
        {false, false, 40, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const std::string kind = AutoDisplayKind(c.pictures, c.braille, c.rows);
        EXPECT_EQ(kind, c.kind);
        // Left out are pictures, which scale, "none", which has no mode, and 24 rows, where "ega"
        // is kept although its grid needs 25.
        if (c.pictures || !c.braille || c.rows < 25) continue;
        // braille shows the mode's whole grid: it fits, and the next taller one would not
        const int mode = HighestMode(kind);
        EXPECT_LE(ModeGeometry(mode).rows, c.rows);
        // At 29 rows "ega" is right only because the VGA grid needs 30.
        EXPECT_TRUE(kind == "vga" || ModeGeometry(HighestMode("vga")).rows > c.rows);
        EXPECT_GT(ModeGeometry(mode).width * ModeGeometry(mode).height, 640 * 200);  // above CGA
    }
}

}  // namespace
