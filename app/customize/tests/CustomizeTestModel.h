#pragma once
// Small DB2 target structures for the customization rules' tests, made through the core's
// class factory as the program makes them.

#include <memory>
#include <string>
#include <vector>

#include "model/NRDatabaseInfo.h"

namespace customize_test {

struct TableShape {
  std::u16string name;
  std::vector<std::u16string> fields;
  std::u16string primaryKeyField;  // empty: no primary key
  std::u16string foreignKeyTo;     // empty: no foreign key; else the referenced table (first field to first field)
};

std::unique_ptr<CNRDatabaseInfo> MakeDatabase(const std::vector<TableShape>& tables, DBTypes kind = dbDB2);

CNRTableInfo* Table(CNRDatabaseInfo& database, const std::u16string& name);
CNRFieldInfo* Field(CNRDatabaseInfo& database, const std::u16string& table, const std::u16string& field);

}  // namespace customize_test

class CHLVStepConfigTreeElement;

namespace customize_test {
// The element tree the customization page builds for the database, without tree items;
// refreshed once. Returns the database element.
CHLVStepConfigTreeElement* BuildElements(CHLVStepConfigTreeElement& root, CNRDatabaseInfo& database, int sourceKind = 0);
// The element of the object under root.
CHLVStepConfigTreeElement* ElementOf(CHLVStepConfigTreeElement& root, CNRObjectInfo* object);
}  // namespace customize_test
