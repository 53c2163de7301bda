#pragma once
// Splits T-SQL text into statements as the server reads a batch: statements end at ';', at
// lines holding only GO, and where the next statement's first word begins, since clients
// send batches of statements separated only by line breaks. The control words IF, ELSE,
// BEGIN and END come out as units of their own (an IF unit holds its condition), so that
// the session can run the statements they govern.

#include <string>
#include <vector>

#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

using MsUnit = std::vector<MsToken>;

std::vector<MsUnit> SplitStatements(std::u16string_view script);

// Splits a script into its batches at lines holding only GO; each batch keeps the line
// number (1-based) its text starts on.
struct MsBatchText {
  std::u16string text;
  int firstLine = 1;
};
std::vector<MsBatchText> SplitBatches(std::u16string_view script);

enum class MsUnitKind { Statement, If, Else, Begin, End };
MsUnitKind UnitKindOf(const MsUnit& unit);

}  // namespace nr::mssql
