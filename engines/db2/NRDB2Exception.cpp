#include "engines/db2/NRDB2Exception.h"

#include "platform/ui/MessageBox.h"

CNRDB2Exception::CNRDB2Exception(std::u16string message, unsigned int code)
    : m_nCode(static_cast<int>(code)), m_strMessage(std::move(message)) {}

// A number of 0 would read as "no error" to callers; such a request keeps the default.
CNRDB2Exception::CNRDB2Exception(int number) : m_nNumber(number != 0 ? number : kDefaultNumber) {}

CNRDB2Exception::~CNRDB2Exception() = default;

void CNRDB2Exception::DoMessageBox(NRWindowHandle) {
  nr::ShowMessageBox(m_strMessage, std::u16string(), nr::kMbOk | nr::kMbIconError);
}
