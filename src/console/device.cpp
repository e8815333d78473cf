// What each display kind can show.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "console/device.h"

bool DisplayShowsMode(const std::string& kind, int mode) {
    if (mode == 0) return true;
    if (kind == "vga") return mode == 1 || mode == 2 || (mode >= 7 && mode <= 11);
    if (kind == "ega") return mode == 1 || mode == 2 || (mode >= 7 && mode <= 9);
    if (kind == "ega-mono") return mode == 10;
    if (kind == "cga") return mode == 1 || mode == 2;
    if (kind == "olivetti") return mode == 1 || mode == 2 || mode == 4;
    if (kind == "hercules") return mode == 3;
    return false;  // "none" and anything unknown: text only
}

[[noreturn]] void ExecShell(const std::string& command) {
    if (command.empty()) {
        const char* shell = std::getenv("SHELL");
        if (!shell || !*shell) shell = "/bin/sh";
        execl(shell, shell, static_cast<char*>(nullptr));
    } else {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
}

std::string SystemDate() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
    return buf;
}
