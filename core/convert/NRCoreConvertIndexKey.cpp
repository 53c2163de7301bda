// Index and foreign-key conversion between the MS SQL Server family and DB2, and the
// foreign keys between MS SQL Server and Azure SQL.

#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertKeys.h"
#include "core/convert/NRCoreConvertMSSQLColumns.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRTableInfo.h"
#include "engines/mssql/model/NRMSSQLModel.h"

namespace {

// Copies the flags, and the columns whose field the source's table has, with the order that
// orderOf gives; an index without a table gives null.
template <class Index, class MakeColumn, class OrderOf>
CNRIndexInfo* ConvertIndexBetweenFamilies(CNRIndexInfo* source, MakeColumn makeColumn, OrderOf orderOf) {
  auto index = std::make_unique<Index>();
  index->SetID(source->GetID());
  index->SetName(source->GetName());
  index->SetSrcName(source->GetSrcName());
  index->SetPrimaryKey(source->GetPrimaryKey());
  index->SetUnique(source->GetUnique());

  CNRTableInfo* table = source->GetTable();
  if (!table) return nullptr;
  for (CNRIndexFieldInfo* column : source->m_IndexFields)
    if (table->GetFieldByID(column->GetFieldID()))
      index->m_IndexFields.Add(makeColumn(column->GetFieldID(), orderOf(column), 1, 0));
  return index.release();
}

}  // namespace

CNRIndexInfo* CNRCoreConvertIndex::ConvertMSSQLToDB2(CNRIndexInfo* index) {
  // DB2 gets every column ascending.
  return ConvertIndexBetweenFamilies<CNRDB2IndexInfo>(
      index,
      [](std::u16string id, int order, int nullable, std::int32_t subPart) {
        return std::make_unique<CNRDB2IndexFieldInfo>(std::move(id), order, nullable, subPart);
      },
      [](CNRIndexFieldInfo*) { return 1; });
}

CNRIndexInfo* CNRCoreConvertIndex::ConvertDB2ToMSSQL(CNRIndexInfo* index) {
  return ConvertIndexBetweenFamilies<CNRMSSQLIndexInfo>(
      index, &nr_convert::MakeMSSQLIndexColumn<CNRMSSQLIndexFieldInfo>, [](CNRIndexFieldInfo* column) {
        auto* db2Column = dynamic_cast<CNRDB2IndexFieldInfo*>(column);
        return db2Column ? db2Column->GetOrder() : 1;
      });
}

CNRForeignKeyInfo* CNRCoreConvertForeignKey::ConvertMSSQLToDB2(CNRForeignKeyInfo* key) {
  return nr_convert::ConvertForeignKey<CNRDB2ForeignKeyInfo, CNRDB2ForeignKeyFieldInfo>(key);
}

CNRForeignKeyInfo* CNRCoreConvertForeignKey::ConvertDB2ToMSSQL(CNRForeignKeyInfo* key) {
  return nr_convert::ConvertForeignKey<CNRMSSQLForeignKeyInfo, CNRMSSQLForeignKeyFieldInfo>(key);
}

CNRForeignKeyInfo* CNRCoreConvertForeignKey::ConvertMSSQLAzureToMSSQL(CNRForeignKeyInfo* key) {
  return nr_convert::ConvertForeignKey<CNRMSSQLForeignKeyInfo, CNRMSSQLForeignKeyFieldInfo>(key);
}
