#include "console/ConsoleMain.h"
#include "console/ConsoleWriter.h"

int main(int argc, char** argv) {
  CConsoleWriter writer;
  return ConsoleMain(argc, argv, writer);
}
