#pragma once
// Replacing a whole file so that readers see either the old content or the new, never a part.

#include <filesystem>
#include <string_view>

namespace nr {

// Writes `bytes` to `path` through a temporary file in the same folder, flushed to the disk,
// and a rename; the file gets `mode`. False when any step fails (the old file then stays as it was).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

}  // namespace nr
