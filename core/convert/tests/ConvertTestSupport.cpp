/*
 * Fills fields from a short spec and hands them to tables. The "id-" prefix set here must match
 * the one that the index and key builders put before field names.
 */
#include "core/convert/tests/ConvertTestSupport.h"

#include "platform/text/Text.h"

namespace convert_test {

void Fill(CNRFieldInfo& field, const FieldSpec& shape) {
  field.SetID(u"id-" + shape.name);
  field.SetName(shape.name);
  field.SetSrcName(shape.name);
  field.SetSrcTypeString(shape.type);
  field.SetSQLType(shape.type);
  field.SetSQLLength(shape.length);
  field.SetSQLScale(shape.scale);
  field.SetNULLable(shape.nullable);
  field.SetAutoIncrement(shape.identity);
}

CNRFieldInfo* AddField(CNRTableInfo& table, std::unique_ptr<CNRFieldInfo> field) {
  field->SetTable(&table);
  // Taken before the move, which leaves field empty.
  CNRFieldInfo* raw = field.get();
  table.m_Fields.Add(std::move(field));
  return raw;
}

std::string Utf8(const std::u16string& text) { return nr::ToUtf8(text); }

}  // namespace convert_test
