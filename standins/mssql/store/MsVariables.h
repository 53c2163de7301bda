#pragma once
// Local variables of one batch: DECLARE (with initial values), SET @v = expression and
// SELECT @v = expression [FROM ...], and their values written into the later statements of
// the batch that read them. A variable keeps its declared type: every value it is given is
// converted to that type as the server converts it, and a conversion the server refuses
// ends the batch with the server's error.

#include <map>
#include <string>
#include <vector>

#include "standins/mssql/store/MsBatch.h"
#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/api/MsValue.h"

namespace nr::mssql {

class MsSession;

// `value` converted to a variable of `type` ("dateFormat" orders day, month and year of
// date texts); throws the server's conversion error.
MsValue VariableValue(const MsValue& value, const MsType& type, std::u16string_view dateFormat);

class MsVariables {
 public:
  void Clear() { variables_.clear(); }
  // The server binds every name a batch reads before it runs any of it: a variable read
  // before the batch declares it is an error of the whole batch.
  static void CheckDeclared(const std::vector<MsUnit>& units);
  // Runs DECLARE, SET @v and SELECT @v = ...; false for any other statement.
  bool Run(MsSession& session, const MsUnit& unit);
  // The statement with each variable it reads replaced by its value.
  MsUnit Substitute(const MsUnit& unit) const;

 private:
  struct Variable {
    MsType type;
    MsValue value;
  };
  void Declare(MsSession& session, const std::vector<MsToken>& significant);
  void Assign(MsSession& session, std::u16string_view name, const MsValue& value);
  MsValue Evaluate(MsSession& session, const std::vector<MsToken>& expression) const;
  void RunSelect(MsSession& session, const MsUnit& unit);

  std::map<std::u16string, Variable> variables_;  // by lower-case name
};

}  // namespace nr::mssql
