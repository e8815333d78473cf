// TABRIX's command loop: each key typed on the sheet, and the ways the run ends.
#include "tabrix/tabrix.h"

#include <cstdint>
#include <new>
#include <optional>

#include "console/console.h"
#include "console/device.h"
#include "files/channels.h"
#include "kit/errortab.h"
#include "tabrix/cellentry.h"
#include "tabrix/commands.h"
#include "tabrix/filecommands.h"
#include "tabrix/helpscreen.h"
#include "tabrix/menu.h"
#include "tabrix/painting.h"
#include "tabrix/view.h"

namespace tabrix {
namespace {

constexpr uint8_t kScanF2 = kScanF1 + 1, kScanF3 = kScanF1 + 2, kScanF4 = kScanF1 + 3;
constexpr uint8_t kCtrlY = 25, kCtrlZ = 26;

// Acts on a key typed on the sheet; false when the user leaves.
bool SheetKey(View& v, const Text& key) {
    if (key == ExtendedKey(kScanF2)) {
        EditEntry(v);
        return true;
    }
    if (key == ExtendedKey(kScanF3) || key == ExtendedKey(kScanF4)) {
        FindNext(v, key == ExtendedKey(kScanF3));
        return true;
    }
    if (key.size() > 1) {
        MoveKey(v, uint8_t(key[1]));
        return true;
    }
    const char c = key[0];
    if (c == '/') return RunMenu(v);
    if (c == kEscKey) return !MayDiscard(v);
    if (c == char(kCtrlZ)) UndoCommand(v);
    else if (c == char(kCtrlY)) RedoCommand(v);
    else if (c == '+') NumberEntry(v, Text());
    else if ((c >= '0' && c <= '9') || c == '.' || c == '-') NumberEntry(v, key);
    else if (c == '\'') LabelEntry(v);
    else if (c == '=') AskFormula(v);
    else if (LatinKey(c) == 'H') ShowHelpScreen(v);
    else if (LatinKey(c) || c == '@' || c == '"' || c == '(') TypedEntry(v, key);
    return true;
}

// One key on the sheet; nothing while the program goes on, else its exit
// status. Ctrl-C leaves as /Q does, with the status of an interrupt, and so
// does the Esc that leaves while the window is too small to show the sheet
// (the question shows once the window is enlarged); a second Ctrl-C or Esc
// at the question ends the program at once.
std::optional<int> SheetStep(View& v) {
    const Text message = v.message;
    v.message.clear();
    try {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, message); });
        if (!SheetKey(v, key)) return 0;
    } catch (const RunEnded& end) {
        if (end.bySignal || (end.status != kInterruptedStatus && end.status != 0)) throw;
        if (MayDiscard(v)) return end.status;
    } catch (const Failure& f) {
        v.message = "Σφάλμα: "_t + ErrorText(f.code);
    } catch (const std::bad_alloc&) {
        v.message = "Δεν φτάνει η μνήμη: η εντολή δεν ολοκληρώθηκε, το φύλλο μένει ανοιχτό"_t;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace tabrix

int RunTabrix() {
    tabrix::View v;
    SetColours(tabrix::kNormal, tabrix::kBlack);
    ClearScreen();
    std::optional<int> status;
    while (!status) status = tabrix::SheetStep(v);
    ShutdownConsole(true);
    return *status;
}
