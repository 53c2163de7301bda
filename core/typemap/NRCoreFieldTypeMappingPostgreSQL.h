#pragma once
// Field-type map of PostgreSQL destinations; the map does not depend on the version.

#include <string>

#include "core/typemap/NRCoreFieldTypeMapping.h"

class CNRCoreFieldTypeMappingPostgreSQL : public CNRCoreFieldTypeMapping {
 public:
  explicit CNRCoreFieldTypeMappingPostgreSQL(std::u16string version = std::u16string());
  ~CNRCoreFieldTypeMappingPostgreSQL() override = default;
  void CreateMap() override;
  CNRFieldInfo* CreateType(std::u16string objectID, std::u16string typeName) override;
  void UpdateScale(std::u16string text) override;

 private:
  void Clear() override {}

 protected:
  int HaveConvert(std::u16string from, std::u16string to) override;
};
