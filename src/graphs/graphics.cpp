// The graphics layer: mode geometry, drawing and the output forms of a framebuffer.
#include "graphs/graphics.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "console/library.h"
#include "graphs/font.h"

namespace {

// ---- drawing ------------------------------------------------------------------

struct Point {
    int x;
    int y;
};

Point ToPixel(double x, double y) { return {ToInt16(x), ToInt16(y)}; }

// p / n rounded to the nearest integer, halves away from zero (n > 0), so that
// a line's pixels lie symmetrically about its start.
long long RoundedQuotient(long long p, long long n) {
    return p >= 0 ? (2 * p + n) / (2 * n) : -((-2 * p + n) / (2 * n));
}

// Steps along the longer axis one pixel at a time; the other coordinate is the
// exact line's value there, rounded.
void DrawPixelLine(Framebuffer& fb, Point a, Point b) {
    const long long dx = b.x - a.x;
    const long long dy = b.y - a.y;
    const long long steps = std::max(std::llabs(dx), std::llabs(dy));
    if (steps == 0) {
        fb.Set(a.x, a.y, true);
        return;
    }
    for (long long i = 0; i <= steps; ++i)
        fb.Set(int(a.x + RoundedQuotient(i * dx, steps)), int(a.y + RoundedQuotient(i * dy, steps)), true);
}

// The offset of one pixel in a turtle direction, or nothing for another letter.
bool TurtleDirection(char letter, Point& step) {
    switch (letter) {
        case 'U': step = {0, -1}; return true;
        case 'D': step = {0, 1}; return true;
        case 'L': step = {-1, 0}; return true;
        case 'R': step = {1, 0}; return true;
        default: return false;
    }
}

// The count after a turtle command: its digits from pos (1 when there are none).
int TurtleCount(const std::string& s, size_t& pos) {
    if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos]))) return 1;
    int n = 0;
    for (; pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])); ++pos) {
        n = n * 10 + (s[pos] - '0');
        if (n > 65535) Fail(kOverflow);
    }
    return n;
}

