// The watch of a solve: looked at once a pass with the passes made so far;
// false stops the solve.
#pragma once
#include <functional>

using PassWatch = std::function<bool(long long passes)>;
