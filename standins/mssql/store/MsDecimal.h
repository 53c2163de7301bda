#pragma once
// Exact decimals of the store. decimal, numeric, money and smallmoney columns keep their
// values as decimal text (SQLite's numeric storage keeps only 15 significant digits), are
// checked against their precision when written, compare by value through the collation
// "nr_decimal", and are read back in the server's form with the column's scale.

#include <optional>
#include <string>

#include "standins/mssql/api/MsServer.h"

struct sqlite3;

namespace nr::mssql {

// Whether the value fits precision `precision` with `scale` fraction digits.
bool FitsDecimal(std::string_view text, int precision, int scale);
// Orders two decimal texts by value; texts that are not numbers order after numbers, by bytes.
int CompareDecimal(std::string_view a, std::string_view b);

// Registers nr_dec_text(value, scale), nr_dec_check(value, precision, scale) and the
// collation nr_decimal on a connection.
void RegisterDecimalFunctions(sqlite3* db);

// Word the stored declaration of an exact column carries so that SQLite keeps its values as text.
constexpr std::u16string_view kExactTextMarker = u"nr_exact_char";

}  // namespace nr::mssql
