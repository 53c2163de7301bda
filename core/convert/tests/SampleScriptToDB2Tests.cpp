// A whole sample database, loaded from its install script into the MS SQL Server or Azure SQL
// stand-in, read through the structure service, converted to DB2 and made in the embedded DB2
// server through the DB2 engine: every table, key, index and foreign key arrives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "core/convert/NRCoreConvert.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/tests/FakeWaitWindow.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/store/MsBatch.h"
#include "standins/mssql/store/MsSession.h"

namespace fs = std::filesystem;

namespace {

// ReadScript and Load fill the source server, the fixture gives each run a data directory of its
// own, and one test body serves both server kinds through its DBTypes parameter. Checks follow
// each stage: table counts after reading, correctness and names after the conversion, and the
// structure read back from DB2 at the end. The order matters, because the data directory is set
// before a script runs, and tables are made before the foreign keys between them.
std::u16string ReadScript(const char* name) {
  // Opened as binary so that the bytes reach FromUtf8 unchanged. A file that cannot be opened
  // gives an empty text, which the later count of seven tables would catch.
  std::ifstream in(std::string(NR_SOURCE_DIR) + "/standins/mssql/tests/data/" + name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return nr::FromUtf8(buffer.str());
}

// Runs an install script batch by batch, as nr-mssql-admin script does.
void Load(std::u16string_view database, const char* script) {
  // The test later connects to a host of the same name, harbor, to read what is loaded here.
  nr::mssql::MsSession session(u"harbor", u"");
  // An empty name leaves it to the script to create and choose its database. The Azure script gets
  // one made for it, as Azure SQL does not switch databases with USE.
  if (!database.empty()) {
    session.CreateDatabase(database);
    session.UseDatabase(database);
  }
  for (const auto& batch : nr::mssql::SplitBatches(ReadScript(script))) {
    try {
      session.Run(batch.text);
    } catch (const nr::mssql::MsStoreError& e) {
      // ADD_FAILURE records the failed batch and lets the loop go on, so one run reports each
      // batch that fails.
      ADD_FAILURE() << "batch at line " << batch.firstLine << ": " << e.what();
    }
  }
}

// The flag picks indexes or foreign keys. Upper-cased names in a set make the comparison
// independent of letter case and of the order in which DB2 lists them.
std::set<std::u16string> Names(CNRTableInfo* table, bool indexes) {
  std::set<std::u16string> names;
  if (indexes)
    for (CNRIndexInfo* index : table->m_Indexes) names.insert(nr::ToUpper(index->GetName()));
  else
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) names.insert(nr::ToUpper(key->GetName()));
  return names;
}

class SampleScriptToDB2 : public ::testing::TestWithParam<DBTypes> {
 protected:
  void SetUp() override {
    std::random_device random;
    // Two random numbers in the name keep runs apart that share the temporary directory, so each
    // starts without data from another.
    root_ = fs::temp_directory_path() / ("nrconvert-script-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    // Set ahead of NRCoreInit, so that the library starts with the directory already in place.
    setenv("NR_DATA_ROOT", root_.c_str(), 1);
    // A failed ASSERT in SetUp makes GoogleTest skip the test body; TearDown still runs.
    ASSERT_EQ(NRCoreInit(u""), 1);
  }
  void TearDown() override {
    // The library is shut down before its files are removed. The error_code form of remove_all
    // reports trouble there instead of throwing, so leftovers do not fail the test.
    NRCoreDestroy();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path root_;
};

TEST_P(SampleScriptToDB2, EveryTableKeyAndIndexIsMadeInDB2) {
  const bool azure = GetParam() == dbMSSQLAzure;
  if (azure) Load(u"HarborSupply", "harbor_supply_azure.sql");
  else Load(u"", "harbor_supply.sql");

  // The factory returns a base pointer and the cast is not checked at run time, so it relies on
  // both kinds giving this class or one derived from it.
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> params(
      static_cast<CNRMSSQLDatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(GetParam())));
  params->SetHostName(u"harbor");
  params->SetDatabaseName(u"HarborSupply");
  params->SetSchema(u"dbo");
  CNRCoreInfo service;
  factorytest::FakeWaitWindow window;
  CNRDatabaseInfo* read = service.GetDatabaseStructure(params.get(), 0, 0, &window, 0);
  ASSERT_NE(read, nullptr) << nr::ToUtf8(service.GetLastErrorString());
  // The structure in read is not freed here. The test works on a clone that it owns.
  std::unique_ptr<CNRDatabaseInfo> source(static_cast<CNRDatabaseInfo*>(read->Clone(0)));
  // The conversion matches index columns to fields by ID, so this has to come before Convert.
  source->RetrieveIDs();
  ASSERT_EQ(source->m_Tables.GetSize(), 7);

  CNRDB2DatabaseInfo destination;
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(source.get(), &destination));
  ASSERT_NE(converted, nullptr);
  ASSERT_EQ(converted->m_Tables.GetSize(), 7);

