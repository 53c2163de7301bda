/*
 * Turns a session plan into a stored session without any user interface. The option reader fills
 * the plan first; the store function then creates both connections, reads the source structure,
 * converts it for the destination's kind, applies the copy options, adjusts the result and saves
 * it through the settings. Failures travel as texts, with an empty text meaning success, and each
 * step stops the work at its first failure. The connections and the converted structure stay with
 * local owners until the settings take them over just before the save.
 */
#include "app/tools/HLVDemoSession.h"

#include <charconv>
#include <memory>

#include "app/customize/HLVDatabaseOptions.h"
#include "app/settings/HLVSettings.h"
#include "core/convert/NRCoreConvert.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Text.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

namespace {

// What a user does on the customization page for such a session: without triggers there is
// no history store to synchronize from (the database pane clears CleanHistoryAfterUse), and a
// unique index over a nullable column is left out, since DB2 makes it as a UNIQUE constraint,
// which takes no nullable column.
void Customise(CNRDatabaseInfo& target) {
  // Depends on the trigger flag that ApplyCopyOptions sets, so it has to run after that function.
  if (!target.GetWithTriggers()) target.SetCleanHistoryAfterUse(0);
  for (CNRTableInfo* table : target.m_Tables) {
    if (!table) continue;
    for (CNRIndexInfo* index : table->m_Indexes) {
      // Primary keys and indexes that are not unique keep their selection.
      if (!index || index->GetPrimaryKey() || !index->GetUnique()) continue;
      for (CNRIndexFieldInfo* column : index->m_IndexFields) {
        auto* field = column ? dynamic_cast<CNRFieldInfo*>(table->GetFieldByID(column->GetFieldID())) : nullptr;
        // One nullable column is enough: a unique index over A (not null) and B (nullable) is
        // deselected as a whole. A column whose field cannot be found does not count against the
        // index.
        if (field && field->GetNULLable()) index->SetSelected(0);
      }
    }
  }
}

// A whole number written in plain digits, within [low, high].
std::optional<int> ReadCount(const std::string& text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  // Turns away empty text before front() is called on it, and also a leading sign or space.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // Requires the whole text to be used and the value to fit: "12x" stops before the end,
  // "2147483648" overflows int, and "17" fails against a high bound of 16. Leading zeros pass, so
  // "007" gives 7.
  if (error != std::errc() || at != end || value < low || value > high) return std::nullopt;
  return value;
}

// The copy options the plan asks for, set on the converted description.
std::u16string ApplyCopyOptions(CNRDatabaseInfo& source, CNRDatabaseInfo& target, const HLVDemoSessionPlan& plan) {
  if (plan.sync == HLVDemoSync::triggers) {
    // Checked before the target is touched, so a refusal leaves the converted description as it
    // was.
    if (!source.GetHaveTriggers() || !target.GetHaveTriggers())
      return u"--sync triggers needs a history store on both sides (MS SQL Server to MS SQL Server)";
    target.SetWithTriggers(1);
    target.SetCleanHistoryAfterUse(1);
  } else {
    target.SetWithTriggers(0);
  }
  if (plan.threads) target.SetThreadsCount(*plan.threads);
  if (plan.chunkSize) {
    // A size of 500 turns chunking on and gives each table 500 rows per chunk. Zero turns it off
    // and leaves the tables' own chunk sizes alone.
    target.SetChunkTable(*plan.chunkSize > 0 ? 1 : 0);
    if (*plan.chunkSize > 0) {
      for (CNRTableInfo* table : target.m_Tables)
        if (table) table->SetChunkSize(*plan.chunkSize);
    }
  }
  return {};
}

}  // namespace

// Walks the list as name and value pairs and stops at the first error, but options already read
// stay in the plan: "--threads 4 --sync" sets four threads and then reports the missing value. A
// repeated option takes its last value.
std::u16string HLVReadDemoSessionOptions(const std::vector<std::string>& options, HLVDemoSessionPlan& plan) {
  for (std::size_t i = 0; i < options.size(); i += 2) {
    const std::string& name = options[i];
    if (name != "--threads" && name != "--chunk-size" && name != "--sync")
      return u"unknown option \"" + nr::FromUtf8(name) + u"\"";
    // Keeps options[i + 1] within the list. The name is checked earlier, so a lone unknown option
    // is reported as unknown and not as lacking a value.
    if (i + 1 == options.size()) return nr::FromUtf8(name) + u" needs a value";
    const std::string& value = options[i + 1];
    const std::u16string shown = nr::FromUtf8(name) + u" " + nr::FromUtf8(value);
    if (name == "--threads") {
      plan.threads = ReadCount(value, 1, kHLVThreadBound);
      if (!plan.threads) return shown + u": the number of threads is a whole number from 1 to " + nr::FromUtf8(std::to_string(kHLVThreadBound));
    } else if (name == "--chunk-size") {
      // Only "off" yields 0, since a typed "0" is below the lower bound and is refused. An empty
      // optional still means that the option was not given.
      plan.chunkSize = value == "off" ? std::optional<int>(0) : ReadCount(value, 1, 2147483647);
      if (!plan.chunkSize) return shown + u": the rows per chunk are a whole number from 1, or off";
    } else if (value == "keys" || value == "triggers") {
      plan.sync = value == "keys" ? HLVDemoSync::keys : HLVDemoSync::triggers;
    } else {
      return shown + u": the synchronization is keys or triggers";
    }
  }
  return {};
}

std::u16string HLVStoreDemoSession(CHLVSettings& settings, const HLVDemoSessionPlan& plan) {
  settings.NewSession();
  // The destination host alone decides the kind; with it set, the plan's DB2 fields are not used.
  const bool toMSSQL = !plan.msDestinationHost.empty();
  const DBTypes destinationKind = toMSSQL ? dbMSSQL : dbDB2;
  std::unique_ptr<CNRDatabaseConnectionInfo> source(g_ClassFactory.CreateDatabaseConnectionInfo(dbMSSQL));
  std::unique_ptr<CNRDatabaseConnectionInfo> destination(g_ClassFactory.CreateDatabaseConnectionInfo(destinationKind));
  auto* ms = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(source.get());
  auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(destination.get());
  auto* msDestination = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(destination.get());
  // One destination cast is expected to fail, as the object is of one kind. Both failing, or the
  // source cast failing, means the factory did not supply the needed types.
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
  // The empty description carries the destination's kind and schema into the conversion.
  emptyTarget->SetSchemaName(schema);
  std::unique_ptr<CNRDatabaseInfo> target(CNRCoreConvertDatabase::Convert(read, emptyTarget.get()));
  if (!target) return u"the source structure could not be converted";

  // Needs both structures, because trigger mode asks each side whether it has a history store.
  const std::u16string refused = ApplyCopyOptions(*read, *target, plan);
  if (!refused.empty()) return refused;
  Customise(*target);

  // Ownership passes to the settings only after the last check that can refuse the plan; until
  // then an early return frees these objects through their unique_ptr.
  settings.m_pSourceConnectionInfo = source.release();
  settings.m_pDestinationConnectionInfo = destination.release();
  settings.m_pTargetStructure = target.release();
  if (settings.SaveSession(plan.sessionName, 0, nullptr) != 1) return u"the session was not stored";
  return {};
}
