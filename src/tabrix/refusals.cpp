// The refusals that several of the sheet's changes share.
#include "tabrix/refusals.h"

#include <string>

#include "tabrix/formula.h"
#include "tabrix/sheet.h"

namespace tabrix {

Text FullMessage() {
    // The shift by 20 turns bytes into megabytes: 64 << 20 bytes reads as 64.
    return "Το φύλλο χωρά ως "_t + std::to_string(kMaxFilledCells) + " κελιά με "_t +
           std::to_string(kMaxSheetBytes >> 20) + " MB κειμένου: η αλλαγή δεν έγινε"_t;
}

// The limit named counts a label's mark too, so a label's own text can have one character fewer.
Text TooLongMessage() { return "Ένα κελί χωρά ως "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t; }

Text FormulaTooLongMessage(Address a) {
    return "Στο "_t + AddressText(a) + " ο τύπος θα ξεπερνούσε τους "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t;
}

}  // namespace tabrix
