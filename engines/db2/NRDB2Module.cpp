/*
 * Holds the engine's message table in one static state: NRDB2Init chooses the file and loads it,
 * LoadEngineText reads from it and NRDB2Destroy drops it. Nothing here locks, so loading must not
 * overlap with reading.
 */
#include "engines/db2/NRDB2Module.h"

#include <filesystem>
#include <optional>

#include "platform/resources/StringTable.h"
#include "platform/text/Text.h"

namespace {

// Module state: written only by NRDB2Init and NRDB2Destroy at start-up and shutdown.
struct ResourceState {
  std::optional<std::filesystem::path> file;  // empty: the engine's own table
  std::optional<nr::StringTable> loaded;
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

std::filesystem::path OwnTableFile() {
  return nr::DefaultResourceRoot() / "Ostrel" / "English" / "strings.txt";
}

std::filesystem::path TableFileOfFolder(const std::u16string& folder) {
  std::filesystem::path languageFolder(nr::ToUtf8(folder));
  // A path that ends in a slash has an empty file name: "res/German/" is cut to "res/German",
  // which then gives "res/Ostrel/German/strings.txt".
  if (!languageFolder.has_filename()) languageFolder = languageFolder.parent_path();
  return languageFolder.parent_path() / "Ostrel" / languageFolder.filename() / "strings.txt";
}

}  // namespace

std::u16string NREngineName() { return u"DB2"; }

int NRDB2Init(std::u16string folder) {
  auto& state = State();
  // An empty folder keeps the file chosen by an earlier call, since NRDB2Destroy drops only the
  // texts.
  if (!folder.empty()) state.file = TableFileOfFolder(folder);
  state.loaded.reset();
  nr::StringTable table;
  if (!table.LoadFile(state.file ? *state.file : OwnTableFile())) return 0;
  state.loaded = std::move(table);
  return 1;
}

void NRDB2Destroy() { State().loaded.reset(); }

std::u16string NRDB2GetVer() { return LoadEngineText(101); }

std::u16string LoadEngineText(std::uint32_t number) {
  const auto& loaded = State().loaded;
  return loaded ? loaded->Get(number) : std::u16string();
}
