/*
 * Finds a provider by name and opens a connection with it. Open splits the connection string into
 * properties, looks the name up in a process-wide table and, if it is not there, loads the
 * matching installed library and looks again. This works because a library registers its provider
 * while it is being loaded. The table is guarded by a mutex, held only for the lookup or the
 * insertion.
 */
#include "platform/ado/Provider.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/ado/AdoError.h"
#include "platform/text/Text.h"

namespace ado::provider {
namespace {

struct Registered {
  std::u16string prefix;
  ProviderOpen open;
};

struct Table {
  std::mutex mutex;
  std::vector<Registered> providers;
};

// A function-local static is built on first use, so a library may register from its own static
// initialisers whatever the initialisation order.
Table& Providers() {
  static Table table;
  return table;
}

ProviderOpen Find(const std::u16string& name) {
  Table& table = Providers();
  std::lock_guard lock(table.mutex);
  // Entries are tried in registration order and the first matching prefix wins, so a shorter
  // prefix registered earlier hides a longer one.
  for (const Registered& p : table.providers)
    if (nr::StartsWithNoCase(name, p.prefix)) return p.open;
  return nullptr;
}

// The providers installed with the program: the library that brings each one, found in the
// folder of this library. A library loaded once stays loaded.
struct Installed {
  std::u16string_view prefix;
  const char* library;
};
constexpr Installed kInstalled[] = {
    {u"IBMDADB2", "libNRDb2Server.so"},
};

void LoadInstalled(const std::u16string& name) {
  for (const Installed& p : kInstalled) {
    if (!nr::StartsWithNoCase(name, p.prefix)) continue;
    Dl_info self{};
    std::filesystem::path file = p.library;
    // The address of this function tells dladdr which library holds it, and so which folder to
    // search. If that fails, the bare file name is left to dlopen's normal search.
    if (dladdr(reinterpret_cast<const void*>(&LoadInstalled), &self) && self.dli_fname)
      file = std::filesystem::path(self.dli_fname).parent_path() / p.library;
    // The table's mutex must not be held here, since loading runs RegisterProvider, which locks
    // it. The handle is dropped without dlclose, so the registered function pointer stays valid.
    dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);  // a library that fails to load leaves the provider unknown
  }
}

}  // namespace

void RegisterProvider(std::u16string namePrefix, ProviderOpen open) {
  Table& table = Providers();
  std::lock_guard lock(table.mutex);
  table.providers.push_back({std::move(namePrefix), open});
}

std::unique_ptr<Connection> Open(const std::u16string& connectionString, const std::u16string& user, const std::u16string& password) {
  (void)password;  // the embedded server does not authenticate
  Properties properties;
  std::u16string providerName;
  for (const std::u16string& part : nr::Split(connectionString, u';')) {
    // Splitting at the first equals sign leaves later ones in the value: "Key=a=b" gives "Key" and
    // "a=b".
    std::size_t equals = part.find(u'=');
    if (equals == std::u16string::npos) {
      // A blank part, as after a trailing semicolon, is skipped; other text without an equals sign
      // is an error.
      if (!nr::Trim(part).empty()) throw Error(kErrFail, u"The connection string is not well formed: every part must be a key=value pair.");
      continue;
    }
    std::u16string key = nr::Trim(part.substr(0, equals));
    std::u16string value = nr::Trim(part.substr(equals + 1));
    // If the key is repeated, the last one decides. The pair also stays in the properties handed
    // to the provider.
    if (nr::EqualsNoCase(key, u"Provider")) providerName = value;
    properties.emplace_back(key, value);
  }
  ProviderOpen open = providerName.empty() ? nullptr : Find(providerName);
  if (!open && !providerName.empty()) {
    LoadInstalled(providerName);
    open = Find(providerName);
  }
  if (open) return open(properties, user);
  throw Error(kErrProviderNotFound, u"Provider cannot be found. It may not be properly installed. (" +
                                        (providerName.empty() ? std::u16string(u"no provider given") : providerName) + u")");
}

}  // namespace ado::provider
