// Saving, writing, exporting and loading files from the menu.
#include "tabrix/filecommands.h"

#include <optional>
#include <string>

#include "console/console.h"
#include "console/numbers.h"
#include "files/channels.h"
#include "files/csv.h"
#include "kit/csvsheet.h"
#include "kit/errortab.h"
#include "kit/questions.h"
#include "tabrix/filetexts.h"
#include "tabrix/painting.h"
#include "tabrix/prompts.h"

namespace tabrix {

namespace {

// A sheet or CSV file is read no further than the most a sheet holds and
// its lines' addresses.
constexpr size_t kSheetFileBytes = kMaxSheetBytes + kMaxFilledCells * 16;

Text FileErrorText(const Text& what, const Text& name, int16_t code) { return what + name + ": " + ErrorText(code); }

// Writes the lines to the named file, which is replaced only once all is
// written; false, with the message saying why, when it cannot be written.
bool WriteLines(View& v, const Text& name, const std::vector<Text>& lines) {
    try {
        OpenOutput(1, name);
        for (const Text& line : lines) Channel(1).Print(line, true);
        CloseChannel(1);
        return true;
    } catch (const Failure& f) {
        CloseAllChannels(false);
        v.message = FileErrorText("Αδύνατη η εγγραφή του "_t, name, f.code);
        return false;
    }
}

// A file's text in code page 737, from whichever character set it is in.
Text FileText(const Text& name) { return ReadTextFile(name, kSheetFileBytes); }

// The replace question on the message line: Ν or N (either case) says yes;
// Ο or O (either case) and Esc say no; other keys beep.
bool AgreesToReplace(View& v, const Text& name) {
    const Text question = ReplaceQuestion(name, size_t(Width() - 1));
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawSheet(v, question); });
        if (IsYesKey(key)) return true;
        if (IsNoKey(key)) return false;
        Beep();
    }
}

// The name of a file to write, asked with the prompt (offering `offered`)
// until it names no existing file, the sheet's own file `own`, or one the
// user agrees to replace; after a no it is asked again with nothing offered.
// Nothing when no name is given.
std::optional<Text> AskFileToWrite(View& v, const Text& prompt, const Text& offered = Text(),
                                   const Text& own = Text()) {
    auto name = AskEntry(v, prompt, offered);
    while (name && *name != own && WouldReplaceFile(*name) && !AgreesToReplace(v, *name)) name = AskEntry(v, prompt);
    return name;
}

// Asks for the sheet file's name (the last one offered) and saves the sheet
// there; true once it is saved. A name ending in ".csv" gets the values as
// CSV, as /W writes them: the sheet itself is not saved then.
bool SaveSheet(View& v) {
    const auto name = AskFileToWrite(v, "Φύλαξη του φύλλου στο αρχείο: "_t, v.fileName, v.fileName);
    if (name && IsCsvFileName(*name)) {
        if (WriteLines(v, *name, CsvLines(v.sheet)))
            v.message = "Οι τιμές γράφτηκαν στο "_t + *name + " ως CSV· το φύλλο με τους τύπους δεν φυλάχτηκε"_t;
        return false;
    }
    if (!name || !WriteLines(v, *name, SheetFileLines(v.sheet))) return false;
    v.sheet.MarkSaved();
    v.fileName = *name;
    v.message = "Φυλάχτηκε στο "_t + *name;
    return true;
}

// Whether the mark of a CSV item that reads either way ("1.234") parts
// thousands (Ν) or decimals (Ο or Esc); true for a decimal comma.
bool AskDecimalComma(View& v, const std::string& item) {
    const bool dot = item.find('.') != std::string::npos;
    const std::optional<double> grouped = CsvNumber(item, dot);
    const Text question = "'"_t + Text(item).substr(0, 20) + "': " + (dot ? "η τελεία"_t : "το κόμμα"_t) +
                          " χωρίζει χιλιάδες ("_t + ExactNumberText(grouped.value_or(0)) + "); (Ν/Ο)"_t;
    return (AskYesNo(v, question) == Answer::Yes) == dot;
}

}  // namespace

bool MayDiscard(View& v) {
    if (!v.sheet.Changed()) return true;
    switch (AskYesNo(v, "Το φύλλο άλλαξε. Να φυλαχτεί; (Ν/ο, Esc: επιστροφή)"_t)) {
        case Answer::Yes: return SaveSheet(v);
        case Answer::No: return true;
        default: return false;
    }
}

bool SaveCommand(View& v) {
    SaveSheet(v);
    return true;
}

bool WriteCommand(View& v) {
    const auto name = AskFileToWrite(v, "Οι τιμές σε αρχείο CSV: "_t);
    if (name && WriteLines(v, *name, CsvLines(v.sheet))) v.message = "Οι τιμές γράφτηκαν στο "_t + *name;
    return true;
}

bool ExportCommand(View& v) {
    const auto range = AskRange(v, "Εξαγωγή για το NUVRA (μία στήλη: σειρά, δύο: ζεύγη): "_t);
    if (!range) return true;
    Text refused;
    const auto lines = DataFileLines(v.sheet, *range, refused);
    if (!lines) {
        v.message = refused;
        return true;
    }
    if (lines->empty()) {
        v.message = "Η περιοχή "_t + RangeText(*range) + " δεν έχει αριθμούς"_t;
        return true;
    }
    const auto name = AskFileToWrite(v, "Αρχείο δεδομένων: "_t);
    if (name && WriteLines(v, *name, *lines))
        v.message = "Γράφτηκαν "_t + std::to_string(lines->size()) + (lines->size() == 1 ? " γραμμή"_t : " γραμμές"_t) +
                    " στο "_t + *name;
    return true;
}

bool LoadCommand(View& v) {
    const auto name = AskEntry(v, "Φόρτωση από το αρχείο (.csv: εισαγωγή τιμών): "_t);
    if (!name) return true;
    const bool csv = IsCsvFileName(*name);
    Sheet loaded;
    Text note;
    try {
        const Text text = FileText(*name);
        if (csv) {
            note = ReadCsvFile(text, loaded, [&v](const std::string& item) { return AskDecimalComma(v, item); });
        } else if (const Text refused = ReadSheetFile(text, loaded, &note); !refused.empty()) {
            v.message = "Δεν φορτώθηκε: "_t + refused;
            return true;
        }
    } catch (const Failure& f) {
        v.message = FileErrorText("Αδύνατη η ανάγνωση του "_t, *name, f.code);
        return true;
    }
    if (!MayDiscard(v)) return true;
    v.sheet.Replace(loaded);
    v.sheet.MarkSaved();
    v.fileName = csv ? Text() : *name;  // a sheet saved later is no CSV file
    MoveTo(v, {0, 0}, {0, 0});
    v.message = (csv ? "Εισήχθη το "_t : "Φορτώθηκε το "_t) + *name + (note.empty() ? Text() : "; " + note);
    return true;
}

bool QuitCommand(View& v) { return !MayDiscard(v); }

}  // namespace tabrix
