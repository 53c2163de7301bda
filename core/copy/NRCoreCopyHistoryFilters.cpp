// Row filters built from key fragments: on a data table from a change record's fragment, on a
// change log from a fragment re-keyed into the other database's column names, and on a change
// log for the current row of a data recordset.

#include <memory>
#include <optional>
#include <vector>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreKeyFragment.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/NRException.h"
#include "engines/NRRecordset.h"

namespace {

// The key index of a table: its primary key, else its unique index.
CNRIndexInfo* KeyIndex(CNRTableInfo* table) {
  CNRIndexInfo* index = table->GetPrimaryKeyIndex();
  return index ? index : table->GetUniqueIndex();
}

CNRFieldInfo* FieldByNaming(CNRTableInfo* table, const std::u16string& name, DBRoles naming) {
  CNRSourceFildInfo* found = naming == drSource ? table->GetFieldBySrcName(name) : table->GetFieldByName(name);
  return dynamic_cast<CNRFieldInfo*>(found);
}

std::u16string NameByNaming(CNRFieldInfo* field, DBRoles naming) {
  return naming == drSource ? field->GetSrcName() : field->GetName();
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The value a condition compares with: a binary column's hexadecimal text goes back to its
// bytes, a NULL stays NULL (the condition then reads IS NULL), anything else is text.
std::optional<CNRVariant> ConditionValue(CNRFieldInfo* field, const nr::keyfragment::Element& element) {
  if (element.isNull) return CNRVariant();
  if (field->GetDataType() != dtBinary) return CNRVariant(element.value, dtText);
  if (element.value.size() % 2) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < element.value.size(); i += 2) {
    const int high = HexDigit(element.value[i]), low = HexDigit(element.value[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  // An empty key is a value: the data pointer of no bytes would make it NULL.
  static const std::uint8_t kNone = 0;
  return CNRVariant(bytes.empty() ? &kNone : bytes.data(), static_cast<std::uint32_t>(bytes.size()), dtBinary);
}

void AddCondition(CNRFilterInfo& filter, DBTypes kind, const std::u16string& column, const CNRVariant& value) {
  std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
  item->Set(column, fcEqual, &value, fjAnd);
  filter.m_Items.Add(std::move(item));
}

std::u16string FragmentText(CNRVariant* fragment) {
  const char16_t* text = fragment ? fragment->GetWideString() : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

CNRFilterInfo* CNRCoreCopy::GetFilterFromHistoryTable(CNRVariant* fragment, DBTypes kind, DBRoles outputNaming,
                                                      DBRoles inputNaming, CNRTableInfo* table) {
  const auto elements = nr::keyfragment::Read(FragmentText(fragment));
  if (!elements) return nullptr;
  std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
  for (const auto& element : *elements) {
    CNRFieldInfo* field = FieldByNaming(table, element.name, inputNaming);
    if (!field) return nullptr;
    const std::optional<CNRVariant> value = ConditionValue(field, element);
    if (!value) return nullptr;
    AddCondition(*filter, kind, NameByNaming(field, outputNaming), *value);
  }
  return filter.release();
}

CNRFilterInfo* CNRCoreCopy::GetFilterForHistoryTable(CNRVariant* tableName, CNRVariant* fragment, DBTypes kind,
                                                     DBRoles outputNaming, DBRoles inputNaming, CNRTableInfo* table,
                                                     DBRoles column) {
  const auto elements = nr::keyfragment::Read(FragmentText(fragment));
  if (!elements) return nullptr;
  std::u16string rekeyed;
  for (const auto& element : *elements) {
    CNRFieldInfo* field = FieldByNaming(table, element.name, inputNaming);
    if (!field) return nullptr;
    rekeyed += nr::keyfragment::WriteElement(NameByNaming(field, outputNaming),
                                             element.isNull ? nullptr : &element.value);
  }
  std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
  AddCondition(*filter, kind, u"table_name", tableName ? *tableName : CNRVariant(u"", dtText));
  AddCondition(*filter, kind, column == drSource ? u"pk_date_src" : u"pk_date_dest", CNRVariant(rekeyed, dtText));
  return filter.release();
}

CNRFilterInfo* CNRCoreCopy::GetFilterForHistoryTable(CNRRecordset* recordset, CNRTableInfo* table, DBTypes kind,
                                                     DBRoles naming, int* keyPositions, int keyCount) {
  if (keyCount == 0) return nullptr;
  CNRIndexInfo* index = KeyIndex(table);
  if (!index) return nullptr;
  try {
    std::u16string fragment;
    int i = 0;
    for (CNRIndexFieldInfo* column : index->m_IndexFields) {
      auto* field = dynamic_cast<CNRFieldInfo*>(table->GetFieldByID(column->GetFieldID()));
      if (!field || !field->GetSelected()) continue;
      if (i >= keyCount) return nullptr;  // fewer positions than key columns
      const std::optional<std::u16string> value =
          nr::keyfragment::ValueText(recordset->GetFieldValue(keyPositions[i++]));
      fragment += nr::keyfragment::WriteElement(NameByNaming(field, naming), value ? &*value : nullptr);
    }
    if (fragment.empty()) return nullptr;
    std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
    AddCondition(*filter, kind, u"table_name",
                 CNRVariant(naming == drSource ? table->GetSrcName() : table->GetName(), dtText));
    AddCondition(*filter, kind, u"pk_date_src", CNRVariant(fragment, dtText));
    return filter.release();
  } catch (CNRException& error) {
    WriteError(error.GetErrString());
    return nullptr;
  }
}
