#pragma once
// Folders that hold the user's data (databases, sessions, run logs) are the user's alone:
// every folder made here gets mode 0700, and the folder asked for is set to 0700 when it
// already existed, so that an older, readable one is closed too.

#include <filesystem>

namespace nr {

// Makes the folder and its missing parents (0700 each); false when it is not a folder after.
bool MakePrivateFolder(const std::filesystem::path& folder);

// Files the program makes from here on are readable by the user alone (umask 077); the
// programs call it first thing, so that every database, session and log starts private.
void KeepNewFilesPrivate();

}  // namespace nr
