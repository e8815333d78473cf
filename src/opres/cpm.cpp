// The critical-path screen: a network from a network file or typed at the
// keyboard (written to the file as it is typed and then read back), its
// display, the forward and backward passes, and the report of the total time,
// the slack of every task and the critical tasks.
#include "opres/cpm.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "console/console.h"
#include "files/channels.h"
#include "files/wait.h"
#include "kit/csvsheet.h"
#include "kit/dataentry.h"
#include "kit/filenumber.h"
#include "kit/items.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "kit/decimals.h"
#include "opres/screens.h"

namespace {

constexpr int kRuleWidth = 40;

// ---- the passes ---------------------------------------------------------------

// For every task, the tasks that have it as a predecessor (as often as they
// list it), all in one array: those of task j lie from first[j] to first[j + 1].
class Successors {
public:
    explicit Successors(const Network& network) : first_(size_t(network.n) + 2, 0) {
        for (int k = 1; k <= network.n; ++k)
            for (int16_t j : network.predecessors[size_t(k)]) ++first_[size_t(j) + 1];
        for (size_t j = 1; j < first_.size(); ++j) first_[j] += first_[j - 1];
        tasks_.resize(first_.back());
        std::vector<size_t> next(first_.begin(), first_.end() - 1);
        for (int k = 1; k <= network.n; ++k)
            for (int16_t j : network.predecessors[size_t(k)]) tasks_[next[size_t(j)]++] = int16_t(k);
    }
    std::span<const int16_t> Of(int16_t j) const {
        return {tasks_.data() + first_[size_t(j)], tasks_.data() + first_[size_t(j) + 1]};
    }

private:
    std::vector<size_t> first_;
    std::vector<int16_t> tasks_;
};

// Every task after its predecessors; shorter than n when some tasks lie on a
// cycle or after one.
std::vector<int16_t> TaskOrder(const Network& network, const Successors& successors) {
    std::vector<int> waiting(size_t(network.n) + 1, 0);
    for (int k = 1; k <= network.n; ++k) waiting[size_t(k)] = int(network.predecessors[size_t(k)].size());
    std::vector<int16_t> order, ready;
    for (int k = network.n; k >= 1; --k)
        if (waiting[size_t(k)] == 0) ready.push_back(int16_t(k));
    while (!ready.empty()) {
        const int16_t k = ready.back();
        ready.pop_back();
        order.push_back(k);
        for (int16_t j : successors.Of(k))
            if (--waiting[size_t(j)] == 0) ready.push_back(j);
    }
    return order;
}

// A cycle among the tasks left out of the order: every one of them has a
// predecessor left out too, so following predecessors from any of them comes
// back to a task already met. The tasks of the cycle, in no set order.
std::vector<int16_t> CycleOf(const Network& network, const std::vector<int16_t>& order) {
    std::vector<char> placed(size_t(network.n) + 1, 0);
    for (int16_t k : order) placed[size_t(k)] = 1;
    int16_t k = 1;
    while (placed[size_t(k)]) ++k;
    std::vector<int> seenAt(size_t(network.n) + 1, -1);
    std::vector<int16_t> path;
    while (seenAt[size_t(k)] < 0) {
        seenAt[size_t(k)] = int(path.size());
        path.push_back(k);
        for (int16_t j : network.predecessors[size_t(k)])
            if (!placed[size_t(j)]) {
                k = j;
                break;
            }
    }
    return std::vector<int16_t>(path.begin() + seenAt[size_t(k)], path.end());
}

// The durations in whole units of the smallest decimal place any of them was
// written with (so every sum of them is exact). Unit is int64_t where every
// duration and every sum fits, mpz_class otherwise.
template <class Unit>
struct ScaledDurations {
    std::vector<Unit> units;
    long places = 0;  // the units in one are 10^places
};

// A 64-bit sum or product that left the range: the sums are done again in GMP.
struct Overflow {};

int64_t Sum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw Overflow{};
    return sum;
}

int64_t Difference(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) throw Overflow{};
    return difference;
}

