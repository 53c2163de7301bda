#pragma once
// Errors of the embedded DB2 server, in DB2's own style: the message carries the
// SQL code ("SQL0204N") and the SQLSTATE, as a DB2 client shows them.

#include <stdexcept>
#include <string>
#include <string_view>

namespace db2 {

class Db2Error : public std::runtime_error {
 public:
  Db2Error(int sqlCode, std::string sqlState, std::u16string message);
  ~Db2Error() override;

  int SqlCode() const { return sqlCode_; }
  const std::string& SqlState() const { return sqlState_; }
  const std::u16string& Message() const { return message_; }

 private:
  int sqlCode_;
  std::string sqlState_;
  std::u16string message_;
};

// "SQL0204N  <text>  SQLSTATE=42704" for sqlCode -204.
Db2Error MakeError(int sqlCode, const char* sqlState, std::u16string_view text);

// Quotes a name for a message the way DB2 does: "NAME".
std::u16string Quoted(std::u16string_view name);

}  // namespace db2
