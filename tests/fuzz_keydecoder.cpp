// Seeded fuzzing of the terminal's key decoder, meant to run under the
// sanitizers. Each run decodes two streams:
//   - random bytes drawn mostly from the bytes of escape sequences, UTF-8 and
//     line ends, in random reads at random times: every call must return,
//     every key must be one the program knows, and once the escape delay has
//     passed nothing may be left unfinished;
//   - then known keys mixed with terminal replies (fixed ones and replies of
//     random content), cut into reads at random points that come within the
//     escape delay: exactly the keys typed must come out, none from a reply.
// A failing run prints its seed, its number and its bytes, and the program
// ends with status 1.
//
//     fuzz_keydecoder [--runs N | --seconds S] [--seed S]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "devices/terminal/keydecoder.h"

namespace {

using terminal::KeyDecoder;
using terminal::KeyInput;
using namespace std::chrono_literals;
using Rng = std::mt19937_64;

constexpr auto kDelay = 25ms;

struct Token {
    std::string bytes;
    std::vector<Text> keys;
};

std::vector<Token> KeyTokens() {
    const Text up = ExtendedKey(kScanUp), f1 = ExtendedKey(kScanF1);
    return {
        {"a", {"a"}},
        {"7", {"7"}},
        {"\r", {"\r"}},
        {"\r\n", {"\r"}},
        {"\x7f", {"\b"}},
        {"\t", {"\t"}},
        {"\x1b[A", {up}},
        {"\x1bOA", {up}},
        {"\x1b[1;5A", {up}},
        {"\x1bOP", {f1}},
        {"\x1b[11~", {f1}},
        {"\x1b[[A", {f1}},
        {"\x1b[[E", {ExtendedKey(kScanF1 + 4)}},
        {"\x1b[21~", {ExtendedKey(kScanF10)}},
        {"\x1b[6;2~", {ExtendedKey(kScanPgDn)}},
        {"\x1bOk", {"+"}},
        {"\x1bx", {"\x1b", "x"}},
        {"\x1b\x1b[B", {"\x1b", ExtendedKey(kScanDown)}},
        {"\xce\xb1", {Text(1, char(0x98))}},
        {"\xcf\x89", {Text(1, char(0xe0))}},
        {"\x1b[200~", {}},
        {"\x1b[201~", {}},
    };
}

const std::vector<std::string> kReplies = {
    "\x1b[?62;4;6;22c", "\x1b[?1;2c", "\x1b[>41;390;0c", "\x1b[6;20;10t", "\x1b_Gi=31;OK\x1b\\",
    "\x1b_Gi=31;ENOENT:x\x1b\\", "\x1bP>|WezTerm 2024\x1b\\", "\x1bP>|XTerm(390)\x1b\\",
    "\x1b]11;rgb:0000/0000/0000\x07", "\x1b[?2026;2$y",
};

int Uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A body for a control string: any bytes but Esc and BEL.
std::string RandomBody(Rng& rng) {
    std::string s;
    for (int n = Uniform(rng, 0, 40); n > 0; --n) {
        char c;
        do c = char(Uniform(rng, 0, 255));
        while (c == 0x1b || c == 0x07);
        s += c;
    }
    return s;
}

// A reply of random content: a marked CSI report, or an APC, DCS or OSC string.
std::string RandomReply(Rng& rng) {
    switch (Uniform(rng, 0, 3)) {
        case 0: {
            std::string s = "\x1b[";
            s += "<=>?"[Uniform(rng, 0, 3)];
            for (int n = Uniform(rng, 0, 6); n > 0; --n) s += "0123456789;"[Uniform(rng, 0, 10)];
            if (Uniform(rng, 0, 3) == 0) s += char(Uniform(rng, 0x20, 0x2f));
            return s + char(Uniform(rng, 0x40, 0x7e));
        }
        case 1: return "\x1b_" + RandomBody(rng) + "\x1b\\";
        case 2: return "\x1bP" + RandomBody(rng) + "\x1b\\";
        default: return "\x1b]" + RandomBody(rng) + (Uniform(rng, 0, 1) ? "\x07" : "\x1b\\");
    }
}

std::string RandomBytes(Rng& rng) {
    static constexpr std::string_view kFavoured = "\x1b\x1b\x1b[[[OOP_]\\;;0123456789~?>$ ABCDEFHPQRSMpkcRtqyx\r\n\x07\x03\x7f";
    std::string s;
    for (int n = Uniform(rng, 0, 200); n > 0; --n) {
        const int kind = Uniform(rng, 0, 9);
        if (kind < 6) s += kFavoured[size_t(Uniform(rng, 0, int(kFavoured.size()) - 1))];
        else if (kind < 8) s += char(Uniform(rng, 0x80, 0xff));
        else s += char(Uniform(rng, 0, 255));
    }
    return s;
}

bool KnownKey(const Text& k) {
    if (k.size() == 2 && k[0] == 0) {
        const uint8_t scan = uint8_t(k[1]);
        return (scan >= kScanF1 && scan <= kScanF10) || scan == kScanHome || scan == kScanUp || scan == kScanPgUp ||
               scan == kScanLeft || scan == kScanRight || scan == kScanEnd || scan == kScanDown ||
               scan == kScanPgDn || scan == kScanIns || scan == kScanDel;
    }
    if (k.size() != 1) return false;
    const unsigned char c = k[0];
    return (c >= 32 && c < 127) || c >= 0x80 || c == '\r' || c == '\b' || c == '\t' || c == 0x1b ||
           c == 0x19 || c == 0x1a;  // Ctrl-Y, Ctrl-Z
}

std::string Hex(std::string_view s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        out += buf;
    }
    return out;
}

