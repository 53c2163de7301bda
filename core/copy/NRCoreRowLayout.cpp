// Field and key positions of a table and the filters the row steps build from them.

#include "core/copy/NRCoreRowLayout.h"

#include <algorithm>

#include "core/factory/NRCoreClassFactory.h"
#include "model/NRVariant.h"
#include "platform/text/Format.h"

// The primary key comes first and a unique index stands in for it; null when the table has
// neither.
CNRIndexInfo* CNRCoreRowLayout::KeyIndex(CNRTableInfo* table) {
  if (!table) return nullptr;
  if (CNRIndexInfo* primary = table->GetPrimaryKeyIndex()) return primary;
  return table->GetUniqueIndex();
}

std::vector<CNRFieldInfo*> CNRCoreRowLayout::KeyFields(CNRTableInfo* table) {
  std::vector<CNRFieldInfo*> fields;
  CNRIndexInfo* key = KeyIndex(table);
  if (!key) return fields;
  for (CNRIndexFieldInfo* column : key->m_IndexFields) {
    // A key column with no field in the table, or whose field is not selected, is dropped. The
    // list can therefore be shorter than the index, but it keeps the index order.
    auto* field = column ? dynamic_cast<CNRFieldInfo*>(table->GetFieldByID(column->GetFieldID())) : nullptr;
    if (field && field->GetSelected()) fields.push_back(field);
  }
  return fields;
}

// Source positions are looked up by the source name and destination positions by the field's own
// name, so renamed columns still pair up. Both lists get an entry for each selected field, and the
// same index means the same field in both.
void CNRCoreRowLayout::Build(CNRTableInfo* table, CNRTable* source, CNRTable* destination) {
  // Without a table on this side every position is -1, which the readers of these lists take as an
  // absent column.
  auto sourcePosition = [&](CNRFieldInfo* field) { return source ? source->GetFieldIndexByName(field->GetSrcName()) : -1; };
  auto destinationPosition = [&](CNRFieldInfo* field) {
    return destination ? destination->GetFieldIndexByName(field->GetName()) : -1;
  };
  // Emptied first, so that a second Build replaces the layout and does not append to it.
  sourcePositions.clear(), destinationPositions.clear();
  for (CNRFieldInfo* field : table->m_Fields) {
    if (!field || !field->GetSelected()) continue;
    sourcePositions.push_back(sourcePosition(field));
    destinationPositions.push_back(destinationPosition(field));
  }
  // The key positions follow the order of KeyFields. KeyFilter walks the same list, which is what
  // ties the k-th value to the k-th column.
  keyFields = KeyFields(table);
  sourceKeyPositions.clear(), destinationKeyPositions.clear();
  for (CNRFieldInfo* field : keyFields) {
    sourceKeyPositions.push_back(sourcePosition(field));
    destinationKeyPositions.push_back(destinationPosition(field));
  }
}

namespace {

// One equality per kept key column, the k-th with the value valueOf(k) gives (null: IS NULL).
template <typename ValueOf>
std::unique_ptr<CNRFilterInfo> KeyFilter(DBTypes kind, CNRTableInfo* table, bool destinationNames, int keyCount,
                                         ValueOf valueOf) {
  const std::vector<CNRFieldInfo*> fields = CNRCoreRowLayout::KeyFields(table);
  // Null means that no row can be singled out, so the caller must deal with it before reading.
  if (keyCount <= 0 || fields.empty()) return nullptr;
  std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
  if (!filter) return nullptr;
  // The shorter of the two decides: 3 values for 2 key fields give 2 conditions.
  const int count = std::min(keyCount, static_cast<int>(fields.size()));
  for (int k = 0; k < count; ++k) {
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
    // Gives up the whole filter, since one lacking a key column could match more than the wanted
    // row.
    if (!item) return nullptr;
    const CNRVariant* value = valueOf(k);
    // Stands in for a missing value, so that the condition still gets a variant to work with.
    const CNRVariant none;
    item->Set(destinationNames ? fields[k]->GetName() : fields[k]->GetSrcName(), fcEqual, value ? value : &none, fjAnd);
    item->SetField(fields[k]);
    filter->m_Items.Add(std::move(item));
  }
  return filter;
}

}  // namespace

std::unique_ptr<CNRFilterInfo> NRCoreKeyFilter(DBTypes kind, CNRTableInfo* table, bool destinationNames,
                                               CNRRecordset* recordset, const int* keyPositions, int keyCount) {
  // Each key value is read only when its condition is built. A negative position yields null, and
  // so a condition on NULL. keyPositions must cover every condition built.
  return KeyFilter(kind, table, destinationNames, keyCount, [&](int k) -> const CNRVariant* {
    return keyPositions[k] >= 0 ? recordset->GetFieldValue(keyPositions[k]) : nullptr;
  });
}

// The number of values serves as the key count, so a shorter list filters on the leading key
// columns only.
std::unique_ptr<CNRFilterInfo> NRCoreKeyFilter(DBTypes kind, CNRTableInfo* table, bool destinationNames,
                                               const std::vector<CNRVariant>& keyValues) {
  return KeyFilter(kind, table, destinationNames, static_cast<int>(keyValues.size()),
                   [&](int k) { return &keyValues[static_cast<std::size_t>(k)]; });
}

