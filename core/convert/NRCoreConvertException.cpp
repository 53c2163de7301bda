/*
 * Builds the conversion error and shows its message in an error box, without using the owner
 * window.
 */
#include "core/convert/NRCoreConvertException.h"

#include "platform/ui/MessageBox.h"

// A number of 0 is stored as -1; another number, such as 7, is kept.
CNRCoreConvertException::CNRCoreConvertException(std::u16string message, int number)
    : m_strMessage(std::move(message)), m_nNumber(number == 0 ? kNullArgumentNumber : number) {}

CNRCoreConvertException::~CNRCoreConvertException() = default;

CNRCoreConvertException CNRCoreConvertException::NullArgument() {
  return CNRCoreConvertException(u"Memory error!!! NULL pointer.", kNullArgumentNumber);
}

void CNRCoreConvertException::DoMessageBox(NRWindowHandle) {
  nr::ShowMessageBox(m_strMessage, std::u16string(), nr::kMbOk | nr::kMbIconError);
}
