#include "devices/terminal/keydecoder.h"

#include <algorithm>

#include "console/cp737.h"
#include "devices/imageproto.h"

namespace terminal {

namespace {

std::vector<int> Parameters(std::string_view s) {
    std::vector<int> out;
    int value = 0;
    bool any = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), 1 << 20);
            any = true;
        } else if (c == ';') {
            out.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    out.push_back(any ? value : 0);
    return out;
}

// The key of "CSI n ~".
Text TildeKey(int n) {
    switch (n) {
        case 1: case 7: return ExtendedKey(kScanHome);
        case 2: return ExtendedKey(kScanIns);
        case 3: return ExtendedKey(kScanDel);
        case 4: case 8: return ExtendedKey(kScanEnd);
        case 5: return ExtendedKey(kScanPgUp);
        case 6: return ExtendedKey(kScanPgDn);
        case 11: case 12: case 13: case 14: case 15: return ExtendedKey(uint8_t(kScanF1 + n - 11));
        case 17: case 18: case 19: case 20: case 21: return ExtendedKey(uint8_t(kScanF1 + 5 + n - 17));
        default: return Text();
    }
}

// The key of a final letter shared by CSI and SS3 sequences (modifiers ignored).
Text LetterKey(char final) {
    switch (final) {
        case 'A': return ExtendedKey(kScanUp);
        case 'B': return ExtendedKey(kScanDown);
        case 'C': return ExtendedKey(kScanRight);
        case 'D': return ExtendedKey(kScanLeft);
        case 'H': return ExtendedKey(kScanHome);
        case 'F': return ExtendedKey(kScanEnd);
        case 'P': case 'Q': case 'R': case 'S': return ExtendedKey(uint8_t(kScanF1 + (final - 'P')));
        default: return Text();
    }
}


}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, KeyInput& out) {
    pending_.append(bytes);
    lastByte_ = now;
    Decode(false, out);
}

void KeyDecoder::Expire(Clock::time_point now, KeyInput& out) {
    if (Unfinished() && now >= Deadline()) Decode(true, out);
}

// Decodes what is pending; with `flush` an unfinished sequence is resolved.
void KeyDecoder::Decode(bool flush, KeyInput& out) {
    size_t at = 0;
    while (at < pending_.size()) {
        const size_t used = Step(std::string_view(pending_).substr(at), flush, out);
        if (used == 0) break;
        at += used;
    }
    pending_.erase(0, at);
}

// Returns the bytes used by one item at the start of s; 0 when it is unfinished.
size_t KeyDecoder::Step(std::string_view s, bool flush, KeyInput& out) {
    const unsigned char c = s[0];
    if (c == 0x1b) return Escape(s, flush, out);
    if (c >= 0x80) return Utf8(s, flush, out);
    const bool lineFeedAfterReturn = c == '\n' && afterReturn_;
    afterReturn_ = c == '\r';
    if (lineFeedAfterReturn) return 1;  // CR LF is one Enter
    switch (c) {
        case '\r': case '\n': out.keys.push_back("\r"); break;
        case 8: case 127: out.keys.push_back("\b"); break;
        case '\t': out.keys.push_back("\t"); break;
        case 3: out.interrupt = true; break;
        case 25: case 26: out.keys.push_back(Text(1, char(c))); break;  // Ctrl-Y, Ctrl-Z: redo, undo
        default:
            if (c >= 32) out.keys.push_back(Text(1, char(c)));
    }
    return 1;
}

size_t KeyDecoder::Escape(std::string_view s, bool flush, KeyInput& out) {
    afterReturn_ = false;
    if (s.size() == 1) {
        if (!flush) return 0;
        out.keys.push_back("\x1b");
        return 1;
    }
    if (s[1] == '[') return Csi(s, flush, out);
    if (s[1] == 'O') return Ss3(s, flush, out);
    if (s[1] == '_' || s[1] == 'P' || s[1] == ']') return ControlString(s, flush, out);
    out.keys.push_back("\x1b");  // Esc, then the next byte on its own
    return 1;
}

