// Work shared among the threads this process may run: part k of `parts` to
// thread k modulo their number. Each part's results are its own, so they are
// the same however many threads there are.
#pragma once
#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// The threads this process may run at once: the processors it may run on.
size_t Threads();

// part(k) for k = 0 … parts - 1, on up to `parts` threads (this one among
// them; where no thread is to be had, this one does that thread's parts).
template <class Part>
void ShareParts(size_t parts, const Part& part) {
    const size_t threads = std::min(parts, Threads());
    const auto share = [&](size_t first) {
        for (size_t k = first; k < parts; k += threads) part(k);
    };
    std::vector<std::thread> helpers;
    for (size_t w = 1; w < threads; ++w) {
        try {
            helpers.emplace_back(share, w);
        } catch (const std::system_error&) {
            share(w);  // no thread to be had: its parts are done here
        }
    }
    share(0);
    for (std::thread& helper : helpers) helper.join();
}