struct Run {
    unsigned long long seed;
    long index;

    [[noreturn]] void Fail(const char* what, std::string_view bytes) const {
        std::fprintf(stderr, "fuzz_keydecoder: run %ld of seed %llu: %s\nbytes: %s\n", index, seed, what,
                     Hex(bytes).c_str());
        std::exit(1);
    }
};

// Decodes the bytes in random reads of up to maxRead bytes, each up to
// maxGap after the one before and followed by a call to Expire; then the
// escape delay passes, after which nothing may be left unfinished.
KeyInput DecodeInReads(Rng& rng, const Run& run, const std::string& bytes, int maxRead,
                       std::chrono::milliseconds maxGap) {
    KeyDecoder decoder(kDelay);
    KeyInput in;
    auto t = KeyDecoder::Clock::time_point{};
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(bytes.size() - at, size_t(Uniform(rng, 1, maxRead)));
        decoder.Feed(std::string_view(bytes).substr(at, n), t, in);
        at += n;
        t += std::chrono::milliseconds(Uniform(rng, 0, int(maxGap.count())));
        decoder.Expire(t, in);
    }
    decoder.Expire(t + kDelay, in);
    if (decoder.Unfinished()) run.Fail("bytes left unfinished after the escape delay", bytes);
    return in;
}

// Random bytes in random reads: known keys only, nothing left once the delay passed.
void FuzzRandomBytes(Rng& rng, const Run& run) {
    const std::string bytes = RandomBytes(rng);
    const KeyInput in = DecodeInReads(rng, run, bytes, 16, 40ms);
    for (const Text& k : in.keys)
        if (!KnownKey(k)) run.Fail(("unknown key " + Hex(k)).c_str(), bytes);
}

// Keys among replies, cut anywhere: exactly the keys come out.
void FuzzKeysAmongReplies(Rng& rng, const Run& run) {
    static const std::vector<Token> tokens = KeyTokens();
    std::string bytes;
    std::vector<Text> expected;
    for (int n = Uniform(rng, 1, 30); n > 0; --n) {
        const int kind = Uniform(rng, 0, 3);
        if (kind == 0) {
            bytes += kReplies[size_t(Uniform(rng, 0, int(kReplies.size()) - 1))];
        } else if (kind == 1) {
            bytes += RandomReply(rng);
        } else {
            const Token& token = tokens[size_t(Uniform(rng, 0, int(tokens.size()) - 1))];
            bytes += token.bytes;
            expected.insert(expected.end(), token.keys.begin(), token.keys.end());
        }
    }
    const KeyInput in = DecodeInReads(rng, run, bytes, 24, kDelay - 1ms);
    if (in.keys != expected) run.Fail("the keys differ from the keys typed (a reply taken for keys?)", bytes);
    if (in.interrupt) run.Fail("an interrupt from keys and replies without Ctrl-C", bytes);
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 1000;
    double seconds = -1;
    unsigned long long seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: fuzz_keydecoder [--runs N | --seconds S] [--seed S]\n");
            return 2;
        }
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long done = 0;
    for (; seconds >= 0 ? std::chrono::steady_clock::now() < end : done < runs; ++done) {
        Rng rng(seed * 1000003 + unsigned(done));
        const Run run{seed, done};
        FuzzRandomBytes(rng, run);
        FuzzKeysAmongReplies(rng, run);
    }
    std::printf("fuzz_keydecoder: %ld runs of seed %llu passed\n", done, seed);
    return 0;
}
