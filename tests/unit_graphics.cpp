// The graphics layer: mode sizes, lines, turtle strings, cell text and the
// output forms (hex rows, PNG, sixel, braille).
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <set>
#include <utility>

#include "graphs/graphics.h"
#include "failure_code.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Callers compare the lit pixels with exact sets, so they rely on Resize leaving each pixel unlit.
Framebuffer Blank(int w, int h) {
    Framebuffer fb;
    fb.Resize(w, h);
    return fb;
}

// A set of (x, y) pairs, so the order of drawing and pixels drawn twice make no difference to a
// comparison.
Pixels Lit(const Framebuffer& fb) {
    Pixels out;
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            if (fb.Get(x, y)) out.insert({x, y});
    return out;
}


TEST(ModeGeometry, TextCellsTileTheScreen) {
    for (int mode : {1, 2, 3, 4, 7, 8, 9, 10, 11}) {
        const ModeSize g = ModeGeometry(mode);
        SCOPED_TRACE(mode);
        EXPECT_EQ(g.cols * g.cellWidth, g.width);
        // Hercules: 25 rows of 14 lines overhang its 348 lines by two.
        EXPECT_GE(g.rows * g.cellHeight, g.height);
        // The overhang may be at most two lines: Hercules gives 25 * 14 - 348 = 2, while a whole
        // spare text row would fail.
        EXPECT_LT(g.rows * g.cellHeight - g.height, 3);
        EXPECT_NE(GlyphRows(g.cellHeight, 'A'), nullptr);
    }
    EXPECT_EQ(ModeGeometry(11).rows, 30);
    EXPECT_EQ(ModeGeometry(1).cols, 40);
    // Numbers between and beyond the valid modes must raise an error, not yield an empty geometry.
    for (int mode : {0, 5, 6, 12})
        EXPECT_EQ(FailureCode([&] { ModeGeometry(mode); }), kIllegalFunctionCall) << mode;
}

TEST(DrawLine, PixelsOfLines) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        Pixels expected;
    };
    // Direction matters at a tie. From (0,0) to (4,1) the exact height at x = 2 is 0.5 and row 1
    // is lit; drawn from (4,1) the same tie goes to row 0. Fractional end points are rounded
    // before the line is stepped: (2.5, 0.5) to (3.5, 1.5) becomes (2,0) to (4,2), which also
    // lights (3,1).
    const Case cases[] = {
        {"one point", 3, 3, 3, 3, {{3, 3}}},
        {"flat, half-way row goes away from the start", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {"flat, drawn backwards", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"vertical upwards", 5, 6, 5, 3, {{5, 3}, {5, 4}, {5, 5}, {5, 6}}},
        {"halves round to even", 2.5, 0.5, 3.5, 1.5, {{2, 0}, {3, 1}, {4, 2}}},
        {"nearest pixel", 0.49, 6.51, 2.6, 6.4, {{0, 7}, {1, 7}, {2, 6}, {3, 6}}},
        {"cut at the edges", -10, 2, 20, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
        {"wholly off the screen", -30000, -5, 30000, -5, {}},
    };
    for (const Case& c : cases) {
        Framebuffer fb = Blank(8, 8);
        DrawLine(fb, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Lit(fb), c.expected) << c.what;
    }
}

TEST(DrawLine, CoordinatesBeyondSixteenBitsOverflow) {
    Framebuffer fb = Blank(8, 8);
    // 32768 is one past the largest signed 16-bit value. Coordinates that fit but lie off the
    // screen, such as the -30000 in the cases above, are clipped without an error.
    EXPECT_EQ(FailureCode([&] { DrawLine(fb, 0, 0, 32768, 0); }), kOverflow);
    // The range applies to the rounded value: -32768.6 becomes -32769, one below the smallest
    // 16-bit number.
    EXPECT_EQ(FailureCode([&] { SetPixel(fb, 0, -32768.6); }), kOverflow);
    SetPixel(fb, 1.5, 2.5);  // halves to even: (2, 2)
    EXPECT_EQ(Lit(fb), (Pixels{{2, 2}}));
}

TEST(DrawTurtle, PointMarkerIsACrossAndThePenReturns) {
    Framebuffer fb = Blank(20, 20);
    int x = 10, y = 10;
    // From (10,10) the pen goes up to (10,8), left to (9,8), down to (9,12), right to (10,12) and
    // back up to (10,10). That fills columns 9 and 10 over rows 8 to 12. The N prefix then draws
    // each arm and returns the pen, so both arms start at x = 10 and reach 6 and 13.
    DrawTurtle(fb, x, y, "U2 L1 D4 R1 U2 NL4 NR3");
    Pixels expected;
    for (int py = 8; py <= 12; ++py) expected.insert({{9, py}, {10, py}});
    for (int px = 6; px <= 13; ++px) expected.insert({px, 10});
    EXPECT_EQ(Lit(fb), expected);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 10));
}

