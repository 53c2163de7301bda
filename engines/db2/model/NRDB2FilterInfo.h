#pragma once
// The DB2 row filter: its conditions written as a DB2 search condition.

#include <string>

#include "engines/db2/NRDB2Module.h"
#include "model/NRFilterInfo.h"

class NRDB2_EXPORT CNRDB2FilterItemInfo : public CNRFilterItemInfo {
 public:
  CNRDB2FilterItemInfo() = default;
  CNRDB2FilterItemInfo(std::u16string fieldID, FilterConditions condition, const CNRVariant* value,
                       FilterJoins conditionAdd)
      : CNRFilterItemInfo(std::move(fieldID), condition, value, conditionAdd) {}
  CNRDB2FilterItemInfo(const CNRDB2FilterItemInfo& other) = default;

  // One condition: "COLUMN">10, "NAME" IS NULL. Throws for an unknown comparison, a number that
  // is not a plain number and values of other classes.
  std::u16string BuildQuery() const override;
  CNRFilterItemInfo* Clone() const override { return new CNRDB2FilterItemInfo(*this); }
};

class NRDB2_EXPORT CNRDB2FilterInfo : public CNRFilterInfo {
 public:
  CNRDB2FilterInfo() = default;
  CNRDB2FilterInfo(const CNRDB2FilterInfo& other) = default;

  DBTypes GetDBType() const override { return dbDB2; }
  // Every condition joined by AND / OR, without parentheses; empty without conditions.
  std::u16string BuildQuery() const override;
  CNRFilterInfo* Clone() const override { return new CNRDB2FilterInfo(*this); }
};
