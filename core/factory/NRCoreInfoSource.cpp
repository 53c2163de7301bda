#include "core/factory/NRCoreInfoSource.h"

#include <mutex>
#include <utility>

#include "core/factory/NRCoreClassFactory.h"

namespace nrcore {
namespace {

std::mutex& SourceLock() {
  static std::mutex lock;
  return lock;
}

InfoSource& Installed() {
  static InfoSource source = DefaultInfoSource();
  return source;
}

}  // namespace

InfoSource DefaultInfoSource() {
  InfoSource source;
  source.open = [](CNRDatabaseConnectionInfo* params) {
    return std::unique_ptr<CNRDatabaseConnection>(g_ClassFactory.CreateDatabaseConnection(params));
  };
  source.listDatabases = [](CNRDatabaseConnectionInfo*, std::list<std::u16string>&) {};
  source.listSchemas = [](CNRDatabaseConnectionInfo*, std::list<std::u16string>&) {};
  return source;
}

InfoSource SetInfoSource(InfoSource source) {
  const auto defaults = DefaultInfoSource();
  if (!source.open) source.open = defaults.open;
  if (!source.listDatabases) source.listDatabases = defaults.listDatabases;
  if (!source.listSchemas) source.listSchemas = defaults.listSchemas;
  std::lock_guard<std::mutex> guard(SourceLock());
  std::swap(Installed(), source);
  return source;
}

InfoSource CurrentInfoSource() {
  std::lock_guard<std::mutex> guard(SourceLock());
  return Installed();
}

}  // namespace nrcore
