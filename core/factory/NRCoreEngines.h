#pragma once
// The engine libraries that the core starts, and which of them are running. Engine
// objects are made only for an engine that started: anything else would run an engine
// without its texts and settings.

#include <functional>
#include <string>
#include <vector>

#include "core/factory/NRCoreModule.h"
#include "model/NRModelTypes.h"

namespace nrcore {

struct CoreEngine {
  DBTypes kind;
  std::u16string name;                       // as messages name it
  std::function<int(std::u16string)> start;  // non-zero when the engine started
  std::function<void()> stop;                // empty: the engine gets no shut-down call
};

// The engine libraries in their start order.
std::vector<CoreEngine> DefaultEngines();
// The engines that start-up uses from now on; gives back the previous list (tests use it).
NRCORE_EXPORT std::vector<CoreEngine> SetCoreEngines(std::vector<CoreEngine> engines);
const std::vector<CoreEngine>& CoreEngines();

void MarkEngineStarted(DBTypes kind, bool started);
NRCORE_EXPORT bool IsEngineStarted(DBTypes kind);
// Throws CNRCoreException when the kind has an engine that is not running; other kinds pass.
NRCORE_EXPORT void RequireEngineStarted(DBTypes kind);

}  // namespace nrcore
