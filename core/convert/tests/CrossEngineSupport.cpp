/*
 * Drives one database of either engine through the class factory, so that a test can create, fill
 * and read tables the same way on both. Texts become typed values through Parse on the way in and
 * come back through Show on the way out, which makes rows of different engines comparable. Each
 * write or read opens its table over a fresh table set held by the Side, on top of one connection
 * kept for the Side's whole life. The fixture has to start the core before a Side is built.
 */
#include "core/convert/tests/CrossEngineSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/factory/NRCoreModule.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace crossengine {

void CoreTest::SetUp() {
  std::random_device random;
  // Two random numbers in the name keep test processes running at once out of each other's
  // directories.
  root_ = std::filesystem::temp_directory_path() / ("nr-convert-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(root_);
  setenv("NR_DATA_ROOT", root_.c_str(), 1);
  // The variable is set before the core starts. A failure here is fatal, so the test body doesn't
  // run.
  ASSERT_EQ(NRCoreInit(u""), 1);
}

void CoreTest::TearDown() {
  NRCoreDestroy();
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, so leftovers don't fail the
  // test.
  std::filesystem::remove_all(root_, ignored);
}

std::string Show(const CNRVariant* value) {
  if (!value || value->IsNULL()) return "<null>";
  if (value->GetType() == dtBinary) {
    static const char* hex = "0123456789ABCDEF";
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->GetRawData(length);
    // Widening to size_t before doubling keeps a large length from wrapping at 32 bits. The fill
    // character also supplies the x of the prefix: bytes A7 00 give 2 + 4 characters, "0xA700".
    std::string out(2 + 2 * std::size_t{length}, 'x');  // values of megabytes: no appending byte by byte
    out[0] = '0';
    for (std::uint32_t i = 0; i < length; ++i) {
      out[2 + 2 * i] = hex[bytes[i] >> 4];
      out[3 + 2 * i] = hex[bytes[i] & 15];
    }
    return out;
  }
  const char16_t* text = value->GetWideString();
  return text ? nr::ToUtf8(text) : "<null>";
}

CNRVariant Parse(const std::string& text, DataTypes type) {
  if (text == "<null>") {
    CNRVariant null;
    // A null keeps its column's type.
    null.SetType(type);
    return null;
  }
  if (type == dtBinary && text.rfind("0x", 0) == 0) {
    std::vector<std::uint8_t> bytes{0};  // never a null pointer: an empty value is a value
    bytes.clear();
    // Two digits make one byte, and a last unpaired digit is dropped: "0xABC" gives the single
    // byte AB.
    for (std::size_t i = 2; i + 1 < text.size(); i += 2)
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    static const std::uint8_t kNone = 0;
    return CNRVariant(bytes.empty() ? &kNone : bytes.data(), static_cast<std::uint32_t>(bytes.size()), dtBinary);
  }
  // A binary column given text without the 0x prefix gets a text value.
  return CNRVariant(nr::FromUtf8(text), type == dtBinary ? dtText : type);
}

Side::Side(DBTypes kind, const std::filesystem::path& root, const std::u16string& database) : kind_(kind) {
  params_.reset(g_ClassFactory.CreateDatabaseConnectionInfo(kind));
  if (kind == dbDB2) {
    db2::CreateDatabase(root, database);
    auto* db2 = static_cast<CNRDB2DatabaseConnectionInfo*>(params_.get());
    db2->SetHostName(u"localhost");
    db2->SetDatabaseName(database);
    db2->SetUserName(u"db2admin");
    db2->SetUserPass(u"secret");
    db2->SetSchema(u"APP");
  } else {
    auto* ms = static_cast<CNRMSSQLDatabaseConnectionInfo*>(params_.get());
    ms->SetHostName(u"srv");
    ms->SetSchema(u"dbo");
    // The database doesn't exist yet, so this first connection names none. It creates the
    // database, and only then does the name go into the parameters for the lasting connection
    // below.
    std::unique_ptr<CNRDatabaseConnection> server(g_ClassFactory.CreateDatabaseConnection(params_.get()));
    server->NewDB(database);
    ms->SetDatabaseName(database);
  }
  connection_.reset(g_ClassFactory.CreateDatabaseConnection(params_.get()));
}

Side::~Side() {
  // The table set was built on the connection, so it goes first.
  tables_.reset();
  connection_.reset();
}

CNRDatabaseInfo* Side::Database() { return connection_->GetDatabaseInfo(0, 0); }

CNRTableInfo* Side::Describe(const std::u16string& table) {
  CNRDatabaseInfo* database = Database();
  CNRTableInfo* found = database ? database->GetTableByName(table) : nullptr;
  // A missing table is recorded as a failure but doesn't stop the test; the caller gets null.
  EXPECT_NE(found, nullptr) << nr::ToUtf8(table);
  return found;
}

void Side::Create(CNRTableInfo* table) {
  tables_.reset(g_ClassFactory.CreateTableSet(connection_.get(), kind_));
  tables_->AddTableEx(table, 1);
}

std::unique_ptr<CNRTable> Side::Open(const std::u16string& table) {
  // Replacing the set ends the previous one, so a table from an earlier Open must be finished with
  // before the next Open or Create.
  tables_.reset(g_ClassFactory.CreateTableSet(connection_.get(), kind_));
  std::unique_ptr<CNRTable> open(g_ClassFactory.CreateTable(table, tables_.get(), kind_));
  if (!open) ADD_FAILURE() << "no table " << nr::ToUtf8(table);
  return open;
}

void Side::Write(const std::u16string& table, const Rows& rows, bool bulk) {
  CNRTableInfo* info = Describe(table);
  Values values;
  for (const Row& row : rows) {
    values.emplace_back();
    // Texts are matched to fields by position, so a row must list its values in column order.
    for (std::size_t k = 0; k < row.size(); ++k)
      values.back().push_back(Parse(row[k], static_cast<CNRFieldInfo*>(info->m_Fields[static_cast<int>(k)])->GetDataType()));
  }
  WriteValues(table, std::move(values), bulk);
}

void Side::WriteValues(const std::u16string& table, Values values, bool bulk) {
  auto open = Open(table);
  std::unique_ptr<CNRRecordset> rows(g_ClassFactory.CreateRecordset(open.get(), kind_, nullptr, 100, 0, 0, u""));
  ASSERT_NE(rows, nullptr);
  if (!bulk) {
    for (auto& row : values) {
      rows->AddNew();
      for (std::size_t k = 0; k < row.size(); ++k) rows->SetFieldValue(static_cast<int>(k), &row[k]);
      rows->Update(1);
    }
    return;
  }
  // One buffer per row, all as wide as the first row, so rows must have equal lengths. Sizing
  // everything up front keeps the pointers taken below valid, and the buffers must live until
  // Update.
  Values buffers(values.size(), std::vector<CNRVariant>(values.empty() ? 0 : values[0].size()));
  CNRRecordset::BulkRows bulkRows;
  for (std::size_t r = 0; r < values.size(); ++r) {
    rows->AddBulk(buffers[r].data());
    for (std::size_t k = 0; k < values[r].size(); ++k) {
      rows->SetFieldValue(static_cast<int>(k), &values[r][k]);
      buffers[r][k] = values[r][k];
    }
    bulkRows.push_back(buffers[r].data());
  }
  // A single Update sends the whole batch: three rows mean three buffer pointers and one call,
  // where the branch above makes three.
  rows->SetBulkRows(bulkRows);
  rows->Update(1);
}

Values Side::ReadValues(const std::u16string& table) {
  auto open = Open(table);
  std::unique_ptr<CNRRecordset> rows(g_ClassFactory.CreateRecordset(open.get(), kind_, nullptr, 100, 0, 0, u""));
  Values values;
  if (!rows) {
    ADD_FAILURE() << "no rows of " << nr::ToUtf8(table);
    return values;
  }
  rows->GetNextRecordset(open.get(), nullptr, 0);
  for (rows->MoveFirst(); !rows->GetEOF(); rows->MoveNext()) {
    values.emplace_back();
    for (int k = 0; k < rows->GetFieldCount(); ++k) {
      CNRVariant* value = rows->GetFieldValue(k);
      // Values are copied out because the recordset ends with this method; a missing one becomes a
      // default variant, keeping later columns in position.
      values.back().push_back(value ? *value : CNRVariant());
    }
  }
  return values;
}

Rows Side::Read(const std::u16string& table) {
  Rows out;
  for (const auto& row : ReadValues(table)) {
    out.emplace_back();
    for (const CNRVariant& value : row) out.back().push_back(Show(&value));
  }
  return out;
}

}  // namespace crossengine