// Rebuilds a filter with objects of another engine kind and leaves the given one unchanged. Null
// means there is nothing to filter by.
std::unique_ptr<CNRFilterInfo> NRCoreFilterOfKind(CNRFilterInfo* filter, DBTypes kind, CNRTableInfo* table,
                                                  bool destinationNames, bool withSqlText) {
  if (!filter) return nullptr;
  std::unique_ptr<CNRFilterInfo> result(g_ClassFactory.CreateFilterInfo(kind));
  if (!result) return nullptr;
  for (CNRFilterItemInfo* condition : filter->m_Items) {
    if (!condition) continue;
    // The conditions carry source column names, so for the destination each is looked up and
    // replaced by the field's own name.
    std::u16string column = condition->GetFieldID();
    if (destinationNames) {
      auto* field = table ? dynamic_cast<CNRFieldInfo*>(table->GetFieldBySrcName(column)) : nullptr;
      if (!field) continue;
      column = field->GetName();
    }
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
    if (!item) return nullptr;
    item->Set(column, condition->GetCondition(), condition->GetValue(), condition->GetConditionAdd());
    result->m_Items.Add(std::move(item));
  }
  // The SQL text is carried over as it is, with no names translated, and only when the caller asks
  // for it.
  if (withSqlText) {
    result->SetSQLQuery(filter->GetSQLQuery());
    result->SetUseSQLQuery(filter->GetUseSQLQuery());
  }
  // The text counts only when it is switched on and not empty. With no conditions either, the
  // result is null, so callers have one case to test for "no filter".
  const bool usesSql = result->GetUseSQLQuery() && !result->GetSQLQuery().empty();
  if (result->m_Items.empty() && !usesSql) return nullptr;
  return result;
}

namespace {

// Written for messages, not for comparison: a NULL and the text "NULL" look the same here. Bytes
// 10 and 255 give "0x0AFF".
std::u16string ValueText(const CNRVariant* value) {
  if (!value || value->IsNULL()) return u"NULL";
  if (value->GetType() == dtBinary) {
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->GetRawData(length);
    std::u16string hex = u"0x";
    for (std::uint32_t i = 0; i < length; ++i) hex += nr::Format(u"%.2X", static_cast<unsigned>(bytes[i]));
    return hex;
  }
  const char16_t* text = value->GetWideString();
  return text ? text : u"";
}

}  // namespace

// Takes a function rather than a text, so that the key is read inside the try block: reading it
// can fail as well, and that must not hide the first error.
std::u16string NRCoreRowError(std::u16string error, const std::function<std::u16string()>& keyText) {
  std::u16string key;
  try {
    key = keyText();
  } catch (CNRException&) {
    // The error is told without the key.
  }
  if (!key.empty()) error += nr::Format(u" | Source key field with an error - %s", key);
  return error;
}

std::vector<std::pair<std::u16string, int>> NRCoreKeyColumns(CNRRecordset* recordset) {
  CNRTable* live = recordset ? recordset->GetTable() : nullptr;
  CNRTableInfo* info = live ? live->GetTableInfo() : nullptr;
  // Any missing link on the way from recordset to key gives an empty list, and so an empty key
  // text.
  CNRIndexInfo* key = info ? info->GetKeyIndex() : nullptr;
  std::vector<std::pair<std::u16string, int>> columns;
  if (!key) return columns;
  for (CNRIndexFieldInfo* column : key->m_IndexFields) {
    if (!column) continue;
    std::u16string name = column->GetFieldName();
    // The column is listed even when its position is negative; the key text then shows it as NULL.
    const int position = live->GetFieldIndexByName(name);
    columns.emplace_back(std::move(name), position);
  }
  return columns;
}

std::u16string NRCoreKeyText(const std::vector<std::pair<std::u16string, int>>& columns,
                             const std::vector<const CNRVariant*>& values) {
  std::u16string text;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (!text.empty()) text += u", ";
    // Gives for example "[ID = 7], [CODE = NULL]". A value list shorter than the columns is filled
    // up with NULL.
    text += u"[" + columns[k].first + u" = " + ValueText(k < values.size() ? values[k] : nullptr) + u"]";
  }
  return text;
}

std::u16string NRCoreKeyText(CNRRecordset* recordset) {
  const auto columns = NRCoreKeyColumns(recordset);
  // Copies: an engine may keep one value for all its fields.
  std::vector<CNRVariant> kept(columns.size());
  // These point into kept, which has its full size from the start and never grows, so the
  // addresses stay valid.
  std::vector<const CNRVariant*> values(columns.size(), nullptr);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    // A null recordset is never reached here, because it has no key columns and the loop does not
    // run.
    CNRVariant* value = columns[k].second >= 0 ? recordset->GetFieldValue(columns[k].second) : nullptr;
    if (value) kept[k] = *value, values[k] = &kept[k];
  }
  return NRCoreKeyText(columns, values);
}
