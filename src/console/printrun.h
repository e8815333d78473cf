// A long run of printed items laid out ahead of the channel: each item goes
// where Printer::Print(item, false) would put it (to the next line when it
// does not fit), the lines are kept in one buffer and handed to the channel
// when the run is flushed, and of a run longer than the channel can ever
// show (the grid and the rows a key prompt pages back through) only the
// lines it can show are written. A channel that keeps every line (a file,
// the printer) is printed to item by item. Flush before anything can look
// at the channel: a wait, a refusal, progress shown on the screen; the
// items are printed in the colours of that moment.
#pragma once
#include <cstring>
#include <string_view>
#include <vector>

#include "console/console.h"

class PrintRun {
public:
    explicit PrintRun(Printer& printer);
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    // One item, as Printer::Print(text, false) prints it.
    void Item(std::string_view text);
    // Items one after another (the parts of a term), each as Item prints it:
    // copied at once when they all fit on the line.
    template <typename... Parts>
    void Items(const Parts&... parts) {
        if (!Fits((std::string_view(parts).size() + ...))) {
            (Item(parts), ...);
            return;
        }
        Append(parts...);
    }
    // Whether items of `total` characters in all fit on the line, so that
    // Append prints them as Items would.
    bool Fits(size_t total) const { return capacity_ > 0 && size_t(column_ - 1) + total <= size_t(width_); }
    // Texts on the line, which they fit on (Fits).
    template <typename... Parts>
    void Append(const Parts&... parts) {
        char* const line = Line(slot_);
        size_t& used = used_[slot_];
        const size_t before = used;
        ((used = Copy(line, used, std::string_view(parts))), ...);
        column_ += int(used - before);
    }
    void EndLine();
    // Hands the lines laid out to the channel; the run starts again there.
    void Flush();

private:
    // Line 0 has a place of its own: it goes on at the print position, which
    // may be on a row that never scrolls (the strip's), so it is always written.
    size_t Slot(size_t line) const { return line == 0 ? 0 : 1 + (line - 1) % capacity_; }
    char* Line(size_t slot) { return lines_.data() + slot * size_t(width_); }
    void NewLine();
    static size_t Copy(char* line, size_t used, std::string_view text) {
        std::memcpy(line + used, text.data(), text.size());
        return used + text.size();
    }

    Printer& printer_;
    int width_;        // of the channel's lines
    size_t capacity_;  // the lines the channel can show; 0: it keeps every line
    int column_;       // where the next item goes, 1-based (width_ + 1: the line is full)
    size_t last_ = 0;  // the line being filled, from 0 (the line the print position is on)
    size_t slot_ = 0;  // its place in the ring
    // Line 0 and the last lines after it, a ring of at most capacity_ lines,
    // width_ characters each (grown as lines come), and how many each holds.
    std::vector<char> lines_;
    std::vector<size_t> used_;
};
