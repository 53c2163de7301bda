#pragma once
// Where the structure service's workers get their connections and name lists: the class
// factory and the engines by default; tests put a fake in its place.

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "core/factory/NRCoreModule.h"
#include "engines/NRDatabaseConnection.h"

class CNRDatabaseConnectionInfo;

namespace nrcore {

struct InfoSource {
  // An open connection, or null when the kind has none; engine errors are thrown.
  std::function<std::unique_ptr<CNRDatabaseConnection>(CNRDatabaseConnectionInfo*)> open;
  // Append names to the list by the parameters' kind; a kind without lists adds nothing.
  std::function<void(CNRDatabaseConnectionInfo*, std::list<std::u16string>&)> listDatabases;
  std::function<void(CNRDatabaseConnectionInfo*, std::list<std::u16string>&)> listSchemas;
};

InfoSource DefaultInfoSource();
// The source that workers use from now on (empty members: the defaults); gives back the previous.
NRCORE_EXPORT InfoSource SetInfoSource(InfoSource source);
InfoSource CurrentInfoSource();

}  // namespace nrcore
