/*
 * Answers questions about a database: whether it connects, whether it can be created, its
 * structure and its name lists. Each public method wraps its work in a lambda, and Ask runs it
 * through the one QuestionRunner, then records the error and may show it. Structures and name
 * lists are kept in state shared by the whole process, so callers get borrowed pointers that they
 * must not delete.
 */
#include "core/factory/NRCoreInfo.h"

#include <memory>
#include <mutex>
#include <utility>

#include "core/factory/NRCoreException.h"
#include "core/factory/NRCoreInfoSource.h"
#include "core/factory/NRCoreQuestion.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "platform/ui/MessageBox.h"

using nrcore::QuestionOutcome;

namespace {

// What the service keeps between questions, for the whole process.
struct ServiceState {
  std::mutex lock;  // guards the kept structure, which any object's destructor drops
  std::unique_ptr<CNRDatabaseInfo> structure;
  CNRCoreInfo::NameList names;  // only the running question touches it
};

ServiceState& State() {
  static ServiceState state;
  return state;
}

void KeepStructure(std::unique_ptr<CNRDatabaseInfo> structure) {
  // Declared before the guard, so it is destroyed after it: the old structure is deleted once the
  // lock is free.
  std::unique_ptr<CNRDatabaseInfo> dropped;
  std::lock_guard<std::mutex> guard(State().lock);
  dropped = std::exchange(State().structure, std::move(structure));
}

QuestionOutcome NoConnection() { return {nrceNoConnection, LoadCoreString(116)}; }

bool ConnectsWithoutDatabase(DBTypes kind) {
  return kind == dbMySQL || kind == dbPostgreSQL || kind == dbMSSQL || kind == dbMSSQLAzure || kind == dbMSSQLOdbc;
}

}  // namespace

CNRCoreInfo::CNRCoreInfo(NRWindowHandle parent) : m_hWndParent(parent) {}

// Destroying any CNRCoreInfo drops the shared structure, even one that was read through another
// object.
CNRCoreInfo::~CNRCoreInfo() { KeepStructure(nullptr); }

template <class Result, class Work>
Result CNRCoreInfo::Ask(Work work, int showError, CNRWaitWindow* dialog) {
  Result result{};
  m_nLastError = 0;
  m_strLastError.clear();
  const auto outcome = nrcore::QuestionRunner::Instance().Ask([&] { return work(result); }, dialog);
  m_nLastError = outcome.error;
  m_strLastError = outcome.text;
  // The work may have set its result before it failed, so a failure is brought back to 0 or null
  // here.
  if (m_nLastError != 0) result = Result{};
  if (showError && m_nLastError != 0) nr::ShowMessageBox(m_strLastError, LoadCoreString(113), nr::kMbIconError);
  return result;
}

int CNRCoreInfo::CheckConnection(CNRDatabaseConnectionInfo* params, int showError, CNRWaitWindow* dialog) {
  const auto source = nrcore::CurrentInfoSource();
  return Ask<int>(
      [&](int& result) -> QuestionOutcome {
        // Only whether the connection opens matters; it is not kept.
        if (!params || !source.open(params)) return NoConnection();
        result = 1;
        return {};
      },
      showError, dialog);
}

int CNRCoreInfo::CheckCreation(CNRDatabaseConnectionInfo* params, int showError, CNRWaitWindow* dialog) {
  const auto source = nrcore::CurrentInfoSource();
  return Ask<int>(
      [&](int& result) -> QuestionOutcome {
        if (!params) return NoConnection();
        // The database name is cleared on a clone, so the caller's parameters keep theirs, and the
        // name to create is read from them below.
        std::unique_ptr<CNRDatabaseConnectionInfo> server(params->Clone());
        // Server engines connect without a database, which may not exist yet.
        if (ConnectsWithoutDatabase(server->GetDBType())) server->SetDatabaseName(u"");
        auto connection = source.open(server.get());
        if (!connection) return NoConnection();
        const auto name = params->GetDatabaseName();
        // An existing database is left alone; a missing one is really created and stays after the
        // check.
        if (connection->ExistDB(name) == 0) connection->NewDB(name);
        result = 1;
        return {};
      },
      showError, dialog);
}

CNRDatabaseInfo* CNRCoreInfo::GetDatabaseStructure(CNRDatabaseConnectionInfo* params, int showError,
                                                   int /*withQueries*/, CNRWaitWindow* dialog, int onlyTables) {
  const auto source = nrcore::CurrentInfoSource();
  return Ask<CNRDatabaseInfo*>(
      [&](CNRDatabaseInfo*& result) -> QuestionOutcome {
        // The old structure goes first, so a pointer from an earlier call is invalid from here on,
        // even if this question fails.
        KeepStructure(nullptr);
        if (!params) return NoConnection();
        auto connection = source.open(params);
        if (!connection) return NoConnection();
        // The connection owns what it read; the service keeps its own copy.
        CNRDatabaseInfo* read = connection->GetDatabaseInfo(0, onlyTables);
        if (!read) return {nrceUnexpected, LoadCoreString(116)};
        std::unique_ptr<CNRDatabaseInfo> copy(static_cast<CNRDatabaseInfo*>(read->Clone(0)));
        // The structure that was read belongs to the connection, so the clone must be finished
        // before this closes it.
        connection.reset();
        // The pointer is taken before the move, which leaves copy empty.
        result = copy.get();
        KeepStructure(std::move(copy));
        return {};
      },
      showError, dialog);
}

template <class List>
CNRCoreInfo::NameList* CNRCoreInfo::AskNames(CNRDatabaseConnectionInfo* params, int showError,
                                             CNRWaitWindow* dialog, List list) {
  return Ask<NameList*>(
      [&](NameList*& result) -> QuestionOutcome {
        // Database and schema questions share this one list. A call to GetSchemaList therefore
        // replaces the names that an earlier GetDatabaseList returned, and callers must copy what
        // they want to keep.
        auto& names = State().names;
        names.clear();
        if (!params) return NoConnection();
        list(params, names);
        // Set only after the listing succeeded, so null means failure and an empty list means that
        // no names were found.
        result = &names;
        return {};
      },
      showError, dialog);
}

CNRCoreInfo::NameList* CNRCoreInfo::GetDatabaseList(CNRDatabaseConnectionInfo* params, int showError,
                                                    CNRWaitWindow* dialog) {
  return AskNames(params, showError, dialog, nrcore::CurrentInfoSource().listDatabases);
}

CNRCoreInfo::NameList* CNRCoreInfo::GetSchemaList(CNRDatabaseConnectionInfo* params, int showError,
                                                  CNRWaitWindow* dialog) {
  return AskNames(params, showError, dialog, nrcore::CurrentInfoSource().listSchemas);
}