mpz_class Sum(const mpz_class& a, const mpz_class& b) { return a + b; }
mpz_class Difference(const mpz_class& a, const mpz_class& b) { return a - b; }

// digits · 10^power, power >= 0.
int64_t Scaled(const SmallDecimal& d, long power) {
    constexpr long kLargestPower = 18;  // 10^18 < 2^63
    if (d.digits == 0) return 0;
    if (power > kLargestPower) throw Overflow{};
    int64_t scale = 1, scaled = 0;
    for (long i = 0; i < power; ++i) scale *= 10;
    if (__builtin_mul_overflow(d.digits, scale, &scaled)) throw Overflow{};
    return scaled;
}

mpz_class Scaled(const ExactDecimal& d, long power) {
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(power));
    return d.digits * scale;
}

// The text a duration was written as, empty where it has none.
std::string_view WrittenText(const Network& network, size_t k) {
    return k < network.written.size() ? std::string_view(network.written[k]) : std::string_view();
}

ExactDecimal DecimalOf(const Network& network, size_t k, const mpz_class*) {
    return ::DecimalOf(WrittenText(network, k), network.duration[k]);
}

// Throws Overflow where a duration's digits do not fit 64 bits.
SmallDecimal DecimalOf(const Network& network, size_t k, const int64_t*) {
    const std::optional<SmallDecimal> small = ::SmallDecimalOf(WrittenText(network, k), network.duration[k]);
    if (!small) throw Overflow{};
    return *small;
}

template <class Unit>
ScaledDurations<Unit> ScaleDurations(const Network& network) {
    using Decimal = decltype(DecimalOf(network, 0, static_cast<const Unit*>(nullptr)));
    std::vector<Decimal> decimals(size_t(network.n) + 1);
    ScaledDurations<Unit> scaled;
    for (size_t k = 1; k < decimals.size(); ++k) {
        decimals[k] = DecimalOf(network, k, static_cast<const Unit*>(nullptr));
        if (decimals[k].digits != 0) scaled.places = std::max(scaled.places, -decimals[k].exponent);
    }
    scaled.units.resize(decimals.size());
    for (size_t k = 1; k < decimals.size(); ++k)
        scaled.units[k] = Scaled(decimals[k], decimals[k].exponent + scaled.places);
    return scaled;
}

// The exact times of the passes, in the units of the durations.
template <class Unit>
struct ExactTimes {
    std::vector<Unit> early, late;
};

// ES(k) is the largest EF of its predecessors, never below 0.
template <class Unit>
void ForwardPass(const Network& network, const std::vector<int16_t>& order, const ScaledDurations<Unit>& d,
                 ExactTimes<Unit>& times) {
    std::vector<Unit> finish(size_t(network.n) + 1);
    for (int16_t k : order) {
        Unit start = 0;
        for (int16_t j : network.predecessors[size_t(k)])
            if (finish[size_t(j)] > start) start = finish[size_t(j)];
        finish[size_t(k)] = Sum(start, d.units[size_t(k)]);
        times.early[size_t(k)] = std::move(start);
    }
}

// LF(k) is the smallest LS of the tasks after it, T when there are none. A
// late finish below 0 is a negative time, and so is a late start below 0 (which
// otherwise shows in the late finish of a predecessor; a task read from a file
// may have none). False at a negative time.
template <class Unit>
bool BackwardPass(const Network& network, const std::vector<int16_t>& order,
                  const Successors& successors, const ScaledDurations<Unit>& d,
                  ExactTimes<Unit>& times) {
    const Unit& total = times.early[size_t(network.n)];
    for (auto k = order.rbegin(); k != order.rend(); ++k) {
        const Unit* finish = &total;
        for (int16_t j : successors.Of(*k))
            if (times.late[size_t(j)] < *finish) finish = &times.late[size_t(j)];
        Unit start = Difference(*finish, d.units[size_t(*k)]);
        if (*finish < 0 || start < 0) return false;
        times.late[size_t(*k)] = std::move(start);
    }
    return true;
}

// The double nearest units / 10^places.
double NearestDouble(const mpz_class& units, long places) {
    mpz_class unit;
    mpz_ui_pow_ui(unit.get_mpz_t(), 10, static_cast<unsigned long>(places));
    mpq_class q(units, unit);
    q.canonicalize();
    return NearestDouble(q);
}

