#pragma once
// Conversion of a schema description from one database kind to another, in five levels
// (database, table, field, index, foreign key). Each level routes the pair (kind of the
// object, target kind) to the routine of that pair; a pair without a routine gives null.
// Every result is a new object owned by the caller; IDs are kept, so the links by ID inside
// a converted description stay valid.
//
// A null argument throws CNRCoreConvertException.

#include "model/NRModelTypes.h"

class CNRDatabaseInfo;
class CNRTableInfo;
class CNRFieldInfo;
class CNRIndexInfo;
class CNRForeignKeyInfo;

#define NRCORE_EXPORT __attribute__((visibility("default")))

class NRCORE_EXPORT CNRCoreConvertDatabase {
 public:
  CNRCoreConvertDatabase() {}
  ~CNRCoreConvertDatabase() {}

  // Converts source for the kind of destination. Both inputs lose their first table named
  // "history_store" (letter case ignored), whatever the outcome. The result takes the
  // destination's GarbageSymbols, GarbageReplace and SchemaName unless the kinds are equal,
  // in which case it is a full copy of the source.
  static CNRDatabaseInfo* Convert(CNRDatabaseInfo* source, CNRDatabaseInfo* destination);
  // Kept for callers that link against it; does nothing.
  static int ValidateForeingKeys(CNRDatabaseInfo* first, CNRDatabaseInfo* second);

 private:
  static void RemoveHistoryStore(CNRDatabaseInfo* database);
  // Drops index columns and foreign-key pairs that name no field.
  static void CheckDataBaseStructure(CNRDatabaseInfo* database);
  static CNRDatabaseInfo* ConvertMSSQLToDB2(CNRDatabaseInfo* source, CNRDatabaseInfo* destination);
  static CNRDatabaseInfo* ConvertDB2ToMSSQL(CNRDatabaseInfo* source, CNRDatabaseInfo* destination);
  static CNRDatabaseInfo* ConvertMSSQLToMSSQLAzure(CNRDatabaseInfo* source, CNRDatabaseInfo* destination);
  static CNRDatabaseInfo* ConvertMSSQLAzureToMSSQL(CNRDatabaseInfo* source, CNRDatabaseInfo* destination);
};

class NRCORE_EXPORT CNRCoreConvertTable {
 public:
  CNRCoreConvertTable() {}
  ~CNRCoreConvertTable() {}

  static CNRTableInfo* Convert(CNRTableInfo* table, DBTypes target);

 private:
  static CNRTableInfo* ConvertMSSQLToDB2(CNRTableInfo* table);
  static CNRTableInfo* ConvertDB2ToMSSQL(CNRTableInfo* table);
  static CNRTableInfo* ConvertMSSQLToMSSQLAzure(CNRTableInfo* table);
  static CNRTableInfo* ConvertMSSQLAzureToMSSQL(CNRTableInfo* table);
};

class NRCORE_EXPORT CNRCoreConvertField {
 public:
  CNRCoreConvertField() {}
  ~CNRCoreConvertField() {}

  static CNRFieldInfo* Convert(CNRFieldInfo* field, DBTypes target);

 private:
  static CNRFieldInfo* ConvertMSSQLToDB2(CNRFieldInfo* field);
  static CNRFieldInfo* ConvertDB2ToMSSQL(CNRFieldInfo* field);
  static CNRFieldInfo* ConvertMSSQLToMSSQLAzure(CNRFieldInfo* field);
  static CNRFieldInfo* ConvertMSSQLAzureToMSSQL(CNRFieldInfo* field);
};

class NRCORE_EXPORT CNRCoreConvertIndex {
 public:
  CNRCoreConvertIndex() {}
  ~CNRCoreConvertIndex() {}

  static CNRIndexInfo* Convert(CNRIndexInfo* index, DBTypes target);

 private:
  static CNRIndexInfo* ConvertMSSQLToDB2(CNRIndexInfo* index);
  static CNRIndexInfo* ConvertDB2ToMSSQL(CNRIndexInfo* index);
  static CNRIndexInfo* ConvertMSSQLToMSSQLAzure(CNRIndexInfo* index);
  static CNRIndexInfo* ConvertMSSQLAzureToMSSQL(CNRIndexInfo* index);
};

class NRCORE_EXPORT CNRCoreConvertForeignKey {
 public:
  CNRCoreConvertForeignKey() {}
  ~CNRCoreConvertForeignKey() {}

  static CNRForeignKeyInfo* Convert(CNRForeignKeyInfo* key, DBTypes target);

 private:
  static CNRForeignKeyInfo* ConvertMSSQLToDB2(CNRForeignKeyInfo* key);
  static CNRForeignKeyInfo* ConvertDB2ToMSSQL(CNRForeignKeyInfo* key);
  static CNRForeignKeyInfo* ConvertMSSQLToMSSQLAzure(CNRForeignKeyInfo* key);
  static CNRForeignKeyInfo* ConvertMSSQLAzureToMSSQL(CNRForeignKeyInfo* key);
};

// Views are never converted between kinds; the class exists for the library's callers.
class NRCORE_EXPORT CNRCoreConvertQuery {
 public:
  CNRCoreConvertQuery() {}
  ~CNRCoreConvertQuery() {}
};
