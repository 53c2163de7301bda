#pragma once
// Field-type map of MySQL destinations; the longest VARCHAR depends on the server version.

#include <string>

#include "core/typemap/NRCoreFieldTypeMapping.h"

class CNRCoreFieldTypeMappingMySQL : public CNRCoreFieldTypeMapping {
 public:
  explicit CNRCoreFieldTypeMappingMySQL(std::u16string version = std::u16string());
  ~CNRCoreFieldTypeMappingMySQL() override = default;
  void CreateMap() override;
  CNRFieldInfo* CreateType(std::u16string objectID, std::u16string typeName) override;
  void UpdateScale(std::u16string text) override;

 private:
  void Clear() override {}

 protected:
  int HaveConvert(std::u16string from, std::u16string to) override;
};
