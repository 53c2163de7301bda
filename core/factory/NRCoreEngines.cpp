/*
 * Keeps the list of engines to start and one running flag for each database kind. Start-up code
 * reads the list and records each result with MarkEngineStarted; the factory then calls
 * RequireEngineStarted before it opens a connection.
 */
#include "core/factory/NRCoreEngines.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "core/factory/NRCoreException.h"
#include "core/factory/NRCoreTexts.h"
#include "engines/db2/NRDB2Module.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "platform/text/Format.h"

namespace nrcore {
namespace {

// The kind's number is the index, so a new kind must stay below this limit to have a flag.
constexpr std::size_t kKindSlots = 32;

// The flags are atomic, so threads may read and set them without a lock; all begin as false.
std::array<std::atomic<bool>, kKindSlots>& StartedFlags() {
  static std::array<std::atomic<bool>, kKindSlots> flags{};
  return flags;
}

std::vector<CoreEngine>& EngineList() {
  static std::vector<CoreEngine> engines = DefaultEngines();
  return engines;
}

std::size_t Slot(DBTypes kind) {
  const auto slot = static_cast<std::size_t>(kind);
  // Slot 0 stands for every kind out of range: kind 20 gives 20, kind 40 gives 0. IsEngineStarted
  // refuses slot 0, whatever was stored there.
  return slot < kKindSlots ? slot : 0;
}

std::u16string EngineName(DBTypes kind) {
  for (const auto& engine : EngineList())
    if (engine.kind == kind) return engine.name;
  return {};
}

}  // namespace

std::vector<CoreEngine> DefaultEngines() {
  std::vector<CoreEngine> engines;
  engines.push_back({dbDB2, u"DB2", [](std::u16string folder) { return NRDB2Init(std::move(folder)); },
                     [] { NRDB2Destroy(); }});
  engines.push_back({dbMSSQL, u"MS SQL Server", [](std::u16string folder) { return NRMSSQLInit(folder); },
                     [] { NRMSSQLDestroy(); }});
  // The Azure SQL engine gets no shut-down call.
  engines.push_back({dbMSSQLAzure, u"Azure SQL", [](std::u16string folder) { return NRMSSQLAzureInit(folder); }, {}});
  return engines;
}

std::vector<CoreEngine> SetCoreEngines(std::vector<CoreEngine> engines) {
  std::swap(EngineList(), engines);
  return engines;
}

const std::vector<CoreEngine>& CoreEngines() { return EngineList(); }

void MarkEngineStarted(DBTypes kind, bool started) { StartedFlags()[Slot(kind)].store(started); }

bool IsEngineStarted(DBTypes kind) { return Slot(kind) != 0 && StartedFlags()[Slot(kind)].load(); }

void RequireEngineStarted(DBTypes kind) {
  const auto name = EngineName(kind);
  // An empty name means that no listed engine serves the kind, so there is nothing to require.
  if (name.empty() || IsEngineStarted(kind)) return;
  throw CNRCoreException(nr::Format(DiagnosticText(401), name), nrceEngineNotStarted);
}

}  // namespace nrcore
