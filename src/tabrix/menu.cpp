// The menu: its lines, drawn over the sheet, and the command of a key.
#include "tabrix/menu.h"

#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "tabrix/commands.h"
#include "tabrix/filecommands.h"
#include "tabrix/painting.h"

namespace tabrix {

namespace {

// A menu command: its key, the word shown after it and what it does; false
// leaves the program.
struct Command {
    char key;
    const char* word;
    bool (*run)(View&);
};

// The menu's lines: the first two hold the commands of old, the others those added since.
const std::vector<std::vector<Command>> kMenu = {
    {{'E', "Τύπος", EnterCommand}, {'A', "Μέσος όρος", AverageCommand}, {'T', "Σύνολο", TotalCommand},
     {'C', "Υπολογισμός", CalcCommand}, {'B', "Σβήσιμο", BlankCommand}, {'G', "Μετάβαση", GotoCommand}},
    {{'R', "Αντιγραφή", CopyCommand}, {'S', "Φύλαξη", SaveCommand}, {'L', "Φόρτωση", LoadCommand},
     {'W', "CSV", WriteCommand}, {'X', "Εξαγωγή", ExportCommand}, {'Q', "Τέλος", QuitCommand}},
    {{'U', "Αναίρεση", UndoCommand}, {'Y', "Επανάληψη", RedoCommand}, {'I', "Εισαγωγή", InsertCommand},
     {'D', "Διαγραφή", DeleteCommand}, {'K', "Πλάτος", WidthCommand}, {'F', "Μορφή", FormatCommand}},
    {{'O', "Ταξινόμηση", SortCommand}, {'N', "Εύρεση", FindCommand}},
};

const Text kMenuPrompt = "Μενού: "_t;
const Text kMenuEnd = "  Esc: πίσω"_t;

// The menu: on rows 1 to 4, each command's key bright before its word.
void DrawMenu(const View& v) {
    DrawSheet(v, Text());
    for (int line = 0; line < int(kMenu.size()); ++line) {
        const int row = kStatusRow + line;
        Text text = line == 0 ? kMenuPrompt : Text(kMenuPrompt.size(), ' ');
        for (const Command& c : kMenu[size_t(line)]) text += Text(1, c.key) + " " + Cp737(c.word) + "  ";
        if (line == 1) text = text.substr(0, text.size() - 2) + kMenuEnd;
        PrintAt(row, 1, Fitted(text, size_t(Width())), kNormal);
        int column = int(kMenuPrompt.size()) + 1;
        for (const Command& c : kMenu[size_t(line)]) {
            PrintAt(row, column, Text(1, c.key), kBright);
            column += int(Cp737(c.word).size()) + 4;
        }
    }
    ParkCursor(v);
}

// The command of a key typed on the menu: Latin or Greek letters in either
// case, and ";", which the Q key types on a Greek keyboard.
const Command* MenuCommand(const Text& key) {
    const char letter = key.size() == 1 && key[0] == ';' ? 'Q' : key.size() == 1 ? LatinKey(key[0]) : 0;
    for (const auto& line : kMenu)
        for (const Command& c : line)
            if (c.key == letter) return &c;
    return nullptr;
}


}  // namespace

bool RunMenu(View& v) {
    for (;;) {
        const Text key = AwaitKey(v, [&] { DrawMenu(v); });
        if (key == Text(1, kEscKey)) return true;
        if (const Command* c = MenuCommand(key)) return c->run(v);
        Beep();
    }
}

}  // namespace tabrix
