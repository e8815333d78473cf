// The console's own state: the grid, the keyboard buffer and the device.
// For the layers that work beside the console (files, graphs, devices) and
// for the tests; a screen reaches the grid through console.h alone.
#pragma once
#include "console/console.h"
#include "console/device.h"

Screen& TheScreen();
Keyboard& TheKeyboard();
Device& TheDevice();
