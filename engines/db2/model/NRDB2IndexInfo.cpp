/*
 * Holds the copying, comparison, checking and column list of DB2 indexes and their columns. An
 * index stores column IDs, so the list and the check both look the columns up in the owning table.
 * The check skips columns it can't find and returns the first problem as a code, whereas building
 * the list throws, since a statement with a column left out would mean a different index.
 */
#include "engines/db2/model/NRDB2IndexInfo.h"

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/model/NRDB2Names.h"
#include "model/NRFieldInfo.h"
#include "model/NRTableInfo.h"

CNRDB2IndexFieldInfo::CNRDB2IndexFieldInfo(std::u16string fieldID, int order, int, std::int32_t)
    : CNRIndexFieldInfo(std::move(fieldID)), m_nOrder(order) {}

CNRDB2IndexFieldInfo::CNRDB2IndexFieldInfo(const CNRDB2IndexFieldInfo& other)
    : CNRIndexFieldInfo(other), m_nOrder(other.m_nOrder) {}

CNRDB2IndexFieldInfo& CNRDB2IndexFieldInfo::operator=(const CNRDB2IndexFieldInfo& other) {
  m_strFieldName = other.m_strFieldName;
  m_strFieldID = other.m_strFieldID;
  m_nOrder = other.m_nOrder;
  m_nNullable = other.m_nNullable;
  m_nSubPart = other.m_nSubPart;
  return *this;
}

bool CNRDB2IndexFieldInfo::operator==(CNRIndexFieldInfo& otherColumn) {
  // A column description of another class gives null here and so compares unequal instead of
  // failing.
  auto* other = dynamic_cast<CNRDB2IndexFieldInfo*>(&otherColumn);
  return other && m_nOrder == other->m_nOrder && m_nNullable == other->m_nNullable;
}

CNRDB2IndexInfo::CNRDB2IndexInfo(const CNRDB2IndexInfo& other)
    : CNRIndexInfo(other),
      m_nPrimaryKey(other.m_nPrimaryKey),
      m_nUnique(other.m_nUnique),
      m_nConstraint(other.m_nConstraint),
      m_nSystemRequired(other.m_nSystemRequired) {}

CNRDB2IndexInfo::~CNRDB2IndexInfo() = default;

std::u16string CNRDB2IndexInfo::GetName() { return nrdb2::ShapeStoredName(*this); }

bool CNRDB2IndexInfo::operator==(CNRObjectInfo& otherObject) {
  auto* other = dynamic_cast<CNRDB2IndexInfo*>(&otherObject);
  // The cast result is tested first, so the later terms may use it. The base comparison is called
  // by its qualified name; an unqualified == would dispatch back to this method and recurse
  // without end.
  return other && CNRIndexInfo::operator==(otherObject) && other->GetDBType() == dbDB2 &&
         m_nPrimaryKey == other->m_nPrimaryKey && m_nUnique == other->m_nUnique &&
         m_nConstraint == other->m_nConstraint;
}

std::u16string CNRDB2IndexInfo::BuildDB2FieldsEnum() {
  // Column IDs mean nothing without the table, so the index must be attached to one first.
  if (!m_pTable) throw CNRDB2Exception(u"No associated table.", 0);
  std::u16string list;
  for (CNRIndexFieldInfo* column : m_IndexFields) {
    if (!column) continue;
    CNRSourceFildInfo* field = m_pTable->GetFieldByID(column->GetFieldID());
    if (!field) throw CNRDB2Exception(u"Invalid field ID or no such field.", 0);
    if (!list.empty()) list += u",";
    // Only names are listed, in the order of the index's columns; ascending or descending is not
    // written.
    list += nrdb2::QuoteName(field->GetName());
  }
  // Reached for an index without columns and also for one whose entries are all null, as those
  // were skipped.
  if (list.empty()) throw CNRDB2Exception(u"No index fields.", 0);
  return list;
}

NRTypeErrors CNRDB2IndexInfo::GetCorrect() {
  const std::u16string name = GetName();
  if (name.size() > 64) return nrteNameTooLong;
  // An index without a table is checked for its name length alone.
  if (m_pTable) {
    for (CNRIndexFieldInfo* column : m_IndexFields) {
      auto* field = column ? dynamic_cast<CNRFieldInfo*>(m_pTable->GetFieldByID(column->GetFieldID())) : nullptr;
      if (!field) continue;  // a column the table lacks is no finding of this check
      // Keys and unique indexes are made as table constraints, which need NOT NULL columns;
      // a plain index takes nullable columns.
      if (field->GetNULLable() && (GetPrimaryKey() || GetUnique())) return nrteIndexFieldNullable;
      // Nullability is tested first, so a nullable, unselected column of a primary key reports
      // nrteIndexFieldNullable.
      if (!field->GetSelected()) return nrteIndexFieldNotSelected;
    }
    if (nrdb2::HasGarbage(m_pTable->GetDatabase(), name)) return nrteGarbageInName;
  }
  return nrteCorrect;
}
