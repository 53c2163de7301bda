/*
 * Makes new files private before anything else runs, then returns ConsoleMain's result as exit
 * code.
 */
#include "console/ConsoleMain.h"
#include "console/ConsoleWriter.h"
#include "platform/files/PrivateFolder.h"

int main(int argc, char** argv) {
  nr::KeepNewFilesPrivate();
  CConsoleWriter writer;
  return ConsoleMain(argc, argv, writer);
}
