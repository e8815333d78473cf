// The sheet's changes: putting new cells in place, all or none, keeping
// each change to undo and redo it.
#include <string>

#include "tabrix/refusals.h"
#include "tabrix/sheet.h"

using tabrix::FullMessage;

Text Sheet::RoomFor(const NewCells& cells) const {
    long count = long(cells_.size());
    long bytes = long(bytes_);
    for (const auto& [key, cell] : cells) {
        const SheetCell& old = At(Address::OfIndex(key));
        count += (cell.kind != CellKind::Empty) - (old.kind != CellKind::Empty);
        bytes += long(cell.contents.size()) - long(old.contents.size());
    }
    return count > long(kMaxFilledCells) || bytes > long(kMaxSheetBytes) ? FullMessage() : Text();
}

// Puts the cells in place, all of them or, when memory runs out on the way,
// none: the cells already put back get what they held, and the failure
// goes on to the caller.
void Sheet::Commit(NewCells& cells) {
    std::vector<std::pair<int, std::optional<SheetCell>>> old;
    old.reserve(cells.size());
    long bytes = 0;
    try {
        for (auto& [key, cell] : cells) {
            bytes += long(cell.contents.size());
            const auto it = cells_.find(key);
            if (it == cells_.end()) {
                old.emplace_back(key, std::nullopt);
                cells_.emplace(key, std::move(cell));
                continue;
            }
            bytes -= long(it->second.contents.size());
            old.emplace_back(key, std::move(it->second));
            it->second = std::move(cell);
        }
    } catch (...) {
        for (auto it = old.rbegin(); it != old.rend(); ++it) {
            if (it->second) cells_.find(it->first)->second = std::move(*it->second);
            else cells_.erase(it->first);
        }
        throw;
    }
    bytes_ = size_t(long(bytes_) + bytes);
    for (const auto& [key, cell] : cells) {
        (void)cell;
        const auto it = cells_.find(key);
        if (it != cells_.end() && it->second.kind == CellKind::Empty) cells_.erase(it);
    }
}

Text Sheet::Apply(NewCells cells, std::optional<Layout> layout) {
    if (Text full = RoomFor(cells); !full.empty()) return full;
    Change change{{}, nextId_};
    change.cells.reserve(cells.size());
    for (const auto& [key, cell] : cells) {
        const Text& before = At(Address::OfIndex(key)).contents;
        if (before != cell.contents) change.cells.push_back({key, before, cell.contents});
    }
    if (layout && *layout != layout_) change.layout = std::make_pair(layout_, *layout);
    if (change.cells.empty() && !change.layout) return Text();  // nothing would change
    Commit(cells);
    if (change.layout) layout_ = change.layout->second;
    ++nextId_;
    change.previous = state_;
    state_ = change.id;
    done_.push_back(std::move(change));
    if (done_.size() > kUndoDepth) done_.pop_front();
    undone_.clear();
    Recalculate();
    return Text();
}

void Sheet::Restore(const Change& change, bool forward) {
    NewCells cells;
    cells.reserve(change.cells.size());
    for (const CellChange& c : change.cells) cells.emplace_back(c.key, CellOf(forward ? c.after : c.before));
    Commit(cells);
    if (change.layout) layout_ = forward ? change.layout->second : change.layout->first;
    state_ = forward ? change.id : change.previous;
    Recalculate();
}

// Takes the last change of `from` back (or forward again) and keeps it in `to`.
bool Sheet::Step(std::deque<Change>& from, std::deque<Change>& to, bool forward) {
    if (from.empty()) return false;
    Restore(from.back(), forward);
    to.push_back(std::move(from.back()));
    from.pop_back();
    return true;
}

bool Sheet::Undo() { return Step(done_, undone_, false); }

bool Sheet::Redo() { return Step(undone_, done_, true); }
