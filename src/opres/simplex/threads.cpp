// The processors this process may run on.
#include "opres/simplex/threads.h"

#include <sched.h>

size_t Threads() {
    static const size_t threads = [] {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
        return size_t(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return threads;
}
