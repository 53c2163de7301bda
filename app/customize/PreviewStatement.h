#pragma once
// The SELECT statement of the row filter editor's preview, built per source engine kind with
// the kind's quoting (a closing delimiter inside a name is doubled), and the cut of a trailing
// limit clause from the statement a filter keeps: the preview may read a few rows, the copy
// reads them all.

#include <string>
#include <string_view>

#include "model/NRModelTypes.h"

namespace preview_statement {

// `schema` is the source connection's schema (MS SQL Server, Azure SQL and DB2); `where` the
// conditions' text, empty when there are none. Azure SQL is written as MS SQL Server is; an empty
// schema is left out. Kinds 5 and 16 give the empty statement.
std::u16string BuildPreviewStatement(int kind, const std::u16string& schema, const std::u16string& table,
                                     const std::u16string& where);

std::u16string Bracketed(std::u16string_view name);     // [name], "]" doubled
std::u16string DoubleQuoted(std::u16string_view name);  // "name", '"' doubled

// The statement without its trailing limit clause ("limit" n, "limit" n, m or "limit" n "offset" m
// at the very end, outside quotes and brackets, the word in lower case as typed); the statement
// unchanged when it ends otherwise. A name such as speed_limit or a quoted 'limit' is no clause.
std::u16string CutTrailingLimit(std::u16string_view statement);

}  // namespace preview_statement
