/*
 * Creates the missing levels of a folder for the owner alone, or narrows the mode of a folder that
 * already exists.
 */
#include "platform/files/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace nr {

bool MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, ec); at = at.parent_path()) {
    missing.push_back(at);
    // A root is its own parent, so the walk must stop here.
    if (at == at.parent_path()) break;
  }
  // Collected from the deepest level up, so created in reverse, parents first.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) ::mkdir(it->c_str(), 0700);  // a lost race is fine
  if (!std::filesystem::is_directory(folder, ec)) return false;
  if (missing.empty()) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
      ::chmod(folder.c_str(), 0700);
  }
  return true;
}

void KeepNewFilesPrivate() { ::umask(077); }

}  // namespace nr
