#pragma once
// Doubles as their shortest text, the form stored values and read values take.

namespace nr {

// The shortest text that reads back as the finite double `value`, exactly as
// std::to_chars(first, last, value) writes it; returns the end of the text. Values with a
// few decimals, the common ones, are written without the general algorithm.
char* WriteShortestDouble(double value, char* first, char* last);

}  // namespace nr
