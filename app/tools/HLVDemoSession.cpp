#include "app/tools/HLVDemoSession.h"

#include <memory>

#include "app/settings/HLVSettings.h"
#include "core/convert/NRCoreConvert.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "standins/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

std::u16string HLVStoreDemoSession(CHLVSettings& settings, const HLVDemoSessionSpec& spec) {
  settings.NewSession();
  std::unique_ptr<CNRDatabaseConnectionInfo> source(g_ClassFactory.CreateDatabaseConnectionInfo(dbMSSQL));
  std::unique_ptr<CNRDatabaseConnectionInfo> destination(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
  auto* ms = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(source.get());
  auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(destination.get());
  if (!ms || !db2) return u"the engines are not started";
  ms->SetHostName(spec.msHost);
  ms->SetDatabaseName(spec.msDatabase);
  ms->SetUserName(u"sa");
  ms->SetUserPass(spec.password);
  db2->SetHostName(u"localhost");
  db2->SetDatabaseName(spec.db2Database);
  db2->SetSchema(spec.db2Schema);
  db2->SetUserName(u"db2admin");
  db2->SetUserPass(spec.password);

  CNRCoreInfo service(nullptr);
  CNRDatabaseInfo* read = service.GetDatabaseStructure(ms, 0, 1, nullptr, 0);
  if (!read) return u"the source database could not be read: " + service.GetLastErrorString();
  std::unique_ptr<CNRDatabaseInfo> emptyTarget(g_ClassFactory.CreateDatabaseInfo(dbDB2));
  emptyTarget->SetSchemaName(db2->GetSchema(0));
  std::unique_ptr<CNRDatabaseInfo> target(CNRCoreConvertDatabase::Convert(read, emptyTarget.get()));
  if (!target) return u"the source structure could not be converted";

  settings.m_pSourceConnectionInfo = source.release();
  settings.m_pDestinationConnectionInfo = destination.release();
  settings.m_pTargetStructure = target.release();
  if (settings.SaveSession(spec.sessionName, 0, nullptr) != 1) return u"the session was not stored";
  return {};
}
