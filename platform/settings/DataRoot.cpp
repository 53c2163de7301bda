/*
 * Picks the data folder from the environment on each call, creating nothing and treating an empty
 * variable as unset.
 */
#include "platform/settings/DataRoot.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace nr {

std::filesystem::path StandinDataRoot() {
  if (const char* root = std::getenv("NR_DATA_ROOT"); root && *root) return root;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "velmora";
  const char* home = std::getenv("HOME");
  // Without HOME the user's password record supplies the folder, and /tmp serves when there is no
  // record.
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return std::filesystem::path(home) / ".local" / "share" / "velmora";
}

}  // namespace nr
