/*
 * Reports each failed check at once; a later check that passes never lifts the refusal.
 */
#include "prob/linechecks.h"

#include "console/console.h"
#include "kit/pause.h"

void LineChecks::Check(bool fails, const Text& message) {
    if (!fails) return;
    PrintText(message, true);
    passed_ = false;
    RisingTones();
}