// Where both are exact doubles (units within 2^53, 10^places at most 10^22)
// the division rounds to the nearest double itself.
double NearestDouble(int64_t units, long places) {
    constexpr int64_t kExactInteger = int64_t(1) << 53;
    constexpr long kExactPower = 22;
    if (units >= -kExactInteger && units <= kExactInteger && places <= kExactPower) {
        double unit = 1;
        for (long i = 0; i < places; ++i) unit *= 10;
        return double(units) / unit;
    }
    return NearestDouble(mpz_class(static_cast<long>(units)), places);
}

// The times shown: each the double nearest its exact value (error 6 beyond
// the double range).
template <class Unit>
void ShowableTimes(const ExactTimes<Unit>& exact, long places, NetworkTimes& times) {
    const auto nearest = [places](const Unit& units) { return Double::Fit(NearestDouble(units, places)); };
    const size_t size = exact.early.size();
    times.early.assign(size, 0.0);
    times.late.assign(size, 0.0);
    times.slack.assign(size, 0.0);
    times.critical.assign(size, 0);
    for (size_t k = 1; k < size; ++k) {
        const Unit slack = Difference(exact.late[k], exact.early[k]);
        times.early[k] = nearest(exact.early[k]);
        times.late[k] = nearest(exact.late[k]);
        times.slack[k] = nearest(slack);
        times.critical[k] = slack == 0;
    }
    times.total = times.early[size - 1];
}

// The passes and the times shown, summed in Unit.
template <class Unit>
NetworkTimes TimesSummedIn(const Network& network, const std::vector<int16_t>& order,
                           const Successors& successors) {
    const ScaledDurations<Unit> durations = ScaleDurations<Unit>(network);
    ExactTimes<Unit> exact;
    exact.early.resize(size_t(network.n) + 1);
    exact.late.resize(size_t(network.n) + 1);
    ForwardPass(network, order, durations, exact);
    NetworkTimes times;
    if (!BackwardPass(network, order, successors, durations, exact)) {
        times.end = TimesEnd::Negative;
        return times;
    }
    ShowableTimes(exact, durations.places, times);
    return times;
}

// ---- keyboard entry ------------------------------------------------------------

void ShowNotice() {
    EndLine();
    EndLine();
    PrintText("╔════════════════════════════════════╗"_t, true);
    PrintText("║ *** Προσοχή: ***  (1,0) ... (n,0)  ║"_t, true);
    PrintText("║ Θεωρούμε σαν Aρχικό & Tελικό Κόμβο ║"_t, true);
    PrintText("║ μια μηδενική εργασία.Καλή αρχή...! ║"_t, true);
    PrintText("╚════════════════════════════════════╝"_t, true);
    RisingTones();
    EndLine();
    EndLine();
}

// An integer asked with its prompt until it lies in low..high.
int16_t AskInRange(const Text& prompt, int16_t low, int16_t high) {
    for (;;) {
        const int16_t value = InputInteger(prompt);
        if (value >= low && value <= high) return value;
    }
}

// The duration of task k, written to the file with every digit typed; the
// end node n has none.
void EnterDuration(int16_t k, int16_t n, Printer& file) {
    PrintText("Διαρκεια:"_t, false);
    if (k == n) {
        PrintNumber(0);
        PrintText(" ->(n,0)", true);
        WriteFileNumber(file, 0);
        return;
    }
    for (;;) {
        const FieldValues typed = FieldInput("", true, false, {Field::Real});
        if (typed.Dbl(0) < 0) continue;
        file.Print(WrittenFileNumberText(typed.typed[0], typed.Dbl(0)), false);
        return;
    }
}

