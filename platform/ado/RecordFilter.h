#pragma once
// ADO's Filter criteria on a client-side recordset: "Field op Value" clauses joined by
// AND and OR, with parentheses; values in 'quotes', #dates#, numbers or NULL;
// operators = <> < > <= >= LIKE (wildcards * and %). Text compares ignore case.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ado/Variant.h"

namespace ado {

class RecordFilter {
 public:
  using FieldLookup = std::function<Variant(const std::u16string& name)>;

  // Fails with ado::Error (invalid argument) for criteria it cannot read.
  static RecordFilter Parse(std::u16string_view criteria);
  bool Matches(const FieldLookup& field) const;

  struct Node;

 private:
  std::shared_ptr<const Node> root_;
};

}  // namespace ado
