#pragma once
// ALTER DATABASE as install scripts use it. The options that tune files, logging, recovery,
// locking or the session defaults of a full server mean nothing for an embedded one and are
// taken without effect; SET OFFLINE and SET ONLINE take the database out of use and back.

#include <vector>

#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

class MsSession;

// Runs the statement when it is ALTER DATABASE; false leaves it to the other forms.
bool RunAlterDatabase(MsSession& session, const std::vector<MsToken>& significant);

}  // namespace nr::mssql
