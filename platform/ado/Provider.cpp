#include "platform/ado/Provider.h"

#include "platform/ado/AdoError.h"
#include "platform/text/Text.h"

namespace ado::provider {

std::unique_ptr<Connection> Open(const std::u16string& connectionString, const std::u16string& user, const std::u16string& password) {
  (void)password;  // the embedded server does not authenticate
  std::vector<std::pair<std::u16string, std::u16string>> properties;
  std::u16string providerName;
  for (const std::u16string& part : nr::Split(connectionString, u';')) {
    std::size_t equals = part.find(u'=');
    if (equals == std::u16string::npos) {
      if (!nr::Trim(part).empty()) throw Error(kErrFail, u"The connection string is not well formed: every part must be a key=value pair.");
      continue;
    }
    std::u16string key = nr::Trim(part.substr(0, equals));
    std::u16string value = nr::Trim(part.substr(equals + 1));
    if (nr::EqualsNoCase(key, u"Provider")) providerName = value;
    properties.emplace_back(key, value);
  }
  if (nr::StartsWithNoCase(providerName, u"IBMDADB2")) return OpenDb2(properties, user);
  throw Error(kErrProviderNotFound, u"Provider cannot be found. It may not be properly installed. (" +
                                        (providerName.empty() ? std::u16string(u"no provider given") : providerName) + u")");
}

}  // namespace ado::provider
