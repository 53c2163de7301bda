// What the class factory builds for each database kind.

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreException.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/tests/Watchdog.h"
#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRFilterInfo.h"
#include "model/NRForeignKeyInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRQueryInfo.h"
#include "model/NRTableInfo.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace {

// The class a kind's description operation makes, by its dynamic type's name; "" for null.
template <class T>
std::string Made(T* object) {
  // Owns the object, so whatever the factory made is deleted after the look at its type. typeid on
  // the dereferenced pointer names the dynamic class, which makes the comparison exact: a base or
  // derived class of the wanted one does not match.
  std::unique_ptr<T> owned(object);
  return owned ? typeid(*owned).name() : "";
}

// What one kind is expected to make, one member for each description operation. A null member
// means that the operation must return null; Name turns it into the same empty string that Made
// gives for a null object.
struct Row {
  DBTypes kind;
  const std::type_info* connectionInfo;
  const std::type_info* database;
  const std::type_info* table;
  const std::type_info* query;
  const std::type_info* field;
  const std::type_info* index;
  const std::type_info* foreignKey;
  const std::type_info* filter;
  const std::type_info* filterItem;
};

std::string Name(const std::type_info* type) { return type ? type->name() : ""; }

}  // namespace

// Compares all nine description operations with a table of expected classes, for each number from
// -1 to 30. Numbers other than the three supported kinds are held against a row of nulls, so a
// kind that starts to make something shows up here.
TEST(ClassFactory, DescriptionsByKind) {
  const Row db2 = {dbDB2,
                   &typeid(CNRDB2DatabaseConnectionInfo),
                   &typeid(CNRDB2DatabaseInfo),
                   &typeid(CNRDB2TableInfo),
                   nullptr,  // DB2 has no view descriptions
                   &typeid(CNRDB2FieldInfo),
                   &typeid(CNRDB2IndexInfo),
                   &typeid(CNRDB2ForeignKeyInfo),
                   &typeid(CNRDB2FilterInfo),
                   &typeid(CNRDB2FilterItemInfo)};
  const Row mssql = {dbMSSQL,
                     &typeid(CNRMSSQLDatabaseConnectionInfo),
                     &typeid(CNRMSSQLDatabaseInfo),
                     &typeid(CNRMSSQLTableInfo),
                     &typeid(CNRMSSQLQueryInfo),
                     &typeid(CNRMSSQLFieldInfo),
                     &typeid(CNRMSSQLIndexInfo),
                     &typeid(CNRMSSQLForeignKeyInfo),
                     &typeid(CNRMSSQLFilterInfo),
                     &typeid(CNRMSSQLFilterItemInfo)};
  const Row azure = {dbMSSQLAzure,
                     &typeid(CNRMSSQLAzureDatabaseConnectionInfo),
                     &typeid(CNRMSSQLAzureDatabaseInfo),
                     &typeid(CNRMSSQLAzureTableInfo),
                     &typeid(CNRMSSQLAzureQueryInfo),
                     &typeid(CNRMSSQLAzureFieldInfo),
                     &typeid(CNRMSSQLAzureIndexInfo),
                     &typeid(CNRMSSQLAzureForeignKeyInfo),
                     &typeid(CNRMSSQLAzureFilterInfo),
                     &typeid(CNRMSSQLAzureFilterItemInfo)};
  for (int number = -1; number <= 30; ++number) {
    const auto kind = static_cast<DBTypes>(number);
    // Adds the number to failure messages, since the checks below are shared by all 32 passes.
    SCOPED_TRACE(number);
    const Row none = {kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const Row& want = kind == dbDB2 ? db2 : kind == dbMSSQL ? mssql : kind == dbMSSQLAzure ? azure : none;
    auto& f = g_ClassFactory;
    EXPECT_EQ(Made(f.CreateDatabaseConnectionInfo(kind)), Name(want.connectionInfo));
    EXPECT_EQ(Made(f.CreateDatabaseInfo(kind)), Name(want.database));
    EXPECT_EQ(Made(f.CreateTableInfo(kind)), Name(want.table));
    EXPECT_EQ(Made(f.CreateQueryInfo(kind)), Name(want.query));
    EXPECT_EQ(Made(f.CreateFieldInfo(kind)), Name(want.field));
    EXPECT_EQ(Made(f.CreateIndexInfo(kind)), Name(want.index));
    EXPECT_EQ(Made(f.CreateForeignKeyInfo(kind)), Name(want.foreignKey));
    EXPECT_EQ(Made(f.CreateFilterInfo(kind)), Name(want.filter));
    EXPECT_EQ(Made(f.CreateFilterItemInfo(kind)), Name(want.filterItem));
  }
}

// Pins the values that a new DB2 description starts with. The cast is asserted rather than
// expected, because the lines after it dereference the result.
TEST(ClassFactory, DB2ConnectionInfoUsesTheProviderSuffix) {
  std::unique_ptr<CNRDatabaseConnectionInfo> info(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
  auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(info.get());
  ASSERT_NE(db2, nullptr);
  EXPECT_EQ(db2->GetProviderSuffix(), u"tarnwick");
  EXPECT_EQ(db2->GetUserName(), u"db2admin");
  EXPECT_EQ(db2->GetHostPort(), 50000);
}

// Calls the live-object operations with a null owner for five kinds, supported or not, and wants
// null from each. The last checks show that DB2 gets neither a function nor a view writer, and
// that a SQL Server view writer needs a view description.
TEST(ClassFactory, LiveObjectsNeedAnOwnerAndAKindWithThem) {
  auto& f = g_ClassFactory;
  for (auto kind : {dbMySQL, dbMSSQL, dbDB2, dbMSSQLAzure, dbMSSQLOdbc}) {
    SCOPED_TRACE(int(kind));
    EXPECT_EQ(f.CreateTableSet(nullptr, kind), nullptr);
    EXPECT_EQ(f.CreateTable(u"T", nullptr, kind), nullptr);
    EXPECT_EQ(f.CreateField(u"F", nullptr, kind), nullptr);
    EXPECT_EQ(f.CreateRecordset(nullptr, kind, nullptr, 100, 0, 0, u""), nullptr);
    EXPECT_EQ(f.CreateQuerySet(nullptr, kind), nullptr);
  }
  EXPECT_EQ(CNRCoreClassFactory::CreateFunction(u"f", dbDB2), nullptr);
  EXPECT_EQ(CNRCoreClassFactory::CreateQuery(nullptr, dbDB2), nullptr);
  EXPECT_EQ(CNRCoreClassFactory::CreateQuery(nullptr, dbMSSQL), nullptr);
  // A missing connection description is no connection, not a crash.
  EXPECT_EQ(f.CreateDatabaseConnection(nullptr), nullptr);
}

// Stops the engines and then asks for a DB2 connection twice: directly from the factory, where the
// failure is a thrown exception, and through the service, where it must arrive as a return value
// of 0 with number and text.
TEST(ClassFactory, ConnectionsOnlyForStartedEngines) {
  std::unique_ptr<CNRDatabaseConnectionInfo> info(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
  // This also drops the loaded texts, so the messages expected below cannot come from the loaded
  // table, which would give empty strings.
  NRCoreDestroy();
  try {
    // The delete frees the connection should the call return one after all, before FAIL reports
    // it.
    delete g_ClassFactory.CreateDatabaseConnection(info.get());
    FAIL() << "a connection of an engine that is not started";
  } catch (CNRCoreException& error) {
    EXPECT_EQ(error.GetErrNumber(), nrceEngineNotStarted);
    EXPECT_EQ(error.GetErrString(), u"The DB2 engine is not started.");
  }

  // Through the structure service the failure reaches the asker as text and number.
  CNRCoreInfo service;
  // The question runs on a worker thread while this one waits, with no wait window; the watchdog
  // helper wraps it because a missed release would block the test.
  factorytest::RunWithWatchdog("a question to an engine that is not started",
                               [&] { EXPECT_EQ(service.CheckConnection(info.get(), 0, nullptr), 0); });
  // The number has to survive the passage between threads: an exception that the runner does not
  // recognise would show up as nrceUnexpected instead.
  EXPECT_EQ(service.GetLastErrorNumber(), nrceEngineNotStarted);
  EXPECT_EQ(service.GetLastErrorString(), u"The DB2 engine is not started.");
}

// Checks the function and view writers by class: each of the two SQL Server kinds gets its own,
// and Oracle gets no function writer.
TEST(ClassFactory, ViewAndFunctionWritersOfTheMSKinds) {
  std::unique_ptr<CNRFunction> function(CNRCoreClassFactory::CreateFunction(u"getdate", dbMSSQLAzure));
  auto* azureFunction = dynamic_cast<CNRMSSQLAzureFunction*>(function.get());
  ASSERT_NE(azureFunction, nullptr);
  EXPECT_EQ(azureFunction->m_strName, u"getdate");
  // The reset deletes the first function, so azureFunction must not be used from here on.
  function.reset(CNRCoreClassFactory::CreateFunction(u"f", dbMSSQL));
  EXPECT_NE(dynamic_cast<CNRMSSQLFunction*>(function.get()), nullptr);
  EXPECT_EQ(CNRCoreClassFactory::CreateFunction(u"f", dbOracle), nullptr);

  // Declared before the writer, so they are destroyed after it: the writer keeps the address of
  // its description, as the GetQueryInfo check shows, and not a copy.
  CNRMSSQLQueryInfo msView;
  CNRMSSQLAzureQueryInfo azureView;
  std::unique_ptr<CNRQuery> writer(CNRCoreClassFactory::CreateQuery(&msView, dbMSSQL));
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->GetQueryInfo(), &msView);
  writer.reset(CNRCoreClassFactory::CreateQuery(&azureView, dbMSSQLAzure));
  EXPECT_NE(dynamic_cast<CNRMSSQLAzureQuery*>(writer.get()), nullptr);
  // A writer takes only its own kind's view description.
  EXPECT_EQ(CNRCoreClassFactory::CreateQuery(&msView, dbMSSQLAzure), nullptr);
}
