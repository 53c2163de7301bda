#pragma once
// Rules that the field conversions between MS SQL Server and DB2 share.

#include <cstdint>
#include <string>

class CNRFieldInfo;

namespace nr_convert {

// True when the field is a column of the first primary-key index of its table and that
// index is selected: such a column must be NOT NULL on the other side.
bool IsInSelectedPrimaryKey(CNRFieldInfo* field);

// Gives a converted field what it keeps of its source (identity, names, source type,
// auto-increment, default) and the type decided for the other side; a column of a
// selected primary key becomes NOT NULL.
void FillConvertedField(CNRFieldInfo* result, CNRFieldInfo* source, const std::u16string& type, std::int32_t length,
                        std::int32_t scale);

}  // namespace nr_convert
