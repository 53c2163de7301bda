#pragma once
// The statements of a DB2 script as the command line processor reads one with ";" as its
// statement terminator (nr-db2-admin script): a statement ends with a ";" that ends a line,
// blanks and comments after it aside.
// A ";" inside a string constant, a delimited name or a comment ends nothing, and a piece
// that holds only blanks and comments is no statement.

#include <string>
#include <string_view>
#include <vector>

namespace db2 {

struct ScriptStatement {
  std::u16string text;  // without its ";", comments before it included
  int line = 0;         // 1-based line of its first character that is no blank or comment
};

std::vector<ScriptStatement> SplitScript(std::u16string_view script);

}  // namespace db2
