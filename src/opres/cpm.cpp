// The critical-path screen: a network from a network file or typed at the
// keyboard (written to the file as it is typed and then read back), its
// display, the forward and backward passes, and the report of the total time,
// the slack of every task and the critical tasks.
#include "opres/cpm.h"

#include "console/console.h"
#include "opres/items.h"
#include "shell/methods.h"
#include "shell/pause.h"
#include "stats/csvsheet.h"
#include "stats/dataentry.h"

namespace {

constexpr int kRuleWidth = 40;

// ---- the passes ---------------------------------------------------------------

// For every task, the tasks that have it as a predecessor.
std::vector<std::vector<int16_t>> Successors(const Network& network) {
    std::vector<std::vector<int16_t>> successors(size_t(network.n) + 1);
    for (int k = 1; k <= network.n; ++k)
        for (int16_t j : network.predecessors[size_t(k)]) successors[size_t(j)].push_back(k);
    return successors;
}

// ES(k) is the largest EF of its predecessors, never below 0; a predecessor
// numbered after its task still has EF 0 here.
void ForwardPass(const Network& network, NetworkTimes& times, std::vector<float>& finish) {
    for (int k = 1; k <= network.n; ++k) {
        float start = 0;
        for (int16_t j : network.predecessors[size_t(k)])
            if (finish[size_t(j)] > start) start = finish[size_t(j)];
        times.early[size_t(k)] = start;
        finish[size_t(k)] = Single(start) + Single(network.duration[size_t(k)]);
    }
    times.total = times.early[size_t(network.n)];
}

// LF(k) is the smallest LS of the tasks after it, T when there are none; a
// successor numbered before its task still has LS 0 here.
void BackwardPass(const Network& network, NetworkTimes& times) {
    const std::vector<std::vector<int16_t>> successors = Successors(network);
    for (int16_t k = network.n; k >= 1; --k) {
        float finish = times.total;
        for (int16_t j : successors[size_t(k)])
            if (times.late[size_t(j)] < finish) finish = times.late[size_t(j)];
        if (finish < 0) {
            times.negative = true;
            return;
        }
        times.late[size_t(k)] = Single(finish) - Single(network.duration[size_t(k)]);
    }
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
    float duration = 0;
    if (k < n) {
        do duration = InputReal("", true);
        while (duration < 0);
    } else {
        PrintNumber(duration);
        PrintText(" ->(n,0)", true);
    }
    file.PrintNumber(duration);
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
    file.PrintNumber(count);
    if (count > 1) PrintText(Text(kRuleWidth, '.'), true);
    for (int t = 1; t <= count; ++t) {
        PrintText("-  Εργασία #"_t, false);
        PrintNumber(t);
        file.PrintNumber(AskInRange("- Προηγούμενος Κόμβος:"_t, 1, int16_t(n - 1)));
    }
    PrintText(Text(kRuleWidth, char(205)), true);
    file.EndLine();
}

// Keyboard entry, written to the file as it is typed. False when an empty file
// name ends the screen.
bool EnterNetwork(Text& fileName) {
    fileName = InputText("> Αρχείο Αποθήκευσης:"_t);
    if (fileName.empty()) return false;
    OpenOutput(3, fileName);
    Printer& file = Channel(3);
    ShowNotice();
    const int16_t n = AskInRange("Αριθμός Κόμβων (nodes):"_t, 3, INT16_MAX);
    file.PrintNumber(n);
    file.EndLine();
    ClearScreen();
    for (int k = 2; k <= n; ++k) EnterNode(k, n, file);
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
    ItemReader in(fileName);
    Network network;
    network.n = NextCount(in, "ο αριθμός κόμβων"_t);
    network.duration.assign(size_t(network.n) + 1, 0.0f);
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

void ShowNegativeTime() {
    SetColours(15, 0);
    EndLine();
    EndLine();
    PrintText("  Υπολογίσθηκε Αρνητικός Χρόνος"_t, true);
    PrintText("  H Εργασία Διακόπτεται "_t, true);
    EndLine();
    SetColours(7, 0);
    WaitAnyKey();
}

void PrintInZones(const std::vector<float>& values) {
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
        const float slack = Single(times.late[at]) - Single(times.early[at]);
        if (slack == 0) {
            SetColours(15, 0);
            critical.push_back(k);
        }
        PrintInZones({float(k), network.duration[at], times.early[at], times.late[at], slack});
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
    times.early.assign(size_t(network.n) + 1, 0.0f);
    times.late.assign(size_t(network.n) + 1, 0.0f);
    std::vector<float> finish(size_t(network.n) + 1, 0.0f);
    ForwardPass(network, times, finish);
    BackwardPass(network, times);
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
        if (times.negative) {
            ShowNegativeTime();
            return;
        }
        ReportCriticalPath(network, times);
    } catch (const FileRefusal& refusal) {
        ShowRefusal(refusal);
    }
}
