/*
 * Collects printed items in memory and writes them to the Printer on Flush. Item copies text into
 * the current line, and NewLine moves on through a ring of slots, where the newest line replaces
 * the oldest once capacity_ is reached. With capacity_ 0, Item and EndLine call the printer
 * directly and Flush does nothing.
 */
#include "console/printrun.h"

#include <algorithm>

PrintRun::PrintRun(Printer& printer)
    : printer_(printer),
      width_(printer.Width()),
      capacity_(width_ > 0 ? printer.LinesShown() : 0),
      column_(printer.Column()) {
    if (capacity_ == 0) return;
    used_.push_back(0);
    lines_.resize(size_t(width_));
}

void PrintRun::Item(std::string_view text) {
    if (capacity_ == 0) {
        printer_.PutItem(text);
        return;
    }
    // At width 80 and column 75 six places are left, so seven characters start a new line; from
    // column 1 a longer item stays and is split below.
    if (column_ != 1 && int(text.size()) > width_ - (column_ - 1)) NewLine();
    // the characters run on to the next line at the end of one, as the channel writes them
    while (!text.empty()) {
        if (column_ > width_) NewLine();
        const size_t n = std::min(text.size(), size_t(width_ - column_ + 1));
        size_t& used = used_[slot_];
        std::memcpy(Line(slot_) + used, text.data(), n);
        used += n;
        column_ += int(n);
        text.remove_prefix(n);
    }
}

void PrintRun::EndLine() {
    if (capacity_ == 0) {
        printer_.LineEnd();
        return;
    }
    NewLine();
}

void PrintRun::NewLine() {
    ++last_;
    column_ = 1;
    slot_ = Slot(last_);
    // A slot not yet there is always used_.size(), so one push makes it.
    if (slot_ < used_.size()) {
        used_[slot_] = 0;
        return;
    }
    used_.push_back(0);
    lines_.resize(lines_.size() + size_t(width_));
}

void PrintRun::Flush() {
    if (capacity_ == 0) return;
    printer_.PutText(std::string_view(Line(0), used_[0]));
    const size_t count = last_ + 1;  // the last line is not ended
    if (count > 1) {
        // the lines from 1 to first - 1 are gone before anything can show them
        const size_t first = count - 1 > capacity_ ? count - capacity_ : 1;
        if (first > 1) {
            printer_.SkipLines(first);
        } else {
            printer_.LineEnd();
        }
        for (size_t line = first; line < count; ++line) {
            if (line > first) printer_.LineEnd();
            printer_.PutText(std::string_view(Line(Slot(line)), used_[Slot(line)]));
        }
    }
    last_ = slot_ = 0;
    used_[0] = 0;
    column_ = printer_.Column();
}
