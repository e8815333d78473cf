// Capability query, its replies and the image protocols that carry a PNG.
#include "devices/imageproto.h"

#include <algorithm>

namespace {

// Turns PNG bytes and cell sizes into escape strings, and judges reply bodies already stripped of
// their introducer and terminator. No state is kept between calls, so the caller sends the strings
// and stores the verdicts that BestProtocol later ranks. Both image encoders pass the PNG through
// Base64; the kitty one then cuts the text into chunks and frames each with KittyCommand, as the
// query and the deletion also are.
constexpr size_t kKittyChunk = 4096;  // base64 bytes per command: the protocol's limit
constexpr std::string_view kSt = "\x1b\\";

// Names that XTVERSION replies begin with for terminals that show OSC 1337 images.
constexpr std::string_view kInlineImageTerminals[] = {"iTerm2", "WezTerm", "mintty"};

std::string KittyCommand(std::string_view keys, std::string_view payload) {
    std::string out = "\x1b_G";
    out += keys;
    if (!payload.empty()) {
        out += ';';
        out += payload;
    }
    out += kSt;
    return out;
}

}  // namespace

ImageProtocol BestProtocol(const TerminalGraphics& g) {
    if (g.kitty) return ImageProtocol::Kitty;
    if (g.inlineImages) return ImageProtocol::InlineImages;
    if (g.sixel) return ImageProtocol::Sixel;
    return ImageProtocol::None;
}

std::string CapabilityQuery(QueryHost host) {
    std::string out;
    // The id 31 is what KittyQueryAnswered looks for in the reply, so the two must change
    // together. "AAAA" decodes to three zero bytes, exactly one 24-bit pixel for s=1,v=1.
    if (host == QueryHost::Terminal) out += KittyCommand("i=31,s=1,v=1,a=q,t=d,f=24", "AAAA");
    if (host != QueryHost::LinuxConsole) out += "\x1b[>0q";
    return out + "\x1b[16t\x1b[c";
}

bool KittyQueryAnswered(std::string_view apc) {
    if (!apc.starts_with("Gi=31")) return false;
    const size_t semicolon = apc.find(';');
    return semicolon != std::string_view::npos && apc.substr(semicolon + 1) == "OK";
}

bool NamesInlineImageTerminal(std::string_view dcs) {
    if (!dcs.starts_with(">|")) return false;
    dcs.remove_prefix(2);
    // Matching by prefix lets any version text follow the name.
    return std::any_of(std::begin(kInlineImageTerminals), std::end(kInlineImageTerminals),
                       [&](std::string_view name) { return dcs.starts_with(name); });
}

std::string AutoDisplayKind(bool pictures, bool braille, int windowRows) {
    if (pictures) return "vga";
    if (!braille) return "none";
    return windowRows >= 30 ? "vga" : "ega";
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        unsigned v = 0;
        // Missing bytes count as zero, keeping the shifts below the same for a short last group.
        for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes give n + 1 digits, then padding: "M" alone becomes "TQ==".
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::string EncodeKittyImage(std::string_view png, int cols, int rows) {
    const std::string data = Base64(png);
    std::string out;
    // The at == 0 test makes empty data still yield one command.
    for (size_t at = 0; at < data.size() || at == 0; at += kKittyChunk) {
        // Exactly 4096 characters make one final chunk; 5000 make 4096 with m=1, then 904 with
        // m=0.
        const bool more = at + kKittyChunk < data.size();
        std::string keys;
        if (at == 0)
            keys = "a=T,f=100,t=d,i=1,q=2,C=1,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
        keys += more ? "m=1" : "m=0";
        out += KittyCommand(keys, std::string_view(data).substr(std::min(at, data.size()), kKittyChunk));
    }
    return out;
}

std::string KittyDeleteImages() { return KittyCommand("a=d,d=A,q=2", ""); }

std::string EncodeInlineImage(std::string_view png, int cols, int rows) {
    // The size counts the raw PNG bytes, not the longer base64 text.
    return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(cols) +
           ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:" + Base64(png) + "\a";
}