TEST(DrawTurtle, CountsBlanksAndThePen) {
    struct Case {
        const char* commands;
        int endX, endY;
        Pixels expected;
    };
    // The position is tracked even off the screen: R12 from x = 1 ends at 13 though only x = 1 to
    // 5 are lit. A missing count means one step, blanks are skipped, and an empty string does not
    // even light the starting pixel.
    const Case cases[] = {
        {"R12", 13, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},  // the pen leaves the screen
        {"  D2   L1 ", 0, 4, {{1, 2}, {1, 3}, {1, 4}, {0, 4}}},
        {"U", 1, 1, {{1, 2}, {1, 1}}},
        {"NU1R1", 2, 2, {{1, 2}, {1, 1}, {2, 2}}},
        {"", 1, 2, {}},
    };
    for (const Case& c : cases) {
        Framebuffer fb = Blank(6, 6);
        int x = 1, y = 2;
        DrawTurtle(fb, x, y, c.commands);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.endX, c.endY)) << c.commands;
        EXPECT_EQ(Lit(fb), c.expected) << c.commands;
    }
    // An unknown letter, an N with no direction right after its blanks, and a stray separator
    // after a valid command all fail. Only the error is checked, not what was drawn before it.
    for (const char* bad : {"X3", "N", "U2 N 3", "D2;"}) {
        Framebuffer fb = Blank(6, 6);
        int x = 1, y = 2;
        EXPECT_EQ(FailureCode([&] { DrawTurtle(fb, x, y, bad); }), kIllegalFunctionCall) << bad;
    }
}

TEST(PixelHexRows, FourPixelsADigitHighBitFirst) {
    Framebuffer fb = Blank(6, 3);
    fb.Set(0, 0, true);
    fb.Set(5, 0, true);
    fb.Set(3, 1, true);
    for (int x = 0; x < 6; ++x) fb.Set(x, 2, true);
    // Six pixels are padded with zero bits to two digits. Row 0 has pixels 0 and 5, 1000 0100,
    // hence 84; the full row is 1111 1100, hence FC.
    EXPECT_EQ(PixelHexRows(fb), (std::vector<std::string>{"84", "10", "FC"}));
}

TEST(Font, EveryCodeOfTheCodePageHasAGlyph) {
    for (int height : {8, 14, 16})
        for (int code = 0; code < 256; ++code)
            EXPECT_NE(GlyphRows(height, uint8_t(code)), nullptr) << "height " << height << " code " << code;
}

// A font whose Unicode table points Greek letters at other glyphs (box pieces,
// maths signs) shows no Greek: no letter may look like a box or block glyph.
TEST(Font, GreekLettersAreNotBoxGlyphs) {
    const Text greek = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψωάέήϊίόύϋώΆΈΉΊΌΎΏΪΫ"_t;
    for (int height : {8, 14, 16})
        for (const char letter : greek)
            for (int box = 0xB0; box <= 0xDF; ++box)
                EXPECT_NE(std::memcmp(GlyphRows(height, uint8_t(letter)), GlyphRows(height, uint8_t(box)),
                                      size_t(height)), 0)
                    << "height " << height << ": " << Utf8(Text(1, letter)) << " looks like code " << box;
}

TEST(Font, GreekLettersAreDrawnAndDiffer) {
    const auto blankGlyph = [](const uint8_t* rows, int h) {
        for (int y = 0; y < h; ++y)
            if (rows[y]) return false;
        return true;
    };
    for (int height : {8, 14, 16}) {
        SCOPED_TRACE(height);
        EXPECT_TRUE(blankGlyph(GlyphRows(height, ' '), height));
        for (const Text& letter : {"Σ"_t, "λ"_t, "ω"_t, "ά"_t, "═"_t})
            EXPECT_FALSE(blankGlyph(GlyphRows(height, uint8_t(letter[0])), height)) << Utf8(letter);
        // Catches a table that draws the Greek letter with its Latin lookalike.
        EXPECT_NE(std::memcmp(GlyphRows(height, uint8_t("α"_t[0])), GlyphRows(height, 'a'), size_t(height)), 0);
    }
}

