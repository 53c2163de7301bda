#pragma once
// Values written by INSERT and UPDATE become the column's type as the server converts them:
// date and time texts in the forms the server reads (under SET DATEFORMAT) are stored as
// dates, and what the server refuses is refused. INSERT also gets the forms the server
// takes beyond SQLite's: INSERT without INTO, and without a column list into a table with
// an identity column (the values then skip it).

#include <optional>
#include <string>
#include <vector>

#include "standins/mssql/api/MsTokens.h"

struct sqlite3;

namespace nr::mssql {

class MsSession;

// Reads a date or time text as the server does for a column of type `type` ("datetime",
// "date", "time", "smalldatetime", "datetime2", "datetimeoffset") under the day, month and
// year order `dateFormat` ("mdy", "dmy", "ymd", "ydm", "myd", "dym"). Returns the stored
// form ("YYYY-MM-DD", "HH:MM:SS[.f]", "YYYY-MM-DD HH:MM:SS[.f]" [" +hh:mm"]); throws the
// server's conversion error when the text is no date or lies outside the type's range.
std::u16string StoredDateText(std::u16string_view text, std::u16string_view type, std::u16string_view dateFormat);

bool IsDateTimeTypeName(std::u16string_view type);

// Registers nr_date(value, type), which converts one value as above; `dateFormat` is read
// at each call.
void RegisterDateFunction(sqlite3* db, const std::u16string* dateFormat);

// INSERT and UPDATE with the server's forms and conversions written out for the store.
std::vector<MsToken> RewriteAssignments(MsSession& session, const std::vector<MsToken>& statement);

}  // namespace nr::mssql
