/*
 * Declares the DB2 flavour of the shared field-type mapping: it supplies the rows, type choice,
 * scale handling and a conversion rule, and its constructor takes no server version.
 */
#pragma once
// Field-type map of DB2 destinations.

#include <string>

#include "core/typemap/NRCoreFieldTypeMapping.h"

class CNRCoreFieldTypeMappingDB2 : public CNRCoreFieldTypeMapping {
 public:
  CNRCoreFieldTypeMappingDB2();
  ~CNRCoreFieldTypeMappingDB2() override = default;
  void CreateMap() override;
  CNRFieldInfo* CreateType(std::u16string objectID, std::u16string typeName) override;
  void UpdateScale(std::u16string text) override;

 private:
  void Clear() override {}

 protected:
  int HaveConvert(std::u16string from, std::u16string to) override;
};