TEST(DrawCellText, GlyphLandsInItsCell) {
    Framebuffer fb = Blank(640, 200);
    // Rows and columns count from 1, so row 2, column 3 of 8 x 8 cells has its top left pixel at
    // (16, 8).
    DrawCellText(fb, 2, 2, 3, "Ω"_t);
    const uint8_t* rows = GlyphRows(8, uint8_t("Ω"_t[0]));
    Pixels expected;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y] & (0x80 >> x)) expected.insert({16 + x, 8 + y});
    EXPECT_EQ(Lit(fb), expected);

    Framebuffer edge = Blank(640, 200);
    DrawCellText(edge, 2, 1, 80, "AB");  // B would be column 81
    for (const auto& [x, y] : Lit(edge)) EXPECT_GE(x, 632);
    // Without this the loop above would pass on an empty screen.
    EXPECT_FALSE(Lit(edge).empty());
}

TEST(DrawCellText, HerculesBoxLinesJoinAcrossNineColumns) {
    Framebuffer fb = Blank(720, 348);
    DrawCellText(fb, 3, 1, 1, "══_"_t);
    const Pixels lit = Lit(fb);
    int joined = 0;
    for (int y = 0; y < 14; ++y)
        if (lit.count({7, y})) {
            // Cells are nine pixels wide but a glyph row holds eight bits. Column 8 is the first
            // cell's ninth column and must be filled for the rule to meet the next cell at column
            // 9.
            EXPECT_TRUE(lit.count({8, y}) && lit.count({9, y})) << y;
            ++joined;
        }
    EXPECT_EQ(joined, 2);  // the two lines of the double rule
    ASSERT_TRUE(lit.count({25, 13}));  // the underscore reaches its eighth column ...
    EXPECT_FALSE(lit.count({26, 13}));  // ... but not the ninth
}

TEST(ComposeGraphics, TextIsLaidOverAndTheScreenKept) {
    Screen s;
    s.mode = 11;
    s.rows = 30;
    s.cols = 80;
    s.cells.assign(30 * 80, Cell{});
    s.pixels.Resize(640, 480);
    s.pixels.Set(100, 100, true);
    s.At(30, 80).code = uint8_t("█"_t[0]);
    const Framebuffer out = ComposeGraphics(s);
    EXPECT_TRUE(out.Get(100, 100));
    EXPECT_TRUE(out.Get(632, 464) && out.Get(639, 479));
    // One pixel from the graphics plus a full block of 8 x 16, 129 in all; the other cells must
    // add nothing.
    EXPECT_EQ(Lit(out).size(), 1u + 8 * 16);
    // The text goes into the returned copy only, so the screen's own pixels still hold the single
    // dot.
    EXPECT_EQ(Lit(s.pixels).size(), 1u);
}

// ---- output forms -------------------------------------------------------------

Framebuffer Pattern(int w, int h) {
    Framebuffer fb = Blank(w, h);
    // 7x + 3y divides by five exactly when x and y leave the same remainder, so row 0 lights x =
    // 0, 5, 10 and so on, and each row below shifts by one. A swapped axis, bit order or row
    // offset tends to show up.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) fb.Set(x, y, (x * 7 + y * 3) % 5 == 0 || x == y);
    return fb;
}

// Read position in a string it does not own; the string must outlive the decoding.
struct PngSource {
    const std::string* bytes;
    size_t pos;
};

// libpng expects exactly length bytes or no return at all; png_error does not return but jumps to
// the setjmp point in DecodePng.
void ReadPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->pos + length > src->bytes->size()) png_error(png, "short");
    std::memcpy(data, src->bytes->data() + src->pos, length);
    src->pos += length;
}

// Decodes a 1-bit grey PNG into a framebuffer, black pixels lit.
Framebuffer DecodePng(const std::string& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource src{&bytes, 0};
    Framebuffer fb;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng could not read the image";
        return fb;
    }
    png_set_read_fn(png, &src, ReadPngBytes);
    // The identity transform leaves the samples packed eight to a byte, which is why the loop
    // below picks out the bits itself.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    EXPECT_EQ(png_get_bit_depth(png, info), 1);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_GRAY);
    fb.Resize(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    png_bytepp rows = png_get_rows(png, info);
    // In 1-bit grey a clear bit is black, hence the negation. The leftmost pixel is the high bit:
    // x = 10 is mask 0x20 of byte 1.
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x) fb.Set(x, y, !(rows[y][x / 8] & (0x80 >> (x % 8))));
    // This also frees the rows libpng allocated, so the pixels must be copied out before it.
    png_destroy_read_struct(&png, &info, nullptr);
    return fb;
}

