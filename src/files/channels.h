// Numbered output channels (the screen, files, the printer), text files read
// whole, and the end of a run, which closes the channels.
#pragma once
#include <string>

#include "console/console.h"

// Opens channel 1 or 3 for output: "SCRN:" (any case) is the screen, "LPT1" the
// printer, any other name a file. A name that cannot be written fails here;
// the file is saved only when the channel is closed.
void OpenOutput(int channel, const Text& name);
Printer& Channel(int channel);
// Closes a channel: the file is saved, the printer's text is printed.
void CloseChannel(int channel);
// Closes every channel; without commit, files being written are discarded.
void CloseAllChannels(bool commit);
// Reads a text file (UTF-8, Windows-1253 or CP737, as DecodeFileText
// recognises them; a UTF-8 byte-order mark taken off and reported in
// *byteOrderMark) into CP737, failing with its error number. No more than
// `limit` bytes are read: with `cut`, a longer file gives its first `limit`
// bytes and *cut is set; without, it is a layout error (54).
// A FIFO or device is read as it becomes ready, with the keyboard live (Esc
// gives up with error 75).
Text ReadTextFile(const Text& name, size_t limit, bool* cut = nullptr, bool* byteOrderMark = nullptr);
// What the last print command wrote on its standard output and error (its
// first 4 KB), kept off the screen.
const std::string& PrintCommandOutput();
// A file name typed by the user, as the file system knows it: blanks around
// it dropped, in UTF-8, a leading "~/" (or a lone "~") the home folder.
std::string FileSystemName(const Text& name);
// "SCRN:" and "LPT1" (also "LPT1:"), in any case: the screen and the printer.
bool IsScreenName(const Text& name);
bool IsPrinterName(const Text& name);
// Ends the run: closes every channel (committing them when the user ended it)
// and finishes the device; with keepScreen the last screen stays on the terminal.
void ShutdownConsole(bool byUser, bool keepScreen = false);