void SkipBlanks(const std::string& s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

// ---- text -----------------------------------------------------------------------

const BitmapFont* FontOfHeight(int height) {
    for (size_t i = 0; i < kConsoleFontCount; ++i)
        if (kConsoleFonts[i].height == height) return &kConsoleFonts[i];
    return nullptr;
}

// Box-drawing and block characters reach into the ninth column of a 9-pixel
// cell so that their lines join; other glyphs leave it blank.
bool ExtendsToNinthColumn(uint8_t code) {
    const char32_t c = Cp737Glyph(code);
    return c >= 0x2500 && c <= 0x259F;
}

void DrawGlyph(Framebuffer& fb, const ModeSize& g, int x0, int y0, uint8_t code) {
    const uint8_t* rows = GlyphRows(g.cellHeight, code);
    if (!rows) return;
    const bool ninth = g.cellWidth > 8 && ExtendsToNinthColumn(code);
    for (int y = 0; y < g.cellHeight; ++y) {
        for (int x = 0; x < 8; ++x)
            if (rows[y] & (0x80 >> x)) fb.Set(x0 + x, y0 + y, true);
        if (ninth && (rows[y] & 1)) fb.Set(x0 + 8, y0 + y, true);
    }
}

// ---- PNG ------------------------------------------------------------------------

// libpng is opened when the first picture is made.
#define PNG_FUNCTIONS(F) \
    F(png_create_info_struct) \
    F(png_create_write_struct) \
    F(png_destroy_write_struct) \
    F(png_get_io_ptr) \
    F(png_set_IHDR) \
    F(png_set_longjmp_fn) \
    F(png_set_pHYs) \
    F(png_set_rows) \
    F(png_set_write_fn) \
    F(png_write_png)
LAZY_FUNCTIONS(PngFunctions, FindPng, "libpng16.so.16", PNG_FUNCTIONS)

// Without libpng no picture can be made: the device is unavailable.
const PngFunctions& Png() {
    const PngFunctions* functions = FindPng();
    if (!functions) Fail(kDeviceUnavailable);
    return *functions;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(Png().png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// One PNG row of 1-bit grey (0 black, 1 white) in the colours of `ink`.
std::vector<png_byte> PngRow(const Framebuffer& fb, int y, PngInk ink) {
    const bool litIsWhite = ink == PngInk::WhiteOnBlack;
    std::vector<png_byte> row(size_t(fb.width + 7) / 8, 0);
    for (int x = 0; x < fb.width; ++x)
        if (fb.Get(x, y) == litIsWhite) row[size_t(x) / 8] |= png_byte(0x80 >> (x % 8));
    return row;
}

// Writes the image through libpng; false when libpng reports an error. Only
// plain data live across setjmp, as libpng's error return requires.
bool WritePng(const Framebuffer& fb, const std::vector<png_bytep>& rows, std::string* out) {
    png_structp png = Png().png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? Png().png_create_info_struct(png) : nullptr;
    if (!info) {
        Png().png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(*Png().png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {  // png_jmpbuf(png)
        Png().png_destroy_write_struct(&png, &info);
        return false;
    }
    Png().png_set_write_fn(png, out, AppendPngBytes, nullptr);
    Png().png_set_IHDR(png, info, png_uint_32(fb.width), png_uint_32(fb.height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pixels per unit in the ratio that makes the whole picture 4:3.
    Png().png_set_pHYs(png, info, png_uint_32(3 * fb.width), png_uint_32(4 * fb.height), PNG_RESOLUTION_UNKNOWN);
    Png().png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
    Png().png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    Png().png_destroy_write_struct(&png, &info);
    return true;
}

// ---- sixel ----------------------------------------------------------------------

// A run of one sixel character, with the repeat introducer when it is shorter.
void AppendSixelRun(std::string& out, char sixel, int count) {
    if (count >= 4)
        out += '!' + std::to_string(count) + sixel;
    else
        out.append(size_t(count), sixel);
}

// The sixels of one colour in the band of six rows from y0: a pixel's bit is
// set where the pixel has that colour. Trailing empty sixels are left out.
std::string SixelPass(const Framebuffer& fb, int y0, bool lit) {
    std::string out;
    char run = 0;
    int count = 0;
    for (int x = 0; x < fb.width; ++x) {
        int bits = 0;
        for (int k = 0; k < 6 && y0 + k < fb.height; ++k)
            if (fb.Get(x, y0 + k) == lit) bits |= 1 << k;
        const char sixel = char('?' + bits);
        if (sixel != run && count > 0) {
            AppendSixelRun(out, run, count);
            count = 0;
        }
        run = sixel;
        ++count;
    }
    if (count > 0 && run != '?') AppendSixelRun(out, run, count);
    return out;
}

std::string SixelBand(const Framebuffer& fb, int y0) {
    std::string band;
    for (const bool lit : {false, true}) {
        const std::string pass = SixelPass(fb, y0, lit);
        if (pass.empty()) continue;
        if (!band.empty()) band += '$';
        band += (lit ? "#1" : "#0") + pass;
    }
    return band;
}

// ---- braille --------------------------------------------------------------------

// The braille dot bit of the dot in column dx (0-1) and row dy (0-3).
int BrailleDot(int dx, int dy) {
    static constexpr int kDots[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    return kDots[dy][dx];
}

bool AnyLit(const Framebuffer& fb, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (fb.Get(x, y)) return true;
    return false;
}

// The braille character of the pixels in [x0, x1) x [y0, y1).
char32_t BrailleCell(const Framebuffer& fb, int x0, int x1, int y0, int y1) {
    int dots = 0;
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (AnyLit(fb, x0 + (x1 - x0) * dx / 2, x0 + (x1 - x0) * (dx + 1) / 2,
                       y0 + (y1 - y0) * dy / 4, y0 + (y1 - y0) * (dy + 1) / 4))
                dots |= BrailleDot(dx, dy);
    return char32_t(0x2800 + dots);
}

}  // namespace

ModeSize ModeGeometry(int mode) {
    switch (mode) {
        case 1: case 7: return {320, 200, 25, 40, 8, 8};
        case 2: case 8: return {640, 200, 25, 80, 8, 8};
        case 3: return {720, 348, 25, 80, 9, 14};
        case 4: return {640, 400, 25, 80, 8, 16};
        case 9: case 10: return {640, 350, 25, 80, 8, 14};
        case 11: return {640, 480, 30, 80, 8, 16};
        default: Fail(kIllegalFunctionCall);
    }
}

void SetPixel(Framebuffer& fb, double x, double y) {
    const Point p = ToPixel(x, y);
    fb.Set(p.x, p.y, true);
}

void DrawLine(Framebuffer& fb, double x1, double y1, double x2, double y2) {
    DrawPixelLine(fb, ToPixel(x1, y1), ToPixel(x2, y2));
}

void DrawTurtle(Framebuffer& fb, int& penX, int& penY, const std::string& commands) {
    size_t pos = 0;
    for (SkipBlanks(commands, pos); pos < commands.size(); SkipBlanks(commands, pos)) {
        const bool returns = commands[pos] == 'N';
        if (returns) ++pos;
        Point step{};
        if (pos >= commands.size() || !TurtleDirection(commands[pos], step)) Fail(kIllegalFunctionCall);
        ++pos;
        const int n = TurtleCount(commands, pos);
        const Point from{penX, penY};
        const Point to = ToPixel(double(from.x) + double(step.x) * n, double(from.y) + double(step.y) * n);
        DrawPixelLine(fb, from, to);
        if (!returns) {
            penX = to.x;
            penY = to.y;
        }
    }
}

const uint8_t* GlyphRows(int cellHeight, uint8_t code) {
    const BitmapFont* font = FontOfHeight(cellHeight);
    if (!font) return nullptr;
    const char32_t wanted = Cp737Glyph(code);
    const char32_t* end = font->codes + font->count;
    const char32_t* it = std::lower_bound(font->codes, end, wanted);
    if (it == end || *it != wanted) return nullptr;
    return font->rows + size_t(font->glyphs[it - font->codes]) * size_t(font->height);
}

void DrawCellText(Framebuffer& fb, int mode, int row, int col, const Text& cp737) {
    const ModeSize g = ModeGeometry(mode);
    if (row < 1 || row > g.rows) return;
    for (size_t i = 0; i < cp737.size(); ++i) {
        const long long c = col + static_cast<long long>(i);
        if (c > g.cols) break;
        if (c >= 1)
            DrawGlyph(fb, g, int(c - 1) * g.cellWidth, (row - 1) * g.cellHeight, uint8_t(cp737[i]));
    }
}

Framebuffer ComposeGraphics(const Screen& screen) {
    Framebuffer out = screen.pixels;
    for (int r = 1; r <= screen.rows; ++r) {
        Text line;
        for (int c = 1; c <= screen.cols; ++c) line += char(screen.At(r, c).code);
        DrawCellText(out, screen.mode, r, 1, line);
    }
    return out;
}

std::string EncodePng(const Framebuffer& fb, PngInk ink) {
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < fb.height; ++y) rows.push_back(PngRow(fb, y, ink));
    for (auto& row : rows) pointers.push_back(row.data());
    std::string out;
    if (!WritePng(fb, pointers, &out)) Fail(kOutOfMemory);
    return out;
}

std::string EncodeSixel(const Framebuffer& fb) {
    std::string out = "\x1bPq\"1;1;" + std::to_string(fb.width) + ';' + std::to_string(fb.height);
    out += "#0;2;0;0;0#1;2;100;100;100";
    for (int y0 = 0; y0 < fb.height; y0 += 6) {
        if (y0 > 0) out += '-';
        out += SixelBand(fb, y0);
    }
    return out + "\x1b\\";
}

std::vector<std::u32string> BrailleRows(const Framebuffer& fb, int textRows, int textCols) {
    std::vector<std::u32string> out;
    for (int r = 0; r < textRows; ++r) {
        std::u32string line;
        const int y0 = fb.height * r / textRows;
        const int y1 = fb.height * (r + 1) / textRows;
        for (int c = 0; c < textCols; ++c)
            line += BrailleCell(fb, fb.width * c / textCols, fb.width * (c + 1) / textCols, y0, y1);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> PixelHexRows(const Framebuffer& fb) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::string> out;
    for (int y = 0; y < fb.height; ++y) {
        std::string row;
        for (int x = 0; x < fb.width; x += 4) {
            int nibble = 0;
            for (int k = 0; k < 4; ++k)
                if (fb.Get(x + k, y)) nibble |= 8 >> k;
            row += kDigits[nibble];
        }
        out.push_back(row);
    }
    return out;
}
