// The forward and backward passes of the critical-path method: small networks
// worked by hand (cycles, a task listed as its own predecessor, a negative
// time, slacks judged exactly on the decimals written), the 64-bit sums
// against the GMP ones at their limits, and random networks with durations in
// hundredths against a longest path in exact integer hundredths, up to 32767
// nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>

#include "opres/cpm.h"

namespace {

// Nodes 1..n from (duration, predecessors) of nodes 2..n; node 1 is the start.
Network Make(const std::vector<std::pair<double, std::vector<int16_t>>>& nodes) {
    Network net;
    net.n = int16_t(nodes.size() + 1);
    net.duration.assign(size_t(net.n) + 1, 0.0);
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
    TimesEnd end;
    double total;
    std::vector<double> early, late;  // nodes 1..n, checked when computed
};

TEST(ComputeTimes, SmallNetworks) {
    const Case cases[] = {
        {"five nodes", Make({{3, {1}}, {2, {1}}, {4, {2, 3}}, {0, {4}}}), TimesEnd::Computed, 7, {0, 0, 0, 3, 7},
         {0, 0, 1, 3, 7}},
        {"three nodes", Make({{5, {1}}, {0, {2}}}), TimesEnd::Computed, 5, {0, 0, 5}, {0, 0, 5}},
        {"parallel critical tasks", Make({{4, {1}}, {4, {1}}, {0, {2, 3}}}), TimesEnd::Computed, 4, {0, 0, 0, 4},
         {0, 0, 0, 4}},
        // a task with no successor but the end keeps slack up to T
        {"dangling task", Make({{2, {1}}, {6, {1}}, {0, {3}}}), TimesEnd::Computed, 6, {0, 0, 0, 6}, {0, 4, 0, 6}},
        // task 2 waits for task 3, numbered after it: the passes take 3 first
        {"predecessor numbered later", Make({{2, {3}}, {3, {1}}, {0, {2}}}), TimesEnd::Computed, 5, {0, 3, 0, 5},
         {0, 3, 0, 5}},
        // a dangling task longer than the whole project starts before the start
        {"negative time", Make({{10, {1}}, {0, {1}}}), TimesEnd::Negative, 0, {}, {}},
        // the same task without predecessors: only its late start tells
        {"negative start", Make({{10, {}}, {0, {1}}}), TimesEnd::Negative, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkTimes t = ComputeTimes(c.network);
        ASSERT_EQ(t.end, c.end);
        if (c.end != TimesEnd::Computed) continue;
        EXPECT_EQ(t.total, c.total);
        EXPECT_EQ(std::vector<double>(t.early.begin() + 1, t.early.end()), c.early);
        EXPECT_EQ(std::vector<double>(t.late.begin() + 1, t.late.end()), c.late);
    }
}

TEST(ComputeTimes, CyclesNameATaskOnThem) {
    struct CycleCase {
        const char* name;
        Network network;
        int16_t task;
        bool selfLoop;
    } cases[] = {
        {"own predecessor", Make({{3, {1, 2}}, {0, {2}}}), 2, true},
        {"three tasks", Make({{1, {4}}, {1, {2}}, {1, {3}}, {0, {4}}}), 2, false},
        // task 2 is fine; 3 and 4 wait for each other, 5 for the cycle
        {"after a sound task", Make({{1, {1}}, {1, {4, 2}}, {1, {3}}, {0, {2, 3}}}), 3, false},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkTimes t = ComputeTimes(c.network);
        ASSERT_EQ(t.end, TimesEnd::Cycle);
        EXPECT_EQ(t.cycleTask, c.task);
        EXPECT_EQ(t.selfLoop, c.selfLoop);
    }
}

// A chain 2 … 32765 of 32763 tasks of 1000 and one of 967.236 (total
// 32763967.236) beside task 32766, which runs from the start to the end with
// the duration written as `beside`.
Network ChainBeside(const std::string& beside) {
    Network net;
    net.n = 32767;
    net.duration.assign(size_t(net.n) + 1, 1000.0);
    net.duration[1] = 0;
    net.duration[32765] = 967.236;
    net.duration[32766] = std::stod(beside);
    net.duration[32767] = 0;
    net.written.resize(size_t(net.n) + 1);
    net.written[32766] = beside;
    net.predecessors.resize(size_t(net.n) + 1);
    for (int k = 2; k <= 32765; ++k) net.predecessors[size_t(k)] = {int16_t(k - 1)};
    net.predecessors[32766] = {1};
    net.predecessors[32767] = {32765, 32766};
    return net;
}

TEST(ComputeTimes, SlacksAreExactAndCriticalMeansZero) {
    struct SlackCase {
        const char* name;
        Network network;
        int task;            // the task whose slack is judged
        double slack;        // the double nearest its exact slack
        bool critical;
        std::vector<int> alsoCritical;
    } cases[] = {
        // a tolerance of 1e-9 of the total time (.033) called .03 and .001 zero
        {"chain, slack .03", ChainBeside("32763967.206"), 32766, 0.03, false, {2, 16000, 32765}},
        {"chain, slack .001", ChainBeside("32763967.235"), 32766, 0.001, false, {2, 32765}},
        {"chain, slack .04", ChainBeside("32763967.196"), 32766, 0.04, false, {2, 32765}},
        {"chain, slack 0", ChainBeside("32763967.236"), 32766, 0, true, {2, 32765}},
        // 0.1 + 0.2 is 0.30000000000000004 in double: as decimals, exactly 0.3
        {"sums that round", Make({{0.1, {1}}, {0.2, {2}}, {0.3, {1}}, {0, {3, 4}}}), 4, 0, true, {2, 3}},
        // a difference the doubles of the durations cannot hold: both read as .1
        {"digits beyond the double", [] {
             Network net = Make({{0.1, {1}}, {0.1, {1}}, {0, {2, 3}}});
             net.written = {"", "", "0.10000000000000000001", ".1", ""};
             return net;
         }(), 3, 1e-20, false, {2}},
        // the console's forms: exponents, D, a type mark
        {"written forms", [] {
             Network net = Make({{1.5e-3, {1}}, {0.0015, {1}}, {150, {2, 3}}, {0, {4}}});
             net.written = {"", "", "1.5E-3", ".0015#", "1.5D2", ""};
             return net;
         }(), 3, 0, true, {2, 4}},
    };
    for (const SlackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkTimes t = ComputeTimes(c.network);
        ASSERT_EQ(t.end, TimesEnd::Computed);
        EXPECT_EQ(t.slack[size_t(c.task)], c.slack);
        EXPECT_EQ(t.Critical(c.task), c.critical);
        for (int k : c.alsoCritical) EXPECT_TRUE(t.Critical(k)) << "task " << k;
    }
    const NetworkTimes chain = ComputeTimes(ChainBeside("32763967.206"));
    EXPECT_EQ(chain.total, 32763967.236);
    EXPECT_EQ(chain.late[32766], 0.03);
}

// ---- 64-bit sums against the GMP fallback ---------------------------------------------

// A chain of tasks with the durations written as `texts` (an empty text: the
// duration is `plain`'s double with no text), beside one task of the first
// duration alone from the start to the end.
Network ChainOfTexts(const std::vector<std::string>& texts, double plain = 0) {
    std::vector<std::pair<double, std::vector<int16_t>>> nodes;
    for (size_t i = 0; i < texts.size(); ++i)
        nodes.push_back({texts[i].empty() ? plain : std::stod(texts[i]), {int16_t(i + 1)}});
    nodes.push_back({nodes[0].first, {1}});
    nodes.push_back({0, {int16_t(texts.size() + 1), int16_t(texts.size() + 2)}});
    Network net = Make(nodes);
    net.written.assign(size_t(net.n) + 1, "");
    for (size_t i = 0; i < texts.size(); ++i) net.written[i + 2] = texts[i];
    net.written[texts.size() + 2] = texts[0];
    return net;
}

TEST(ComputeTimes, SixtyFourBitSumsAgreeWithGmpAtTheirLimits) {
    const std::vector<std::string> nines(9, "999999999999999999");
    const auto with = [](std::vector<std::string> texts, const std::string& more) {
        texts.push_back(more);
        return texts;
    };
    const std::vector<std::string> places18(9, "0.999999999999999999");
    struct LimitCase {
        const char* name;
        Network network;
        bool gmp;  // the sums cannot be done in 64 bits
    } cases[] = {
        {"18 digits", ChainOfTexts({"999999999999999999"}), false},
        {"19 digits", ChainOfTexts({"1234567890123456789"}), true},
        {"leading zeros are no digits", ChainOfTexts({"000000000000.999999999999999999"}), false},
        // 9 · 999999999999999999 + 223372036854775816 is 2^63 - 1
        {"total 2^63 - 1", ChainOfTexts(with(nines, "223372036854775816")), false},
        {"total 2^63", ChainOfTexts(with(nines, "223372036854775817")), true},
        // 18 decimals: 9 of them in units of 10^-18 fit, 10 do not
        {"18 decimals, 9 tasks", ChainOfTexts(places18), false},
        {"18 decimals, 10 tasks", ChainOfTexts(with(places18, "0.999999999999999999")), true},
        // 12345 in units of 10^-15 is beyond 2^63; 9223 is not
        {"scaled beyond 2^63", ChainOfTexts({"12345", ".000000000000001"}), true},
        {"scaled within 2^63", ChainOfTexts({"9223", ".000000000000001"}), false},
        {"a unit of 10^-19", ChainOfTexts({"1", "1E-19"}), true},
        {"shortest decimals, 1e300", ChainOfTexts({"", "2"}, 1e300), true},
        {"shortest decimals, 0.1", ChainOfTexts({"", "2"}, 0.1), false},
        {"a subnormal", ChainOfTexts({"", "2"}, 5e-324), true},
        {"a negative time", Make({{5, {1}}, {7, {1}}, {0, {2}}}), false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkTimes fitting = ComputeTimes(c.network), gmp = ComputeTimes(c.network, Sums::Gmp);
        EXPECT_EQ(fitting.summedInGmp, c.gmp);
        EXPECT_EQ(fitting.end, gmp.end);
        EXPECT_EQ(fitting.total, gmp.total);
        EXPECT_EQ(fitting.early, gmp.early);
        EXPECT_EQ(fitting.late, gmp.late);
        EXPECT_EQ(fitting.slack, gmp.slack);
        EXPECT_EQ(fitting.critical, gmp.critical);
    }
}

// ---- random networks against the longest path in exact hundredths ------------------

struct ExactTimes {
    long long total = 0;
    std::vector<long long> early, late;  // in hundredths
};

// Longest paths in integers over an order of the tasks known to put every
// task after its predecessors.
ExactTimes ExactPasses(const Network& net, const std::vector<long long>& hundredths, const std::vector<int>& order) {
    const size_t n = size_t(net.n);
    ExactTimes t;
    t.early.assign(n + 1, 0);
    std::vector<long long> finish(n + 1, 0);
    for (int k : order) {
        for (int16_t j : net.predecessors[size_t(k)]) t.early[size_t(k)] = std::max(t.early[size_t(k)], finish[size_t(j)]);
        finish[size_t(k)] = t.early[size_t(k)] + hundredths[size_t(k)];
    }
    t.total = t.early[n];
    std::vector<long long> lateFinish(n + 1, t.total);
    t.late.assign(n + 1, 0);
    for (auto k = order.rbegin(); k != order.rend(); ++k) {
        t.late[size_t(*k)] = lateFinish[size_t(*k)] - hundredths[size_t(*k)];
        for (int16_t j : net.predecessors[size_t(*k)])
            lateFinish[size_t(j)] = std::min(lateFinish[size_t(j)], t.late[size_t(*k)]);
    }
    return t;
}

// n nodes numbered in a random order: the start is node 1 and the end node n,
// every other task has one to three predecessors among the tasks placed before
// it, with durations such as 2.35 drawn in hundredths; every task leads to the end.
struct RandomNetwork {
    Network net;
    std::vector<long long> hundredths;
    std::vector<int> order;  // the nodes as placed
};

RandomNetwork MakeRandomNetwork(std::mt19937& gen, int16_t n, int window) {
    RandomNetwork r;
    Network& net = r.net;
    net.n = n;
    net.duration.assign(size_t(n) + 1, 0.0);
    net.predecessors.resize(size_t(n) + 1);
    r.hundredths.assign(size_t(n) + 1, 0);
    std::vector<int> middle(size_t(n) - 2);
    std::iota(middle.begin(), middle.end(), 2);
    std::shuffle(middle.begin(), middle.end(), gen);
    r.order = {1};
    r.order.insert(r.order.end(), middle.begin(), middle.end());
    std::uniform_int_distribution<long long> duration(0, 999);
    std::vector<bool> followed(size_t(n) + 1, false);
    for (size_t at = 1; at < r.order.size(); ++at) {
        const int k = r.order[at];
        r.hundredths[size_t(k)] = duration(gen);
        net.duration[size_t(k)] = double(r.hundredths[size_t(k)]) / 100;
        std::uniform_int_distribution<size_t> before(at > size_t(window) ? at - size_t(window) : 0, at - 1);
        for (int p = 1 + int(gen() % 3); p > 0; --p) {
            const int q = r.order[before(gen)];
            net.predecessors[size_t(k)].push_back(int16_t(q));
            followed[size_t(q)] = true;
        }
    }
    for (int k : middle)
        if (!followed[size_t(k)]) net.predecessors[size_t(n)].push_back(int16_t(k));
    net.predecessors[size_t(n)].push_back(int16_t(r.order.back()));
    r.order.push_back(n);
    return r;
}

void ExpectExactTimes(const RandomNetwork& r) {
    const ExactTimes want = ExactPasses(r.net, r.hundredths, r.order);
    const NetworkTimes t = ComputeTimes(r.net);
    ASSERT_EQ(t.end, TimesEnd::Computed);
    EXPECT_NEAR(t.total, double(want.total) / 100, 1e-12 * double(want.total));
    for (int k = 2; k < r.net.n; ++k) {
        const long long slack = want.late[size_t(k)] - want.early[size_t(k)];
        ASSERT_EQ(t.Critical(k), slack == 0) << "task " << k;
        EXPECT_NEAR(t.early[size_t(k)], double(want.early[size_t(k)]) / 100, 1e-12 * double(want.total) + 1e-12);
        EXPECT_NEAR(t.late[size_t(k)], double(want.late[size_t(k)]) / 100, 1e-12 * double(want.total) + 1e-12);
    }
}

TEST(ComputeTimes, DecimalDurationsMatchExactHundredths) {
    std::mt19937 gen(21);
    std::uniform_int_distribution<int> size(3, 60);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("network " + std::to_string(round));
        ExpectExactTimes(MakeRandomNetwork(gen, int16_t(size(gen)), 8));
    }
}

TEST(ComputeTimes, LargestNetwork) {
    std::mt19937 gen(5);
    ExpectExactTimes(MakeRandomNetwork(gen, 32767, 50));
}

}  // namespace
