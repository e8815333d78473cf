/*
 * Turns an error number into its Greek text by searching a constant table, with a fallback that
 * shows the number itself.
 */
#include "kit/errortab.h"

#include "console/failure.h"
#include "console/numbers.h"

namespace {

struct ErrorEntry {
    int16_t code;
    const char* text;
};

// The search takes the first match, so a second entry for the same code would never be reached;
// order is otherwise free.
constexpr ErrorEntry kErrors[] = {
    {4, "Εξάντληση Χώρου Δεδομένων"},
    {6, "Υπερχείληση"},
    {7, "Εξάντληση Μνήμης"},
    {11, "Διαίρεση με το Μηδέν"},
    {14, "Εξάντληση Χώρου για strings"},
    {24, "Διακοπή Συσκευής"},
    {25, "Σφάλμα Συσκευής"},
    {27, "Τέλος Χαρτιού"},
    {50, "Υπερχείλιση Πεδίου"},
    {51, "Εσωτερικό Σφάλμα"},
    {53, "To Αρχείο δεν βρέθηκε"},
    {54, "Λάθος Διάταξη Αρχείου"},
    {57, "Ι/Ο Σφάλμα"},
    {61, "Ο Δίσκος είναι Γεμάτος"},
    {62, "Λάθος Διάταξη Αρχείου"},
    {68, "Μη Διαθέσιμη Συσκευή"},
    {70, "Η Δισκέτα είναι Προστατευμένη απο Εγγραφή"},
    {71, "Ο Δίσκος δεν είναι έτοιμος"},
    {72, "Σφάλμα στον Δίσκο"},
    {75, "Σφάλμα στο Path ή/και στο Αρχείο"},
    {76, "To Path δεν βρέθηκε"},
};

}  // namespace

Text ErrorText(int16_t code) {
    // Goes before the search and calls itself once for the base text; the two codes must differ or
    // the recursion would not end.
    if (code == kNoDescriptor) return ErrorText(kDeviceUnavailable) + ": όριο ανοιχτών αρχείων"_t;
    for (const ErrorEntry& e : kErrors)
        if (e.code == code) return Cp737(e.text);
    return "Λάθος διαδικασία  ( Error:"_t + NumberText(code) + " )";
}
