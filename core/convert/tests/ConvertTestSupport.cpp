#include "core/convert/tests/ConvertTestSupport.h"

#include "platform/text/Text.h"

namespace convert_test {

void Fill(CNRFieldInfo& field, const FieldSpec& spec) {
  field.SetID(u"id-" + spec.name);
  field.SetName(spec.name);
  field.SetSrcName(spec.name);
  field.SetSrcTypeString(spec.type);
  field.SetSQLType(spec.type);
  field.SetSQLLength(spec.length);
  field.SetSQLScale(spec.scale);
  field.SetNULLable(spec.nullable);
  field.SetAutoIncrement(spec.identity);
}

CNRFieldInfo* AddField(CNRTableInfo& table, std::unique_ptr<CNRFieldInfo> field) {
  field->SetTable(&table);
  CNRFieldInfo* raw = field.get();
  table.m_Fields.Add(std::move(field));
  return raw;
}

std::string Utf8(const std::u16string& text) { return nr::ToUtf8(text); }

}  // namespace convert_test
