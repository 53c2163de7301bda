/*
 * Describes a DB2 foreign key as pairs of column IDs plus one action for updates and one for
 * deletes. Callers fill in the pairs, the referenced table ID and the actions, may ask for the
 * correctness code, and then have the constraint clause built. The key must be attached to a table
 * that belongs to a database before the clause can be built.
 */
#pragma once
// A DB2 foreign key with its referential actions, and its column pairs.

#include <string>

#include "engines/db2/NRDB2Module.h"
#include "model/NRForeignKeyInfo.h"

class NRDB2_EXPORT CNRDB2ForeignKeyFieldInfo : public CNRForeignKeyFieldInfo {
 public:
  CNRDB2ForeignKeyFieldInfo() = default;
  CNRDB2ForeignKeyFieldInfo(std::u16string fieldID, std::u16string refFieldID)
      : CNRForeignKeyFieldInfo(std::move(fieldID), std::move(refFieldID)) {}
  CNRDB2ForeignKeyFieldInfo(const CNRDB2ForeignKeyFieldInfo& other) = default;
  CNRDB2ForeignKeyFieldInfo& operator=(const CNRDB2ForeignKeyFieldInfo& other);

  // Returns a new object of the DB2 type, so copying through a base pointer keeps the engine's
  // behaviour.
  CNRForeignKeyFieldInfo* Clone() override { return new CNRDB2ForeignKeyFieldInfo(*this); }
  DBTypes GetDBType() override { return dbDB2; }
  bool operator==(CNRForeignKeyFieldInfo& other) override;
  bool operator!=(CNRForeignKeyFieldInfo& other) override { return !(*this == other); }

  // The names set here don't reach the constraint clause, which looks names up by ID.
  void SetFieldName(std::u16string name) { m_strFieldName = std::move(name); }
  void SetRefFieldName(std::u16string name) { m_strRefFieldName = std::move(name); }
};

class NRDB2_EXPORT CNRDB2ForeignKeyInfo : public CNRForeignKeyInfo {
 public:
  CNRDB2ForeignKeyInfo() = default;
  CNRDB2ForeignKeyInfo(const CNRDB2ForeignKeyInfo& other);
  ~CNRDB2ForeignKeyInfo() override;

  std::u16string GetName() override;
  DBTypes GetDBType() override { return dbDB2; }
  NRTypeErrors GetCorrect() override;
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRDB2ForeignKeyInfo(*this); }
  // Two foreign-key descriptions never compare equal.
  bool operator==(CNRObjectInfo&) override { return false; }
  // True for every argument, even the key itself, because == is constantly false.
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  ForeignActions GetActionUpdate() override { return m_nActionUpdate; }
  ForeignActions GetActionDelete() override { return m_nActionDelete; }
  void SetActionUpdate(ForeignActions action) override { m_nActionUpdate = action; }
  void SetActionDelete(ForeignActions action) override { m_nActionDelete = action; }

  // The constraint clause for ALTER TABLE ADD. Throws CNRDB2Exception.
  std::u16string DB2BuildQuery();
  void DB2ParseQuery(std::u16string) {}

  std::u16string GetRefTableName() const { return m_strRefTableName; }

 private:
  // A key whose actions are never set is written with NO ACTION for both.
  ForeignActions m_nActionUpdate = faNoAction;
  ForeignActions m_nActionDelete = faNoAction;
};
