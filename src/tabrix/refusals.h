// The refusals that several of the sheet's changes and the line editor share.
#pragma once
#include "tabrix/address.h"

namespace tabrix {

// The sheet would hold more cells or bytes than it can.
Text FullMessage();
// A text longer than a cell holds.
Text TooLongMessage();
// The formula moved to the cell would be longer than a cell holds.
Text FormulaTooLongMessage(Address a);

}  // namespace tabrix
