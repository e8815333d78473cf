// A small program over the terminal device for the terminal smoke tests: a
// text screen with its bottom-right cell written, a graphics screen, and the
// text screen again, each waiting for a key.
#include "console/state.h"
#include "console/console.h"
#include "console/device.h"
#include "graphs/graphics.h"
#include "files/channels.h"

int main() {
    try {
        InitConsole(MakeTerminalDevice(), {});
        MoveCursor(25, 1);
        PrintText(Text(79, '.') + "#", false);
        MoveCursor(1, 1);
        PrintText("TEXT FIRST");
        ReadKey();
        SetScreenMode(11);
        DrawLine(TheScreen().pixels, 0, 479, 639, 0);
        MoveCursor(2, 3);
        PrintText("Y / X");
        ReadKey();
        SetScreenMode(0);
        PrintText("TEXT AGAIN");
        ReadKey();
        ShutdownConsole(true);
        return 0;
    } catch (const RunEnded& end) {
        ShutdownConsole(false);
        return end.status;
    }
}
