#pragma once
// Field-type map of MS SQL Server and Azure SQL destinations, and every kind without a map of its own.

#include <string>

#include "core/typemap/NRCoreFieldTypeMapping.h"

class CNRCoreFieldTypeMappingMSSQL : public CNRCoreFieldTypeMapping {
 public:
  explicit CNRCoreFieldTypeMappingMSSQL(std::u16string version = std::u16string());
  ~CNRCoreFieldTypeMappingMSSQL() override = default;
  void CreateMap() override;
  CNRFieldInfo* CreateType(std::u16string objectID, std::u16string typeName) override;
  void UpdateScale(std::u16string text) override;

 private:
  void Clear() override {}

 protected:
  int HaveConvert(std::u16string from, std::u16string to) override;
};
