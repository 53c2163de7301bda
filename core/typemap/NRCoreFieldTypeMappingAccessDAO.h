/*
 * Fills its rows on construction and leaves lookups, column changes and verdicts to the base
 * class, apart from the conversion rule and a scale update that does nothing.
 */
#pragma once
// Field-type map of Microsoft Access destinations written through DAO.

#include <string>

#include "core/typemap/NRCoreFieldTypeMapping.h"

class CNRCoreFieldTypeMappingAccessDAO : public CNRCoreFieldTypeMapping {
 public:
  CNRCoreFieldTypeMappingAccessDAO();
  ~CNRCoreFieldTypeMappingAccessDAO() override = default;
  void CreateMap() override;
  CNRFieldInfo* CreateType(std::u16string objectID, std::u16string typeName) override;
  void UpdateScale(std::u16string text) override;

 private:
  // The base destructor calls its own Clear by name, so this empty override does not keep the rows
  // alive.
  void Clear() override {}

 protected:
  int HaveConvert(std::u16string from, std::u16string to) override;
};
