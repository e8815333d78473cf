// Prompts on the message line: a line typed and edited there, a cell
// range, a yes or no, a choice of one letter.
#pragma once
#include <optional>

#include "tabrix/view.h"

namespace tabrix {

// How a prompt's line starts: an answer offered, which the first character
// typed replaces (Right, End, Home, Backspace or Del make it editable
// first), or text being edited.
enum class Start { Offered, Editing };

// Reads a line typed after the prompt, starting from `line`: Enter gives it,
// Esc gives nothing; the arrows, Home and End move in it, Backspace and Del
// take a character back. An offered line shows reversed until it is
// replaced or edited. A key that would make the line longer than a cell
// holds beeps, and the status line says why; `note` stands there until the
// first key.
std::optional<Text> AskLine(View& v, const Text& prompt, Text line = Text(), Start start = Start::Offered,
                            Text note = Text());

// A typed line that is not empty, trimmed, or nothing.
std::optional<Text> AskEntry(View& v, const Text& prompt, const Text& line = Text(), Start start = Start::Offered);

// A typed range, or nothing (with the message set when it names none).
std::optional<CellRange> AskRange(View& v, const Text& prompt, const Text& line = Text());

enum class Answer { Yes, No, Back };

// A question answered Ν (or Enter) for yes, Ο for no, Esc to go back; Latin
// and Greek keys alike, any other key beeps.
Answer AskYesNo(View& v, const Text& question);

// A one-key choice among the Latin letters given (the Greek letter on each
// key too); 0 for Esc, any other key beeps.
char AskLetter(View& v, const Text& question, const Text& letters);

}  // namespace tabrix
