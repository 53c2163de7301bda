/*
 * Starts and stops the engines and holds the message texts that the rest of the library looks up
 * by number. NRCoreInit starts the engines in order, then chooses a table file or the built-in
 * table and publishes the finished table. Lookups take a shared reference under the lock and read
 * outside it. A failure is kept as text until the next start-up clears it.
 */
#include "core/factory/NRCoreModule.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

#include "core/factory/NRCoreBuiltinStrings.h"
#include "core/factory/NRCoreEngines.h"
#include "core/factory/NRCoreTexts.h"
#include "platform/resources/StringTable.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// Module state. Start-up and shutdown write it; worker threads read the texts, so the
// table is swapped whole under a lock and readers keep their own reference.
struct ModuleState {
  std::mutex lock;
  std::optional<std::filesystem::path> file;  // empty: the built-in table
  // Null while no texts are loaded; a published table is replaced, not changed.
  std::shared_ptr<const nr::StringTable> loaded;
  std::u16string startError;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

std::shared_ptr<const nr::StringTable> LoadedTable() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().loaded;
}

const nr::StringTable& BuiltinTable() {
  static const nr::StringTable table = [] {
    nr::StringTable parsed;
    parsed.Parse(std::string(nrcore::BuiltinStringTable()));
    return parsed;
  }();
  return table;
}

// Puts the Quennet folder between root and language: /res/English gives
// /res/Quennet/English/strings.txt. A trailing slash leaves the path without a file name, so it is
// dropped first.
std::filesystem::path TableFileOfFolder(const std::u16string& folder) {
  std::filesystem::path languageFolder(nr::ToUtf8(folder));
  if (!languageFolder.has_filename()) languageFolder = languageFolder.parent_path();
  return languageFolder.parent_path() / "Quennet" / languageFolder.filename() / "strings.txt";
}

// Returns 0 so that NRCoreInit can return the call itself. The mutex is not recursive and
// DiagnosticText locks it too, so callers build the reason and call this without holding it.
int Fail(std::u16string reason) {
  std::cerr << "Quennet: " << nr::ToUtf8(reason) << '\n';
  std::lock_guard<std::mutex> guard(State().lock);
  State().startError = std::move(reason);
  return 0;
}

}  // namespace

int NRCoreInit(std::u16string folder) {
  {
    std::lock_guard<std::mutex> guard(State().lock);
    State().startError.clear();
  }
  // A failing engine ends the start-up: the engines after it stay as they were and the
  // texts loaded before stay loaded.
  for (const auto& engine : nrcore::CoreEngines()) {
    const bool started = engine.start && engine.start(folder) != 0;
    nrcore::MarkEngineStarted(engine.kind, started);
    if (!started) return Fail(nr::Format(nrcore::DiagnosticText(402), engine.name));
  }

  auto& state = State();
  std::optional<std::filesystem::path> file;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    // An empty folder keeps the file of an earlier start-up; only ForgetResourceFolder clears it.
    if (!folder.empty()) state.file = TableFileOfFolder(folder);
    file = state.file;
    state.loaded.reset();
  }
  // Filled outside the lock, so readers do not wait for the file. If loading fails, no table is
  // published and LoadCoreString gives empty texts, while the engines stay started.
  auto table = std::make_shared<nr::StringTable>();
  if (!file) {
    *table = BuiltinTable();
  } else if (!table->LoadFile(*file)) {
    return Fail(nr::Format(nrcore::DiagnosticText(405), nr::FromUtf8(file->string())));
  }
  std::lock_guard<std::mutex> guard(state.lock);
  state.loaded = std::move(table);
  return 1;
}

void NRCoreDestroy() {
  for (const auto& engine : nrcore::CoreEngines()) {
    // An engine without a stop function is skipped and keeps its started mark.
    if (!engine.stop) continue;
    engine.stop();
    nrcore::MarkEngineStarted(engine.kind, false);
  }
  std::lock_guard<std::mutex> guard(State().lock);
  State().loaded.reset();
}

std::u16string NRCoreGetVer() { return LoadCoreString(113); }

std::u16string NRCoreGetStartError() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().startError;
}

std::u16string LoadCoreString(std::uint32_t id) {
  const auto table = LoadedTable();
  return table ? table->Get(id) : std::u16string();
}

namespace nrcore {

// Also falls back to the built-in text when the loaded table lacks this number.
std::u16string DiagnosticText(std::uint32_t id) {
  const auto table = LoadedTable();
  if (table && table->Has(id)) return table->Get(id);
  return BuiltinTable().Get(id);
}

void ForgetResourceFolder() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().file.reset();
}

}  // namespace nrcore
