// The settings in the environment that take only certain values, checked once
// at start-up: a mistyped value is refused instead of silently meaning
// something else.
#pragma once
#include <string>

// The message for the first setting whose value is not one it takes, naming
// the variable and the values it takes; the empty text when all are fine. An
// unset or empty variable takes its default.
std::string SettingsError();
