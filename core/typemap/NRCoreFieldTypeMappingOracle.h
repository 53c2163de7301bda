#pragma once
// Field-type map of Oracle destinations; its conversion rule compares type names exactly.

#include <string>

#include "core/typemap/NRCoreFieldTypeMapping.h"

class CNRCoreFieldTypeMappingOracle : public CNRCoreFieldTypeMapping {
 public:
  CNRCoreFieldTypeMappingOracle();
  ~CNRCoreFieldTypeMappingOracle() override = default;
  void CreateMap() override;
  CNRFieldInfo* CreateType(std::u16string objectID, std::u16string typeName) override;
  void UpdateScale(std::u16string text) override;

 private:
  void Clear() override {}

 protected:
  int HaveConvert(std::u16string from, std::u16string to) override;
};
