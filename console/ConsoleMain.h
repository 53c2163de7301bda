#pragma once
// The console program's flow, apart from main() so that tests can drive it.

#include <string>

class CConsoleWriter;

std::u16string ConsoleString(unsigned id);  // the program's own texts: 103 banner, 104 usage
void PrintResourceMessage(CConsoleWriter& writer, unsigned id);
int ConsoleMain(int argc, char** argv, CConsoleWriter& writer);
