#pragma once
// Rules that the field conversions between MS SQL Server and DB2 share.

class CNRFieldInfo;

namespace nr_convert {

// True when the field is a column of the first primary-key index of its table and that
// index is selected: such a column must be NOT NULL on the other side.
bool IsInSelectedPrimaryKey(CNRFieldInfo* field);

}  // namespace nr_convert
