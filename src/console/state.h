// The console's own state: the grid, the keyboard buffer and the device.
// For the layers that work beside the console (files, graphs, devices), the
// kit's F1 page and the tests; a screen reaches the grid through console.h alone.
#pragma once
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/device.h"

// The console of the run: one plain object, so that the printing rules reach
// the grid without a call.
struct ConsoleState {
    std::unique_ptr<Device> device;
    Screen screen;
    Keyboard keys;
    bool silenced = false;     // "/B" on the command line
    int16_t graphicsMode = 0;  // the best mode the display showed at start-up
};
extern ConsoleState theConsole;

inline Screen& TheScreen() { return theConsole.screen; }
inline Keyboard& TheKeyboard() { return theConsole.keys; }
inline Device& TheDevice() { return *theConsole.device; }