void EnterNode(int16_t k, int16_t n, Printer& file) {
    EndLine();
    EndLine();
    PrintText("Κόμβος #"_t, false);
    PrintNumber(k);
    EndLine();
    PrintText(Text(kRuleWidth, char(205)), true);
    EnterDuration(k, n, file);
    const int16_t count = AskInRange("Αριθμός Προηγούμενων Εργασιών:"_t, 1, int16_t(n - 1));
    WriteFileNumber(file, count);
    if (count > 1) PrintText(Text(kRuleWidth, '.'), true);
    for (int t = 1; t <= count; ++t) {
        PrintText("-  Εργασία #"_t, false);
        PrintNumber(t);
        WriteFileNumber(file, AskInRange("- Προηγούμενος Κόμβος:"_t, 1, int16_t(n - 1)));
    }
    PrintText(Text(kRuleWidth, char(205)), true);
    file.EndLine();
}

// Keyboard entry, written to the file as it is typed. False when an empty file
// name ends the screen.
bool EnterNetwork(Text& fileName) {
    fileName = AskSaveName([](bool) { return InputText("> Αρχείο Αποθήκευσης:"_t); });
    if (fileName.empty()) return false;
    OpenOutput(3, fileName);
    Printer& file = Channel(3);
    ShowNotice();
    const TypedValuesGuard guard;
    const int16_t n = AskInRange("Αριθμός Κόμβων (nodes):"_t, 3, INT16_MAX);
    WriteFileNumber(file, n);
    file.EndLine();
    ClearScreen();
    for (int k = 2; k <= n; ++k) EnterNode(int16_t(k), n, file);
    CloseChannel(3);
    return true;
}

// ---- the network file on the screen ----------------------------------------------

int16_t NextPredecessor(ItemReader& in, int16_t n) {
    const int16_t q = ToInt16(NextNumber(in));
    if (q < 1 || q > n) throw FileRefusal{" λάθος σύνταξη: δεν υπάρχει ο κόμβος "_t + IntText(q)};
    return q;
}

// A duration below 0 is refused, as the keyboard refuses it.
WrittenNumber NextDuration(ItemReader& in, int k) {
    const WrittenNumber duration = NextWrittenNumber(in);
    if (duration.value < 0) throw FileRefusal{" λάθος σύνταξη: αρνητική διάρκεια του κόμβου "_t + IntText(int16_t(k))};
    return duration;
}

int16_t NextPredecessorCount(ItemReader& in) {
    const int16_t count = ToInt16(NextNumber(in));
    if (count < 0) throw FileRefusal{" λάθος σύνταξη: αρνητικός αριθμός προηγούμενων εργασιών"_t};
    return count;
}

// Reads the network file item by item, showing each node as it goes; a
// large one shows how far it has come, and Esc leaves it.
Network ReadNetwork(const Text& fileName) {
    ClearScreen();
    KeyboardWait reading("Ανάγνωση του δικτύου "_t + fileName, kPathFileAccess);
    ItemReader in(LoadModelText(fileName, reading));
    Network network;
    network.n = NextCount(in, "ο αριθμός κόμβων"_t);
    network.duration.assign(size_t(network.n) + 1, 0.0);
    network.written.resize(size_t(network.n) + 1);
    network.predecessors.resize(size_t(network.n) + 1);
    RuleLine(1);
    PrintText("Κόμβος #"_t, false);
    NextZone();
    PrintText("Διάρκεια"_t, false);
    NextZone();
    PrintText("Προηγούμενοι Κόμβοι"_t, true);
    RuleLine(1);
    PrintText(" 1", false);
    NextZone();
    PrintText(" 0", false);
    NextZone();
    PrintText("-", true);
    for (int k = 2; k <= network.n; ++k) {
        reading.Progress(size_t(network.n) + size_t(k), 2 * size_t(network.n));
        PrintNumber(k);
        ToZone(2);
        const WrittenNumber duration = NextDuration(in, k);
        network.duration[size_t(k)] = duration.value;
        network.written[size_t(k)] = duration.text;
        const int16_t count = NextPredecessorCount(in);
        PrintNumber(network.duration[size_t(k)]);
        ToZone(3);
        for (int t = 1; t <= count; ++t) {
            const int16_t q = NextPredecessor(in, network.n);
            PrintText(IntText(q), false);
            PrintText(" ", false);
            network.predecessors[size_t(k)].push_back(q);
        }
        EndLine();
    }
    in.ExpectEnd();
    RuleLine(1);
    return network;
}