  // Every index and key is fit for DB2: plain indexes over nullable columns included.
  int indexes = 0, keys = 0;
  // Both sets live outside the loops: used has to span the tables for a repeat between two of them
  // to show.
  std::set<std::u16string> used, renamed;
  for (CNRTableInfo* table : converted->m_Tables) {
    for (CNRIndexInfo* index : table->m_Indexes) {
      EXPECT_EQ(index->GetCorrect(), nrteCorrect) << nr::ToUtf8(table->GetName() + u"." + index->GetName());
      ++indexes;
      // DB2 keeps index names in one space per schema, where the source keeps them per table:
      // the conversion gives a repeated name its table's name in front.
      EXPECT_TRUE(used.insert(nr::ToUpper(index->GetName())).second) << nr::ToUtf8(index->GetName());
      // Looked up by source name within its own table, because the converted name may have changed
      // and the source allows the same name in several tables.
      CNRIndexInfo* original = source->GetTableByName(table->GetName())->GetIndexByName(index->GetSrcName());
      ASSERT_NE(original, nullptr) << nr::ToUtf8(index->GetSrcName());
      if (index->GetName() != original->GetName()) {
        EXPECT_EQ(index->GetName(), table->GetName() + u"_" + original->GetName());
        renamed.insert(index->GetName());
      }
    }
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) {
      EXPECT_EQ(key->GetCorrect(), nrteCorrect) << nr::ToUtf8(table->GetName() + u"." + key->GetName());
      ++keys;
    }
  }
  EXPECT_EQ(indexes, 21);  // keys included
  // The first table with a name keeps it and a later one gets the prefix, so CompanyName in
  // Customers becomes Customers_CompanyName. Comparing whole sets also shows that no other index
  // was renamed.
  EXPECT_EQ(renamed, (std::set<std::u16string>{u"Customers_CompanyName", u"Customers_PostalCode"}));
  EXPECT_EQ(keys, 5);

  // Made in the same directory that NR_DATA_ROOT names, so that the connection below can find
  // HARBOR.
  db2::CreateDatabase(root_, u"HARBOR");
  CNRDB2DatabaseConnectionInfo info(u"DB2COPY1");
  info.SetHostName(u"localhost");
  info.SetDatabaseName(u"HARBOR");
  info.SetUserName(u"db2admin");
  info.SetUserPass(u"secret");
  info.SetSchema(u"harbor");
  CNRDB2DatabaseConnection connection;
  connection.Create(info);
  CNRDB2TableSet tables;
  tables.Create(connection);
  try {
    // Tables with their keys and indexes first, then the foreign keys between them.
    for (CNRTableInfo* table : converted->m_Tables) {
      // A foreign key may refer to a table further on in the list, which does not exist yet, so
      // AddTableEx is told to leave the keys out.
      table->SetCopyForeignKeys(0);
      ASSERT_EQ(tables.AddTableEx(table, 1), 1) << nr::ToUtf8(table->GetName());
    }
    // The set is created again after the tables were added and before they are opened from it by
    // name.
    tables.Create(connection);
    for (CNRTableInfo* table : converted->m_Tables) {
      CNRDB2Table live;
      ASSERT_NE(live.Create(tables, table->GetName()), nullptr);
      for (CNRForeignKeyInfo* key : table->m_ForeignKeys) EXPECT_EQ(live.AddForeignKeyEx(key, 1), 1);
    }
  } catch (CNRException& e) {
    // FAIL shows the engine's own error text and leaves the test, so a half-made database is not
    // compared.
    FAIL() << nr::ToUtf8(e.GetErrString());
  }

  CNRDatabaseInfo* made = connection.GetDatabaseInfo(0, 0);  // the connection's own
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_Tables.GetSize(), 7);
  for (CNRTableInfo* table : converted->m_Tables) {
    // Adds the table's name to any failure in this round of the loop, where the checks themselves
    // would not say which table they are about.
    SCOPED_TRACE(nr::ToUtf8(table->GetName()));
    CNRTableInfo* db2 = made->GetTableByName(table->GetName());
    ASSERT_NE(db2, nullptr);
    EXPECT_EQ(db2->m_Fields.GetSize(), table->m_Fields.GetSize());
    EXPECT_EQ(Names(db2, true), Names(table, true));
    EXPECT_EQ(Names(db2, false), Names(table, false));
    // Equal index names would not show whether an index is still the primary key, so that is asked
    // separately.
    ASSERT_NE(db2->GetPrimaryKeyIndex(), nullptr);
  }
  // The structure in made belongs to the connection, so closing waits until after its last use.
  connection.Close();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SampleScriptToDB2, ::testing::Values(dbMSSQL, dbMSSQLAzure),
                         [](const ::testing::TestParamInfo<DBTypes>& kind) {
                           // GoogleTest does not accept spaces in these names, so the server names
                           // are written as one word.
                           return kind.param == dbMSSQL ? std::string("MSSQLServer") : std::string("AzureSQL");
                         });

}  // namespace
