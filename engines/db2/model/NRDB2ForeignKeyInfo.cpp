/*
 * Writes a foreign key as a DB2 constraint clause and checks whether its description is usable.
 * The key holds only IDs of columns and of the referenced table, so both jobs go through the
 * owning table to its database to resolve them. They differ in strictness: building the clause
 * throws when something can't be resolved, while the check passes over it.
 */
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/model/NRDB2Names.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Format.h"

namespace {

// DB2 accepts only NO ACTION and RESTRICT on update, and has no SET DEFAULT on delete.
std::u16string UpdateActionText(ForeignActions action) {
  // An update action DB2 lacks is weakened without an error: faCascade gives NO ACTION.
  return action == faRestrict ? u"RESTRICT" : u"NO ACTION";
}

std::u16string DeleteActionText(ForeignActions action) {
  switch (action) {
    case faRestrict: return u"RESTRICT";
    case faCascade: return u"CASCADE";
    case faSetNull: return u"SET NULL";
    default: return u"NO ACTION";
  }
}

}  // namespace

CNRDB2ForeignKeyFieldInfo& CNRDB2ForeignKeyFieldInfo::operator=(const CNRDB2ForeignKeyFieldInfo& other) {
  m_strFieldID = other.m_strFieldID;
  m_strRefFieldID = other.m_strRefFieldID;
  m_strFieldName = other.m_strFieldName;
  m_strRefFieldName = other.m_strRefFieldName;
  return *this;
}

// Pairs are equal when both IDs match; the cached column names take no part.
bool CNRDB2ForeignKeyFieldInfo::operator==(CNRForeignKeyFieldInfo& other) {
  return GetFieldID() == other.GetFieldID() && GetRefFieldID() == other.GetRefFieldID();
}

CNRDB2ForeignKeyInfo::CNRDB2ForeignKeyInfo(const CNRDB2ForeignKeyInfo& other)
    : CNRForeignKeyInfo(other), m_nActionUpdate(other.m_nActionUpdate), m_nActionDelete(other.m_nActionDelete) {}

CNRDB2ForeignKeyInfo::~CNRDB2ForeignKeyInfo() = default;

// May write as well as read: the first call can store the shaped name back into the key.
std::u16string CNRDB2ForeignKeyInfo::GetName() { return nrdb2::ShapeStoredName(*this); }

std::u16string CNRDB2ForeignKeyInfo::DB2BuildQuery() {
  CNRDatabaseInfo* database = m_pTable ? m_pTable->GetDatabase() : nullptr;
  if (!database) throw CNRDB2Exception(u"", 0);
  // May be null. The loop tests it for each pair, and the test after the loop covers a key without
  // pairs.
  CNRTableInfo* referenced = database->GetTableByID(m_strRefTableID);
  std::u16string columns, refColumns;
  for (CNRForeignKeyFieldInfo* pair : m_ForeignKeyFields) {
    CNRSourceFildInfo* field = pair ? m_pTable->GetFieldByID(pair->GetFieldID()) : nullptr;
    CNRSourceFildInfo* refField = pair && referenced ? referenced->GetFieldByID(pair->GetRefFieldID()) : nullptr;
    if (!field || !refField) throw CNRDB2Exception(u"", 0);
    // Both lists grow in step, so testing one is enough, and the column at each position pairs
    // with the referenced column at the same position.
    if (!columns.empty()) columns += u",", refColumns += u",";
    columns += nrdb2::QuoteName(field->GetName());
    refColumns += nrdb2::QuoteName(refField->GetName());
  }
  if (!referenced) throw CNRDB2Exception(u"", 0);
  return nr::Format(u"CONSTRAINT %s FOREIGN KEY (%s) REFERENCES %s (%s) ON UPDATE %s ON DELETE %s",
                    nrdb2::QuoteName(GetName()), columns, nrdb2::QuoteName(referenced->GetName()), refColumns,
                    UpdateActionText(m_nActionUpdate), DeleteActionText(m_nActionDelete));
}

NRTypeErrors CNRDB2ForeignKeyInfo::GetCorrect() {
  const std::u16string name = GetName();
  // A name of 64 characters passes, one of 65 does not.
  if (name.size() > 64) return nrteNameTooLong;
  CNRDatabaseInfo* database = m_pTable ? m_pTable->GetDatabase() : nullptr;
  // Without a table or database no ID can be resolved, so only the name length has been checked.
  if (!database) return nrteCorrect;
  for (CNRForeignKeyFieldInfo* pair : m_ForeignKeyFields) {
    if (!pair) continue;
    CNRTableInfo* referenced = database->GetTableByID(m_strRefTableID);
    CNRSourceFildInfo* refField = referenced ? referenced->GetFieldByID(pair->GetRefFieldID()) : nullptr;
    CNRSourceFildInfo* field = m_pTable->GetFieldByID(pair->GetFieldID());
    // Either side left out of the selection is enough to report the key. A column that isn't found
    // is not reported here.
    if ((field && !field->GetSelected()) || (refField && !refField->GetSelected())) return nrteForeignKeyFieldNotSelected;
  }
  if (nrdb2::HasGarbage(database, name)) return nrteGarbageInName;
  if (IsCyclic(0)) return nrteForeignKeyCycle;
  return nrteCorrect;
}