// ---- the report -------------------------------------------------------------------

// The two lines of a computation that cannot go on, bright, and a key.
void ShowStop(const Text& why) {
    SetColours(15, 0);
    EndLine();
    EndLine();
    PrintText(why, true);
    PrintText("  H Εργασία Διακόπτεται "_t, true);
    EndLine();
    SetColours(7, 0);
    WaitAnyKey();
}

Text CycleMessage(const NetworkTimes& times) {
    const Text task = IntText(times.cycleTask);
    if (times.selfLoop) return "  Η εργασία "_t + task + " είναι προηγούμενη του εαυτού της"_t;
    return "  Κύκλος στο δίκτυο: η εργασία "_t + task + " εξαρτάται από τον εαυτό της"_t;
}

void ReportCriticalPath(const Network& network, const NetworkTimes& times) {
    RuleLine(1);
    PrintText("Συνολικός Χρόνος Εργου ="_t, false);
    PrintNumber(times.total);
    EndLine();
    RuleLine(1);
    const char* const header[] = {"α/α", "Διάρκεια", "Ε.Χ.", "Υ.Χ."};
    for (const char* h : header) {
        PrintText(Cp737(h), false);
        NextZone();
    }
    PrintText("Διαφορά"_t, true);
    RuleLine(2);
    // the table is also kept as a CSV table (NUVRA_TABLE_DIR)
    CsvSheet sheet = ScreenTable({Cp737(header[0]), Cp737(header[1]), Cp737(header[2]), Cp737(header[3]), "Διαφορά"_t});
    std::vector<int16_t> critical;
    for (int k = 2; k <= network.n - 1; ++k) {
        const size_t at = size_t(k);
        if (times.Critical(k)) {
            SetColours(15, 0);
            critical.push_back(int16_t(k));
        }
        const std::vector<double> row{double(k), network.duration[at], times.early[at], times.late[at],
                                      times.slack[at]};
        PrintInZones(row);
        AddNumbers(sheet, row);
        SetColours(7, 0);
    }
    KeepScreenTable(sheet);
    RuleLine(1);
    PrintText("CPM / Κρίσημο Δίκτυο: - 1 "_t, false);
    for (int16_t k : critical) {
        PrintText(IntText(k), false);
        PrintText(" ", false);
    }
    PrintText(IntText(network.n), true);
    RuleLine(1);
    WaitAnyKey();
}

}  // namespace

NetworkTimes ComputeTimes(const Network& network, Sums sums) {
    const Successors successors(network);
    const std::vector<int16_t> order = TaskOrder(network, successors);
    if (order.size() < size_t(network.n)) {
        const std::vector<int16_t> cycle = CycleOf(network, order);
        NetworkTimes times;
        times.end = TimesEnd::Cycle;
        times.cycleTask = *std::min_element(cycle.begin(), cycle.end());
        times.selfLoop = cycle.size() == 1;
        return times;
    }
    if (sums == Sums::Fitting) try {
            return TimesSummedIn<int64_t>(network, order, successors);
        } catch (const Overflow&) {
        }
    NetworkTimes times = TimesSummedIn<mpz_class>(network, order, successors);
    times.summedInGmp = true;
    return times;
}

void RunCriticalPath() {
    ClearScreen();
    TitleBox("Μέθοδος Κρίσιμου Δρόμου (CPM)"_t);
    EndLine();
    Text fileName = AskDataSource();
    if (fileName.empty() && !EnterNetwork(fileName)) return;
    try {
        const Network network = ReadNetwork(fileName);
        WaitAnyKey();
        ClearScreen();
        const NetworkTimes times = ComputeTimes(network);
        switch (times.end) {
            case TimesEnd::Cycle: ShowStop(CycleMessage(times)); break;
            case TimesEnd::Negative: ShowStop("  Υπολογίσθηκε Αρνητικός Χρόνος"_t); break;
            case TimesEnd::Computed: ReportCriticalPath(network, times); break;
        }
    } catch (const FileRefusal& refusal) {
        ShowRefusal(refusal);
    }
}