// ESC _ (APC), ESC P (DCS) or ESC ] (OSC), a body, and ST (ESC \) or BEL:
// the terminal's replies to the capability query, never keys. A string
// that an Esc not starting ST breaks off is dropped up to that Esc, so that
// the keys after it are read.
size_t KeyDecoder::ControlString(std::string_view s, bool flush, KeyInput& out) {
    size_t end = 2;
    while (end < s.size() && s[end] != '\x07' && s[end] != 0x1b) ++end;
    if (end >= s.size() || (s[end] == 0x1b && end + 1 >= s.size())) return flush ? s.size() : 0;
    if (s[end] == 0x1b && s[end + 1] != '\\') return end;
    const std::string_view body = s.substr(2, end - 2);
    if (s[1] == '_') out.kitty = out.kitty || KittyQueryAnswered(body);
    if (s[1] == 'P') out.inlineImages = out.inlineImages || NamesInlineImageTerminal(body);
    return end + (s[end] == 0x1b ? 2 : 1);
}

// ESC [ parameters intermediates final
size_t KeyDecoder::Csi(std::string_view s, bool flush, KeyInput& out) {
    size_t i = 2;
    if (i < s.size() && s[i] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
        if (i + 1 >= s.size()) return flush ? s.size() : 0;
        if (s[i + 1] >= 'A' && s[i + 1] <= 'E') out.keys.push_back(ExtendedKey(uint8_t(kScanF1 + s[i + 1] - 'A')));
        return i + 2;
    }
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f) ++i;
    const size_t paramEnd = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f) ++i;
    if (i >= s.size()) return flush ? s.size() : 0;
    const unsigned char final = s[i];
    if (final < 0x40 || final > 0x7e) return i;  // broken off: the byte is read on its own
    if (paramEnd == i) ApplyCsi(s.substr(2, paramEnd - 2), char(final), out);
    return i + 1;
}

void KeyDecoder::ApplyCsi(std::string_view params, char final, KeyInput& out) const {
    const bool marked = !params.empty() && params[0] >= 0x3c;  // < = > ?
    const std::vector<int> n = Parameters(params);
    if (final == 'c' && !params.empty() && params[0] == '?') {
        out.attributes = true;
        out.sixel = out.sixel || std::find(n.begin() + 1, n.end(), 4) != n.end();
        return;
    }
    if (final == 't') {
        if (n.size() >= 3 && n[0] == 6) {
            out.cellHeight = n[1];
            out.cellWidth = n[2];
        }
        return;
    }
    if (marked) return;
    if (final == 'R' && expectCursor_ && n.size() == 2) {
        out.cursorRow = n[0];
        out.cursorCol = n[1];
        return;
    }
    const Text key = final == '~' ? TildeKey(n[0]) : LetterKey(final);
    if (!key.empty()) out.keys.push_back(key);
}

// ESC O final (keypad and cursor keys in application mode)
size_t KeyDecoder::Ss3(std::string_view s, bool flush, KeyInput& out) {
    size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i >= s.size()) return flush ? s.size() : 0;
    const char final = s[i];
    if (final < 0x40 || final > 0x7e) return i;
    static constexpr std::string_view kKeypad = "pqrstuvwxynkmjol";
    static constexpr std::string_view kKeypadKeys = "0123456789.+-*/,";
    if (final == 'M') {
        out.keys.push_back("\r");
    } else if (const size_t k = kKeypad.find(final); k != std::string_view::npos) {
        out.keys.push_back(Text(1, kKeypadKeys[k]));
    } else if (Text key = LetterKey(final); !key.empty()) {
        out.keys.push_back(key);
    }
    return i + 1;
}

// A character typed in UTF-8, as its code-page-737 code (dropped if it has none).
size_t KeyDecoder::Utf8(std::string_view s, bool flush, KeyInput& out) {
    afterReturn_ = false;
    const unsigned char lead = s[0];
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    for (size_t k = 1; k < length && k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xc0) != 0x80) return 1;  // bad: drop the lead byte
    if (s.size() < length) return flush ? s.size() : 0;
    size_t pos = 0;
    const auto ch = NextUtf8(s.substr(0, length), pos);
    if (!ch || pos != length) return 1;
    if (*ch < 0xa0) return length;
    // The picture glyphs of the control codes (the arrow of Esc, the note of
    // Enter ...) typed or pasted would act as those keys: they are dropped.
    const auto code = Cp737FromUnicode(*ch);
    if (code && *code >= 32 && *code != 127) out.keys.push_back(Text(1, char(*code)));
    return length;
}

}  // namespace terminal
