// Database and table conversion of the four pairs that have routines.

#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertIndexNames.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "model/NRDatabaseInfo.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace {

// A new description of class Database with one table per source table, each made by makeTable.
// Nothing else travels: the stored customization is applied to the result afterwards.
template <class Database, class MakeTable>
CNRDatabaseInfo* ConvertDatabase(CNRDatabaseInfo* source, MakeTable makeTable) {
  auto database = std::make_unique<Database>();
  for (CNRTableInfo* sourceTable : source->m_Tables) {
    std::unique_ptr<CNRTableInfo> table(makeTable(sourceTable));
    if (!table) continue;  // a table whose kind has no route to the target stays behind
    table->SetDatabase(database.get());
    database->m_Tables.Add(std::move(table));
  }
  return database.release();
}

CNRTableInfo* CloneTable(CNRTableInfo* table) { return static_cast<CNRTableInfo*>(table->Clone(0)); }

// Appends converted parts, owned by table; a part without a route to the target is left out.
template <class Part, class ConvertPart>
void ConvertParts(const CNROwnedList<Part>& sources, CNROwnedList<Part>& into, CNRTableInfo* table,
                  ConvertPart convert) {
  for (Part* source : sources) {
    std::unique_ptr<Part> part(convert(source));
    if (!part) continue;
    part->SetTable(table);
    into.Add(std::move(part));
  }
}

template <class Table>
CNRTableInfo* ConvertTable(CNRTableInfo* source, DBTypes target) {
  auto table = std::make_unique<Table>();
  table->SetID(source->GetID());
  table->SetName(source->GetName());
  table->SetSrcName(source->GetSrcName());
  ConvertParts(source->m_Fields, table->m_Fields, table.get(),
               [&](CNRFieldInfo* field) { return CNRCoreConvertField::Convert(field, target); });
  ConvertParts(source->m_Indexes, table->m_Indexes, table.get(),
               [&](CNRIndexInfo* index) { return CNRCoreConvertIndex::Convert(index, target); });
  ConvertParts(source->m_ForeignKeys, table->m_ForeignKeys, table.get(),
               [&](CNRForeignKeyInfo* key) { return CNRCoreConvertForeignKey::Convert(key, target); });
  return table.release();
}

}  // namespace

CNRDatabaseInfo* CNRCoreConvertDatabase::ConvertMSSQLToDB2(CNRDatabaseInfo* source, CNRDatabaseInfo*) {
  CNRDatabaseInfo* database = ConvertDatabase<CNRDB2DatabaseInfo>(
      source, [](CNRTableInfo* table) { return CNRCoreConvertTable::Convert(table, dbDB2); });
  nr_convert::MakeIndexNamesUnique(database, nr_convert::kDB2MaxIndexNameBytes);
  return database;
}

CNRDatabaseInfo* CNRCoreConvertDatabase::ConvertDB2ToMSSQL(CNRDatabaseInfo* source, CNRDatabaseInfo*) {
  return ConvertDatabase<CNRMSSQLDatabaseInfo>(
      source, [](CNRTableInfo* table) { return CNRCoreConvertTable::Convert(table, dbMSSQL); });
}

// Between MS SQL Server and Azure SQL the tables travel as full copies of their own kind; the
// Azure classes derive from the MS SQL Server ones, so either engine can handle them.
CNRDatabaseInfo* CNRCoreConvertDatabase::ConvertMSSQLToMSSQLAzure(CNRDatabaseInfo* source, CNRDatabaseInfo*) {
  return ConvertDatabase<CNRMSSQLAzureDatabaseInfo>(source, &CloneTable);
}

CNRDatabaseInfo* CNRCoreConvertDatabase::ConvertMSSQLAzureToMSSQL(CNRDatabaseInfo* source, CNRDatabaseInfo*) {
  return ConvertDatabase<CNRMSSQLDatabaseInfo>(source, &CloneTable);
}

CNRTableInfo* CNRCoreConvertTable::ConvertMSSQLToDB2(CNRTableInfo* table) {
  return ConvertTable<CNRDB2TableInfo>(table, dbDB2);
}

CNRTableInfo* CNRCoreConvertTable::ConvertDB2ToMSSQL(CNRTableInfo* table) {
  return ConvertTable<CNRMSSQLTableInfo>(table, dbMSSQL);
}

CNRTableInfo* CNRCoreConvertTable::ConvertMSSQLToMSSQLAzure(CNRTableInfo* table) {
  return ConvertTable<CNRMSSQLAzureTableInfo>(table, dbMSSQLAzure);
}

CNRTableInfo* CNRCoreConvertTable::ConvertMSSQLAzureToMSSQL(CNRTableInfo* table) {
  return ConvertTable<CNRMSSQLTableInfo>(table, dbMSSQL);
}
