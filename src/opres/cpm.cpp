// The critical-path screen: a network from a network file or typed at the
// keyboard (written to the file as it is typed and then read back), its
// display, the forward and backward passes, and the report of the total time,
// the slack of every task and the critical tasks.
#include "opres/cpm.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "opres/items.h"
#include "shell/methods.h"
#include "shell/pause.h"
#include "shell/questions.h"
#include "stats/csvsheet.h"
#include "stats/dataentry.h"

namespace {

constexpr int kRuleWidth = 40;
// A slack within this fraction of the total time (or of the longest duration
// when that is larger) is zero: the rounding of sums of typed durations.
constexpr double kRelativeTolerance = 1e-9;

// ---- the passes ---------------------------------------------------------------

// For every task, the tasks that have it as a predecessor (as often as they list it).
std::vector<std::vector<int16_t>> Successors(const Network& network) {
    std::vector<std::vector<int16_t>> successors(size_t(network.n) + 1);
    for (int k = 1; k <= network.n; ++k)
        for (int16_t j : network.predecessors[size_t(k)]) successors[size_t(j)].push_back(int16_t(k));
    return successors;
}

// Every task after its predecessors; shorter than n when some tasks lie on a
// cycle or after one.
std::vector<int16_t> TaskOrder(const Network& network, const std::vector<std::vector<int16_t>>& successors) {
    std::vector<int> waiting(size_t(network.n) + 1, 0);
    for (int k = 1; k <= network.n; ++k) waiting[size_t(k)] = int(network.predecessors[size_t(k)].size());
    std::vector<int16_t> order, ready;
    for (int k = network.n; k >= 1; --k)
        if (waiting[size_t(k)] == 0) ready.push_back(int16_t(k));
    while (!ready.empty()) {
        const int16_t k = ready.back();
        ready.pop_back();
        order.push_back(k);
        for (int16_t j : successors[size_t(k)])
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

// ES(k) is the largest EF of its predecessors, never below 0.
void ForwardPass(const Network& network, const std::vector<int16_t>& order, NetworkTimes& times) {
    std::vector<Double> finish(size_t(network.n) + 1, 0.0);
    for (int16_t k : order) {
        Double start = 0;
        for (int16_t j : network.predecessors[size_t(k)]) start = std::max(start.value(), finish[size_t(j)].value());
        times.early[size_t(k)] = start;
        finish[size_t(k)] = start + Double(network.duration[size_t(k)]);
    }
    times.total = times.early[size_t(network.n)];
}

// LF(k) is the smallest LS of the tasks after it, T when there are none. A
// late finish below 0 is a negative time, and so is a late start below 0 (which
// otherwise shows in the late finish of a predecessor; a task read from a file
// may have none).
void BackwardPass(const Network& network, const std::vector<int16_t>& order,
                  const std::vector<std::vector<int16_t>>& successors, NetworkTimes& times) {
    for (auto k = order.rbegin(); k != order.rend(); ++k) {
        double finish = times.total;
        for (int16_t j : successors[size_t(*k)]) finish = std::min(finish, times.late[size_t(j)]);
        const double start = Double(finish) - Double(network.duration[size_t(*k)]);
        if (finish < -times.tolerance || start < -times.tolerance) {
            times.end = TimesEnd::Negative;
            return;
        }
        times.late[size_t(*k)] = start;
    }
}

double ToleranceOf(const Network& network, double total) {
    double largest = std::fabs(total);
    for (double d : network.duration) largest = std::max(largest, std::fabs(d));
    return kRelativeTolerance * largest;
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

// The duration of task k, written to the file; the end node n has none.
void EnterDuration(int16_t k, int16_t n, Printer& file) {
    PrintText("Διαρκεια:"_t, false);
    double duration = 0;
    if (k < n) {
        do duration = InputReal("", true);
        while (duration < 0);
    } else {
        PrintNumber(duration);
        PrintText(" ->(n,0)", true);
    }
    WriteFileNumber(file, duration);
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

int16_t NextPredecessorCount(ItemReader& in) {
    const int16_t count = ToInt16(NextNumber(in));
    if (count < 0) throw FileRefusal{" λάθος σύνταξη: αρνητικός αριθμός προηγούμενων εργασιών"_t};
    return count;
}

// Reads the network file item by item, showing each node as it goes.
Network ReadNetwork(const Text& fileName) {
    ClearScreen();
    ItemReader in(LoadDataText(fileName, kModelFileBytes));
    Network network;
    network.n = NextCount(in, "ο αριθμός κόμβων"_t);
    network.duration.assign(size_t(network.n) + 1, 0.0);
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
        PrintNumber(k);
        NextZone();
        network.duration[size_t(k)] = NextNumber(in);
        const int16_t count = NextPredecessorCount(in);
        PrintNumber(network.duration[size_t(k)]);
        NextZone();
        for (int t = 1; t <= count; ++t) {
            const int16_t q = NextPredecessor(in, network.n);
            PrintText(IntText(q), false);
            PrintText(" ", false);
            network.predecessors[size_t(k)].push_back(q);
        }
        EndLine();
    }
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

void PrintInZones(const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) NextZone();
        PrintNumber(values[i]);
    }
    EndLine();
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
        Double slack = Double(times.late[at]) - Double(times.early[at]);
        if (times.Critical(k)) {
            SetColours(15, 0);
            critical.push_back(int16_t(k));
            slack = 0;  // the rounding of the sums, not a slack
        }
        PrintInZones({double(k), network.duration[at], times.early[at], times.late[at], slack});
        AddNumbers(sheet, {double(k), network.duration[at], times.early[at], times.late[at], slack});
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

NetworkTimes ComputeTimes(const Network& network) {
    NetworkTimes times;
    const std::vector<std::vector<int16_t>> successors = Successors(network);
    const std::vector<int16_t> order = TaskOrder(network, successors);
    if (order.size() < size_t(network.n)) {
        const std::vector<int16_t> cycle = CycleOf(network, order);
        times.end = TimesEnd::Cycle;
        times.cycleTask = *std::min_element(cycle.begin(), cycle.end());
        times.selfLoop = cycle.size() == 1;
        return times;
    }
    times.early.assign(size_t(network.n) + 1, 0.0);
    times.late.assign(size_t(network.n) + 1, 0.0);
    ForwardPass(network, order, times);
    times.tolerance = ToleranceOf(network, times.total);
    BackwardPass(network, order, successors, times);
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
