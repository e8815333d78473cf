// The forward and backward passes of the critical-path method: small networks
// worked by hand, a dense predecessor table over random networks (as the flags
// A(k, j) would hold them) against the stored lists, and a large network.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "opres/cpm.h"

namespace {

// Nodes 1..n from (duration, predecessors) of nodes 2..n; node 1 is the start.
Network Make(const std::vector<std::pair<float, std::vector<int16_t>>>& nodes) {
    Network net;
    net.n = int16_t(nodes.size() + 1);
    net.duration.assign(size_t(net.n) + 1, 0.0f);
    net.predecessors.resize(size_t(net.n) + 1);
    for (size_t i = 0; i < nodes.size(); ++i) {
        net.duration[i + 2] = nodes[i].first;
        net.predecessors[i + 2] = nodes[i].second;
    }
    return net;
}

struct Case {
    const char* name;
    Network network;
    bool negative;
    float total;
    std::vector<float> early, late;  // nodes 1..n, checked unless negative
};

TEST(ComputeTimes, SmallNetworks) {
    const Case cases[] = {
        {"five nodes", Make({{3, {1}}, {2, {1}}, {4, {2, 3}}, {0, {4}}}), false, 7, {0, 0, 0, 3, 7}, {0, 0, 1, 3, 7}},
        {"three nodes", Make({{5, {1}}, {0, {2}}}), false, 5, {0, 0, 5}, {0, 0, 5}},
        {"parallel critical tasks", Make({{4, {1}}, {4, {1}}, {0, {2, 3}}}), false, 4, {0, 0, 0, 4}, {0, 0, 0, 4}},
        // a task with no successor but the end keeps slack up to T
        {"dangling task", Make({{2, {1}}, {6, {1}}, {0, {3}}}), false, 6, {0, 0, 0, 6}, {0, 4, 0, 6}},
        // task 2 waits for task 3, numbered after it: its time is not yet known
        // on the forward pass, and LS(3) falls below 0 on the backward pass
        {"predecessor numbered later", Make({{2, {3}}, {3, {1}}, {0, {2}}}), true, 2, {0, 0, 0, 2}, {}},
        // a task listed as its own predecessor reads its own times while still 0
        {"own predecessor", Make({{3, {1, 2}}, {0, {2}}}), true, 3, {0, 0, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkTimes t = ComputeTimes(c.network);
        EXPECT_EQ(t.negative, c.negative);
        EXPECT_EQ(t.total, c.total);
        EXPECT_EQ(std::vector<float>(t.early.begin() + 1, t.early.end()), c.early);
        if (!c.negative) {
            EXPECT_EQ(std::vector<float>(t.late.begin() + 1, t.late.end()), c.late);
        }
    }
}

// The passes over a dense table of flags, every j = 1..n scanned for every task.
NetworkTimes DensePasses(const Network& net) {
    const size_t n = size_t(net.n);
    std::vector<std::vector<float>> a(n + 1, std::vector<float>(n + 1, 0.0f));
    for (size_t k = 1; k <= n; ++k)
        for (int16_t j : net.predecessors[k]) a[k][size_t(j)] = 1;
    NetworkTimes t;
    t.early.assign(n + 1, 0.0f);
    t.late.assign(n + 1, 0.0f);
    std::vector<float> ef(n + 1, 0.0f), lf(n + 1, 0.0f);
    for (size_t k = 1; k <= n; ++k) {
        t.early[k] = 0;
        for (size_t j = 1; j <= n; ++j)
            if (a[k][j] == 1 && ef[j] > t.early[k]) t.early[k] = ef[j];
        ef[k] = t.early[k] + net.duration[k];
    }
    t.total = t.early[n];
    for (size_t k = n; k >= 1; --k) {
        lf[k] = t.total;
        for (size_t j = 1; j <= n; ++j)
            if (a[j][k] == 1 && t.late[j] < lf[k]) lf[k] = t.late[j];
        if (lf[k] < 0) {
            t.negative = true;
            return t;
        }
        t.late[k] = lf[k] - net.duration[k];
    }
    return t;
}

TEST(ComputeTimes, ListsGiveTheDenseTableResults) {
    std::mt19937 gen(21);
    for (int round = 0; round < 300; ++round) {
        std::uniform_int_distribution<int> size(3, 40), count(1, 4), duration(0, 20);
        const int16_t n = int16_t(size(gen));
        std::uniform_int_distribution<int> anyNode(1, n - 1);
        Network net;
        net.n = n;
        net.duration.assign(size_t(n) + 1, 0.0f);
        net.predecessors.resize(size_t(n) + 1);
        // mostly lower-numbered predecessors, with a few later, repeated or own ones
        for (int16_t k = 2; k <= n; ++k) {
            net.duration[size_t(k)] = k < n ? float(duration(gen)) * 0.5f : 0.0f;
            std::uniform_int_distribution<int> lower(1, k - 1);
            for (int p = count(gen); p > 0; --p)
                net.predecessors[size_t(k)].push_back(int16_t(gen() % 10 == 0 ? anyNode(gen) : lower(gen)));
        }
        SCOPED_TRACE("network " + std::to_string(round));
        const NetworkTimes lists = ComputeTimes(net), dense = DensePasses(net);
        ASSERT_EQ(lists.negative, dense.negative);
        EXPECT_EQ(lists.total, dense.total);
        EXPECT_EQ(lists.early, dense.early);
        if (!dense.negative) {
            EXPECT_EQ(lists.late, dense.late);
        }
    }
}

TEST(ComputeTimes, LargeNetwork) {
    // 5000 nodes in order, every task leading to the end node: the total is the
    // longest path, found here by a memoised search back from each node
    const int16_t n = 5000;
    std::mt19937 gen(5);
    Network net;
    net.n = n;
    net.duration.assign(size_t(n) + 1, 0.0f);
    net.predecessors.resize(size_t(n) + 1);
    for (int16_t k = 2; k <= n; ++k) {
        net.duration[size_t(k)] = k < n ? float(gen() % 10) : 0.0f;
        std::uniform_int_distribution<int> lower(std::max(1, k - 50), k - 1);
        for (int p = 1 + int(gen() % 3); p > 0; --p) net.predecessors[size_t(k)].push_back(int16_t(lower(gen)));
    }
    std::vector<bool> followed(size_t(n) + 1, false);
    for (int k = 2; k < n; ++k)
        for (int16_t j : net.predecessors[size_t(k)]) followed[size_t(j)] = true;
    for (int16_t k = 2; k < n; ++k)
        if (!followed[size_t(k)]) net.predecessors[size_t(n)].push_back(k);
    std::vector<double> longest(size_t(n) + 1, -1);
    std::function<double(int)> finish = [&](int k) {
        if (longest[size_t(k)] >= 0) return longest[size_t(k)];
        double start = 0;
        for (int16_t j : net.predecessors[size_t(k)]) start = std::max(start, finish(j));
        return longest[size_t(k)] = start + net.duration[size_t(k)];
    };
    for (int k = 1; k <= n; ++k) finish(k);  // in order, so the recursion stays shallow
    const NetworkTimes t = ComputeTimes(net);
    ASSERT_FALSE(t.negative);
    EXPECT_EQ(double(t.total), longest[size_t(n)]);
    for (int k = 2; k < n; ++k) {
        EXPECT_GE(t.late[size_t(k)], t.early[size_t(k)]) << "task " << k;
        EXPECT_EQ(double(t.early[size_t(k)]) + net.duration[size_t(k)], longest[size_t(k)]) << "task " << k;
    }
}

}  // namespace
