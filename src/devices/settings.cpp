// Checking the settings in the environment.
#include "devices/settings.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

const char* const kDisplayKinds[] = {"auto", "none", "cga", "hercules", "olivetti", "ega", "ega-mono", "vga"};

bool KnownDisplay(const std::string& kind) {
    for (const char* k : kDisplayKinds)
        if (kind == k) return true;
    return false;
}

// A real day of the calendar, written mm-dd-yyyy.
bool ValidDate(const std::string& d) {
    if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    std::tm tm{};
    tm.tm_mon = std::stoi(d.substr(0, 2)) - 1;
    tm.tm_mday = std::stoi(d.substr(3, 2));
    tm.tm_year = std::stoi(d.substr(6, 4)) - 1900;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const std::tm asked = tm;
    return std::mktime(&tm) != -1 && tm.tm_mon == asked.tm_mon && tm.tm_mday == asked.tm_mday;
}

// The most characters of a refused value that its message quotes.
constexpr size_t kQuotedCharacters = 60;

// A value as a message quotes it: cut to kQuotedCharacters characters (with
// "..." when cut), control characters shown as ^X, so that no value can move
// the terminal or fill its screen.
std::string Quoted(const std::string& value) {
    std::string out = "'";
    size_t characters = 0, at = 0;
    for (; at < value.size() && characters < kQuotedCharacters; ++at) {
        const auto c = uint8_t(value[at]);
        if ((c & 0xc0) != 0x80) ++characters;  // a UTF-8 character's first byte
        if (c < 0x20 || c == 0x7f) out += {'^', char(c ^ 0x40)};
        else out += char(c);
    }
    while (at < value.size() && (uint8_t(value[at]) & 0xc0) == 0x80) out += value[at++];  // the last one whole
    return out + (at < value.size() ? "'..." : "'");
}

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string SettingsError() {
    if (const std::string display = Setting("NUVRA_DISPLAY"); !display.empty() && !KnownDisplay(display)) {
        std::string kinds;
        for (const char* k : kDisplayKinds) kinds += std::string(kinds.empty() ? "" : ", ") + k;
        return "NUVRA_DISPLAY must be one of " + kinds + ", not " + Quoted(display);
    }
    if (const std::string date = Setting("NUVRA_DATE"); !date.empty() && !ValidDate(date))
        return "NUVRA_DATE must be a date written mm-dd-yyyy (such as 12-21-1993), not " + Quoted(date);
    return "";
}
