/*
 * Carries a core error's text and number, and shows the text in an error box with core string 113.
 */
#include "core/factory/NRCoreException.h"

#include <utility>

#include "platform/ui/MessageBox.h"

CNRCoreException::CNRCoreException(std::u16string message, int number)
    : m_strMessage(std::move(message)), m_nNumber(number) {}

CNRCoreException::~CNRCoreException() = default;

void CNRCoreException::DoMessageBox(NRWindowHandle /*owner*/) {
  nr::ShowMessageBox(m_strMessage, LoadCoreString(113), nr::kMbIconError);
}
