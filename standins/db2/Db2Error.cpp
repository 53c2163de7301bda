/*
 * Builds the errors that the embedded server throws: MakeError puts code, text and SQLSTATE into
 * one message, and Db2Error keeps the parts.
 */
#include "standins/db2/Db2Error.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace db2 {

// The base class is initialised first, so the UTF-8 copy is taken before message is moved.
Db2Error::Db2Error(int sqlCode, std::string sqlState, std::u16string message)
    : std::runtime_error(nr::ToUtf8(message)), sqlCode_(sqlCode), sqlState_(std::move(sqlState)),
      message_(std::move(message)) {}

Db2Error::~Db2Error() = default;

Db2Error MakeError(int sqlCode, const char* sqlState, std::u16string_view text) {
  // The text drops the sign, but SqlCode keeps it.
  int code = sqlCode < 0 ? -sqlCode : sqlCode;
  std::u16string message = nr::Format(u"SQL%04dN  %s  SQLSTATE=%s", code, std::u16string(text), nr::FromAscii(sqlState));
  return Db2Error(sqlCode, sqlState, std::move(message));
}

std::u16string Quoted(std::u16string_view name) { return u"\"" + std::u16string(name) + u"\""; }

}  // namespace db2
