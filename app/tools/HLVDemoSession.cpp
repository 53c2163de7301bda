#include "app/tools/HLVDemoSession.h"

#include <memory>

#include "app/settings/HLVSettings.h"
#include "core/convert/NRCoreConvert.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

namespace {

// What a user does on the customization page for such a session: without triggers there is
// no history store to synchronize from (the database pane clears CleanHistoryAfterUse), and a
// unique index over a nullable column is left out, since DB2 makes it as a UNIQUE constraint,
// which takes no nullable column.
void Customise(CNRDatabaseInfo& target) {
  if (!target.GetWithTriggers()) target.SetCleanHistoryAfterUse(0);
  for (CNRTableInfo* table : target.m_Tables) {
    if (!table) continue;
    for (CNRIndexInfo* index : table->m_Indexes) {
      if (!index || index->GetPrimaryKey() || !index->GetUnique()) continue;
      for (CNRIndexFieldInfo* column : index->m_IndexFields) {
        auto* field = column ? dynamic_cast<CNRFieldInfo*>(table->GetFieldByID(column->GetFieldID())) : nullptr;
        if (field && field->GetNULLable()) index->SetSelected(0);
      }
    }
  }
}

}  // namespace

std::u16string HLVStoreDemoSession(CHLVSettings& settings, const HLVDemoSessionPlan& plan) {
  settings.NewSession();
  const bool toMSSQL = !plan.msDestinationHost.empty();
  const DBTypes destinationKind = toMSSQL ? dbMSSQL : dbDB2;
  std::unique_ptr<CNRDatabaseConnectionInfo> source(g_ClassFactory.CreateDatabaseConnectionInfo(dbMSSQL));
  std::unique_ptr<CNRDatabaseConnectionInfo> destination(g_ClassFactory.CreateDatabaseConnectionInfo(destinationKind));
  auto* ms = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(source.get());
  auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(destination.get());
  auto* msDestination = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(destination.get());
  if (!ms || (!db2 && !msDestination)) return u"the engines are not started";
  ms->SetHostName(plan.msHost);
  ms->SetDatabaseName(plan.msDatabase);
  ms->SetUserName(u"sa");
  ms->SetUserPass(plan.password);
  std::u16string schema = u"dbo";
  if (db2) {
    db2->SetHostName(u"localhost");
    db2->SetDatabaseName(plan.db2Database);
    db2->SetSchema(plan.db2Schema);
    db2->SetUserName(u"db2admin");
    db2->SetUserPass(plan.password);
    schema = db2->GetSchema(0);
  } else {
    msDestination->SetHostName(plan.msDestinationHost);
    msDestination->SetDatabaseName(plan.msDestinationDatabase);
    msDestination->SetSchema(schema);
    msDestination->SetUserName(u"sa");
    msDestination->SetUserPass(plan.password);
  }

  CNRCoreInfo service(nullptr);
  CNRDatabaseInfo* read = service.GetDatabaseStructure(ms, 0, 1, nullptr, 0);
  if (!read) return u"the source database could not be read: " + service.GetLastErrorString();
  std::unique_ptr<CNRDatabaseInfo> emptyTarget(g_ClassFactory.CreateDatabaseInfo(destinationKind));
  emptyTarget->SetSchemaName(schema);
  std::unique_ptr<CNRDatabaseInfo> target(CNRCoreConvertDatabase::Convert(read, emptyTarget.get()));
  if (!target) return u"the source structure could not be converted";

  Customise(*target);

  settings.m_pSourceConnectionInfo = source.release();
  settings.m_pDestinationConnectionInfo = destination.release();
  settings.m_pTargetStructure = target.release();
  if (settings.SaveSession(plan.sessionName, 0, nullptr) != 1) return u"the session was not stored";
  return {};
}
