/*
 * Lets callers inspect and alter a table's structure without knowing its engine. Work starts at
 * CNRTable, which counts its parts, hands out a live column, index or foreign key by position, and
 * adds new ones from description objects. The live part then changes itself through its own
 * setters, and leads back to its table, table set and connection. The classes hold no data, so all
 * state lies in the engine's subclasses.
 */
#pragma once
// A live table and its live columns, indexes and foreign keys. Live objects belong to
// their table; descriptions they hand out stay theirs. Virtual order is shared with
// separately built engine libraries: never reorder.

#include <cstdint>
#include <string>

#include "engines/NREngineTypes.h"

class CNRDatabaseConnection;
class CNRTableSet;
// Declared ahead because CNRTable returns pointers to these classes, which are defined after it.
class CNRField;
class CNRIndex;
class CNRForeignKey;

class CNRTable {
 public:
  virtual ~CNRTable() {}
  // Turns a name into the position that GetField and the other calls by position take. Foreign
  // keys have no such lookup, so finding one by name means walking GetForeignKeyName up to
  // GetForeignKeyCount.
  virtual int GetFieldIndexByName(std::u16string name) = 0;
  virtual int GetIndexIndexByName(std::u16string name) = 0;
  virtual int GetFieldCount() = 0;
  virtual int GetIndexCount() = 0;
  virtual int GetForeignKeyCount() = 0;
  virtual CNRField* GetField(int position) = 0;
  virtual CNRIndex* GetIndex(int position) = 0;
  virtual CNRForeignKey* GetForeignKey(int position) = 0;
  virtual std::u16string GetFieldName(int position) = 0;
  virtual std::u16string GetIndexName(int position) = 0;
  virtual std::u16string GetForeignKeyName(int position) = 0;
  virtual std::u16string GetTableName() = 0;
  virtual int SetTableName(std::u16string name) = 0;
  virtual int AddFieldEx(CNRFieldInfo* field, int refresh) = 0;
  virtual int AddIndexEx(CNRIndexInfo* index, int refresh) = 0;
  virtual int AddForeignKeyEx(CNRForeignKeyInfo* key, int refresh) = 0;
  // The type of the first argument selects the overload. A subclass that overrides only one of the
  // pair hides the other from calls made through the subclass type.
  virtual int RemoveField(int position, int flag) = 0;
  virtual int RemoveField(std::u16string name, int refresh) = 0;
  virtual int RemoveIndex(int position, int flag) = 0;
  virtual int RemoveIndex(std::u16string name, int refresh) = 0;
  virtual int RemoveForeignKey(int position, int flag) = 0;
  virtual int RemoveForeignKey(std::u16string name, int refresh) = 0;
  virtual int RenameField(int position, std::u16string newName, int flag) = 0;
  virtual int RenameField(std::u16string oldName, std::u16string newName, int flag) = 0;
  virtual int ClearAll() = 0;
  virtual CNRTableInfo* GetTableInfo() = 0;
  virtual CNRDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CNRTableSet* GetTableSet() = 0;
  // The trigger calls have default bodies, so an engine that overrides none of them reports no
  // trigger and ignores requests to create or drop one. The name is a non-const reference: callers
  // need a string variable, not a literal, and an engine may change it.
  virtual int IsExistTrigger(std::u16string& name) { return 0; }
  virtual void CreateInsertTrigger(std::u16string& name, int modify) {}
  virtual void CreateUpdateTrigger(std::u16string& name, int modify) {}
  virtual void CreateDeleteTrigger(std::u16string& name, int modify) {}
  virtual void DropTrigger(std::u16string& name) {}
};

class CNRField {
 public:
  virtual ~CNRField() {}
  virtual std::u16string GetFieldName() = 0;
  virtual std::u16string GetSQLType() = 0;
  virtual std::int32_t GetSQLLength() = 0;
  virtual std::int32_t GetSQLScale() = 0;
  virtual CNRVariant* GetDefault() = 0;
  virtual int GetNullable() = 0;
  virtual int GetAutoIncrement() = 0;
  virtual int GetUnsigned() = 0;
  // Without an override the text reads as empty, and SetReservedText below returns 1 although it
  // stores nothing. Its result alone therefore does not show that the text was kept.
  virtual std::u16string GetReservedText() { return std::u16string(); }
  virtual CNRFieldInfo* GetFieldInfo() = 0;
  virtual int SetFieldName(std::u16string name, int flag) = 0;
  virtual int SetDefault(CNRVariant* value, int flag) = 0;
  // Type, length and scale travel in one call, so an engine can apply them as a single change.
  // SetSQLLength carries no type.
  virtual int SetSQLType(std::u16string type, std::int32_t length, std::int32_t scale, int flag) = 0;
  virtual int SetSQLLength(std::int32_t length, std::int32_t scale, int flag) = 0;
  virtual int SetNullable(int nullable, int flag) = 0;
  virtual int SetReservedText(std::u16string text, int flag) { return 1; }
  // Auto increment and unsigned have getters but no setters in this class; a changed value has to
  // come in through a description.
  virtual int SetFieldInfo(CNRFieldInfo* field, int flag) = 0;
  virtual CNRDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CNRTableSet* GetTableSet() = 0;
  virtual CNRTable* GetTable() = 0;
};

class CNRIndex {
 public:
  virtual ~CNRIndex() {}
  virtual std::u16string GetIndexName() = 0;
  virtual int GetPrimaryKey() = 0;
  virtual int GetUnique() = 0;
  virtual int GetFieldCount() = 0;
  // Index columns can only be read here. No call on this class adds or removes one.
  virtual CNRIndexFieldInfo* GetIndexFieldInfo(int position) = 0;
  virtual CNRIndexInfo* GetIndexInfo() = 0;
  virtual int SetIndexName(std::u16string name, int flag) = 0;
  virtual int SetPrimaryKey(int primaryKey, int flag) = 0;
  virtual int SetUnique(int unique, int flag) = 0;
  virtual CNRDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CNRTableSet* GetTableSet() = 0;
  virtual CNRTable* GetTable() = 0;
};

class CNRForeignKey {
 public:
  virtual ~CNRForeignKey() {}
  virtual std::u16string GetForeignKeyName() = 0;
  // The setters of this class return nothing, unlike those of CNRField and CNRIndex, so a caller
  // cannot learn of a failure from a result.
  virtual void SetForeignKeyName(std::u16string name, int flag) = 0;
  virtual ForeignActions GetActionUpdate() = 0;
  virtual ForeignActions GetActionDelete() = 0;
  virtual void SetActionUpdate(ForeignActions action, int flag) = 0;
  virtual void SetActionDelete(ForeignActions action, int flag) = 0;
  virtual int GetFieldCount() = 0;
  virtual CNRForeignKeyFieldInfo* GetForeignKeyFieldInfo(int position) = 0;
  virtual CNRForeignKeyInfo* GetForeignKeyInfo() = 0;
  virtual CNRDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CNRTableSet* GetTableSet() = 0;
  virtual CNRTable* GetTable() = 0;
};
