/*
 * Builds the exception of the ADO layer and throws it for two common cases.
 */
#include "platform/ado/AdoError.h"

#include "platform/text/Text.h"

namespace ado {

// The UTF-8 copy is made from description_, not from the moved-from argument, so description_ has
// to be initialised first.
Error::Error(std::int32_t hresult, std::u16string description)
    : hresult_(hresult), description_(std::move(description)), what_(nr::ToUtf8(description_)) {}

Error::~Error() = default;

void ThrowObjectClosed() { throw Error(kErrObjectClosed, u"Operation is not allowed when the object is closed."); }

void ThrowNoCurrentRecord() {
  throw Error(kErrNoCurrentRecord, u"Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
}

}  // namespace ado