TEST(EncodePng, DecodesToTheSamePixels) {
    // A width of 21 leaves three unused bits in the last byte of each row, so padding is exercised
    // too.
    const Framebuffer fb = Pattern(21, 9);
    const Framebuffer back = DecodePng(EncodePng(fb));
    EXPECT_EQ(back.width, 21);
    EXPECT_EQ(back.height, 9);
    EXPECT_EQ(back.bits, fb.bits);
    // white on black: the black pixels are the unlit ones
    Framebuffer unlit = DecodePng(EncodePng(fb, PngInk::WhiteOnBlack));
    for (auto& bit : unlit.bits) bit = !bit;
    EXPECT_EQ(unlit.bits, fb.bits);
}

// Paints a sixel body (after the colour definitions) into a framebuffer: colour 1 lit.
Framebuffer DecodeSixel(const std::string& s, int w, int h) {
    Framebuffer fb = Blank(w, h);
    // The search starts one past the '#' of colour 1's definition, so the next '#' found is the
    // one that opens the body.
    size_t pos = s.find('#', s.find("#1;2") + 1);  // the first colour selection
    int colour = 0, x = 0, y0 = 0;
    while (pos < s.size() && s[pos] != '\x1b') {
        const char c = s[pos++];
        int repeat = 1;
        if (c == '#') {
            colour = s[pos++] - '0';
            continue;
        }
        // Returns to the left edge of the same band, so that another colour can be laid over it;
        // '-' moves on to the next band, six lines down.
        if (c == '$') { x = 0; continue; }
        if (c == '-') { x = 0; y0 += 6; continue; }
        char sixel = c;
        if (c == '!') {
            size_t used = 0;
            // The count is followed by the character it repeats: for "!20~" stoi uses two digits,
            // pos skips them and '~' is painted 20 times.
            repeat = std::stoi(s.substr(pos), &used);
            pos += used;
            sixel = s[pos++];
        }
        for (int i = 0; i < repeat; ++i, ++x)
            for (int k = 0; k < 6; ++k)
                if ((sixel - '?') & (1 << k)) {
                    EXPECT_TRUE(x < w && y0 + k < h) << "painted outside the image";
                    if (colour == 1) fb.Set(x, y0 + k, true);
                }
    }
    return fb;
}

TEST(EncodeSixel, HeaderSizeAndPixels) {
    Framebuffer fb = Pattern(30, 13);
    for (int x = 5; x < 25; ++x) fb.Set(x, 12, true);  // a run for the repeat form
    const std::string six = EncodeSixel(fb);
    EXPECT_EQ(six.rfind("\x1bPq\"1;1;30;13#0;2;0;0;0#1;2;100;100;100", 0), 0u);
    EXPECT_EQ(six.substr(six.size() - 2), "\x1b\\");
    EXPECT_NE(six.find('!'), std::string::npos);
    EXPECT_EQ(DecodeSixel(six, 30, 13).bits, fb.bits);
}

TEST(BrailleRows, DotsOfEachCell) {
    Framebuffer fb = Blank(16, 8);  // 2 x 2 cells of 8 x 4 pixels: a dot is 4 x 1
    fb.Set(0, 0, true);    // cell (0,0) dot 1
    fb.Set(6, 2, true);    // cell (0,0) right column, third row: dot 6
    fb.Set(15, 7, true);   // cell (1,1) dot 8
    fb.Set(8, 3, true);    // cell (1,0) dot 7
    const auto rows = BrailleRows(fb, 2, 2);
    ASSERT_EQ(rows.size(), 2u);
    // Dots 1 to 8 are bits 0 to 7 above 0x2800: dots 1 and 6 give 0x01 + 0x20 = 0x21, and dot 7
    // gives 0x40.
    EXPECT_EQ(rows[0], (std::u32string{char32_t(0x2821), char32_t(0x2840)}));
    // A cell with no lit pixel is still written, as the blank pattern 0x2800, so the columns stay
    // aligned.
    EXPECT_EQ(rows[1], (std::u32string{char32_t(0x2800), char32_t(0x2880)}));
}

}  // namespace
