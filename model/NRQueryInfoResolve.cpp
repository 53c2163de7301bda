// Resolution of the column references in a view's item trees to the sources and columns
// they name, and the matching of references against the select lists of view sources.

#include "model/NRQueryInfo.h"
#include "model/NRQueryInfoGuard.h"
#include "platform/text/Text.h"

namespace {

// Known fields are field items too, but their kind keeps them out. The kind can be set freely, so
// the cast is still checked.
SelectItemField* AsField(SelectItem* item) {
  return item && item->GetKind() == sikField ? dynamic_cast<SelectItemField*>(item) : nullptr;
}

CNRQueryInfo* AsView(CNRSourceInfo* source) { return dynamic_cast<CNRQueryInfo*>(source); }

// The name a matched select item gives its column: its output alias when it has one.
std::u16string MatchedColumnName(SelectItem* matched, bool useColumnName, const std::u16string& otherwise) {
  auto* field = dynamic_cast<SelectItemField*>(matched);
  if (!field) return otherwise;
  if (!field->GetOutputAlias().empty()) return field->GetOutputAlias();
  // MatchColumn resolves an item before handing it back, so the resolved name can already be
  // filled in here.
  if (useColumnName && !field->GetColumnName().empty()) return field->GetColumnName();
  return field->GetWrittenColumn();
}

}  // namespace

// The first non-empty answer in list order wins; empty text means no match throughout these
// methods.
std::u16string CNRQueryInfo::MatchColumnInList(SelectItemList& list, SelectItemField* target, SelectItem** found,
                                               int byColumn, int enterAll) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    std::u16string answer = MatchColumn(list[i].get(), target, found, byColumn, enterAll);
    if (!answer.empty()) return answer;
  }
  return {};
}

// Marks the view being searched, not the caller, and runs as that view, so that a * in its select
// list is looked up among its own sources.
std::u16string CNRQueryInfo::MatchColumnInView(CNRQueryInfo* view, SelectItemField* target, SelectItem** found,
                                               int byColumn, int enterAll) {
  SearchGuard guard(view, skMatch);
  if (!guard.Entered()) return {};
  return view->MatchColumnInList(view->m_SelectList, target, found, byColumn, enterAll);
}

// Has two modes. With byColumn 0 it compares qualifiers and answers with the target's qualifier.
// Otherwise it compares columns: against an item T.ID, target T.ID gives "T", while targets ID and
// A.ID both give "ID". Only a column match fills found.
std::u16string CNRQueryInfo::MatchColumn(SelectItem* item, SelectItemField* target, SelectItem** found, int byColumn,
                                         int enterAll) {
  if (!item || !target) return {};
  std::u16string answer;
  SelectItem* matched = nullptr;
  if (SelectItemField* field = AsField(item)) {
    const std::u16string targetQualifier = target->GetWrittenQualifier();
    const std::u16string targetColumn = target->GetWrittenColumn();
    if (byColumn == 0 || targetColumn.empty()) {
      // An empty qualifier that matches an empty one gives empty text, which callers read as no
      // match.
      if (nr::EqualsNoCase(field->GetWrittenQualifier(), targetQualifier)) return targetQualifier;
    } else {
      if (field->GetWrittenColumn() == u"*") {
        for (const auto& [name, id] : m_mapSources) {
          CNRQueryInfo* view = AsView(FindSourceBySrcName(name));
          if (!view) continue;
          // The probe carries the column alone, because the target's qualifier means nothing
          // inside the other view.
          SelectItemField probe;
          probe.SetWrittenColumn(targetColumn);
          std::u16string viewAnswer = MatchColumnInView(view, &probe, found, 1, 0);
          if (!viewAnswer.empty()) return viewAnswer;
        }
      }
      const bool sameColumn = nr::EqualsNoCase(field->GetWrittenColumn(), targetColumn);
      if (targetQualifier.empty()) {
        if (sameColumn) answer = targetColumn;
      } else if (sameColumn && nr::EqualsNoCase(field->GetWrittenQualifier(), targetQualifier)) {
        answer = targetQualifier;
      } else if (sameColumn) {
        // A differing qualifier still matches: the target names the source as the outer view sees
        // it, while the item names a source inside the view.
        answer = targetColumn;
      }
      if (!answer.empty()) {
        matched = item;
        if (found) *found = item;
      }
    }
  }
  // Resolved before returning, since callers take the matched item's resolved column name for
  // their own field.
  if (matched) ResolveItem(matched);
  if (!answer.empty()) return answer;
  const int kind = item->GetKind();
  // Columns inside a group or sub-query are not outputs of the list around it, so they stay closed
  // unless the caller asks for them or the operator marks an alias.
  if (enterAll == 0 && (kind == sikGroup || kind == sikSubQuery) && item->GetOperator() != u"ALIAS") return {};
  if (item->GetChildren().empty()) return {};
  return MatchColumnInList(item->GetChildren(), target, found, byColumn, enterAll);
}

// Tells whether the item's qualifier stands in the FROM list, is the source's own name and leads
// to the column. An unqualified item gives false, since the match can only hand back its empty
// qualifier.
bool CNRQueryInfo::IsSourceColumn(SelectItemField* item) {
  if (!item) return false;
  std::u16string qualifier = MatchColumnInList(m_FromList, item, nullptr, 0, 1);
  if (qualifier.empty() || m_mapSources.empty()) return false;
  CNRSourceInfo* source = FindSourceBySrcName(qualifier);
  if (!source || !nr::EqualsNoCase(source->GetSrcName(), item->GetWrittenQualifier())) return false;
  CNRQueryInfo* view = AsView(source);
  if (!view) return source->GetFieldBySrcName(item->GetWrittenColumn()) != nullptr;
  if (!MatchColumnInView(view, item, nullptr, 0, 0).empty()) return true;
  return view->FindAliasBySrcName(item->GetWrittenColumn()) != nullptr;
}

bool CNRQueryInfo::ResolveThroughView(SelectItemField* item, CNRSourceInfo* source) {
  if (!item || IsSourceColumn(item)) return false;
  std::vector<CNRQueryInfo*> views;
  // The source the qualifier names is tried first. It may come up again in the loop below, which
  // only repeats a failed match.
  if (CNRQueryInfo* view = AsView(source)) views.push_back(view);
  for (const auto& [name, id] : m_mapSources) {
    if (CNRQueryInfo* view = AsView(FindSourceBySrcName(name))) views.push_back(view);
  }
  for (CNRQueryInfo* view : views) {
    SelectItem* matched = nullptr;
    if (MatchColumnInView(view, item, &matched, 1, 0).empty()) continue;
    item->SetSourceName(view->GetSrcName());
    item->SetColumnName(MatchedColumnName(matched, true, item->GetWrittenColumn()));
    return true;
  }
  return false;
}

// Fills in the source, column and schema names that GetText later prints, from what was written.
// The branches that return early leave the item's children unvisited; the others go on to them at
// the end.
void CNRQueryInfo::ResolveItem(SelectItem* item) {
  if (!item) return;
  SelectItemField* field = dynamic_cast<SelectItemField*>(item);
  if (field && item->GetKind() == sikKnownField) {
    if (HasColumn(field->GetLookupName()) && !item->GetChildren().empty() && field->GetFallbackSourceName().empty()) {
      // Searches further up may still be walking these children.
      for (auto& child : item->GetChildren()) m_DroppedItems.push_back(std::move(child));
      // Moving the children out leaves null pointers in the list, so it still has to be emptied.
      item->GetChildren().clear();
    }
  } else if (field && item->GetKind() == sikField) {
    const std::u16string qualifier = field->GetWrittenQualifier();
    const std::u16string column = field->GetWrittenColumn();
    if (!qualifier.empty() && !column.empty()) {
      if (column == u"*") {
        if (CNRSourceInfo* source = FindSourceBySrcName(qualifier)) field->SetSourceName(source->GetName());
        // GetText of a parent field looks for this text in its first child to print T.*.
        field->SetDisplayText(column);
        return;
      }
      if (ResolveThroughView(field, FindSourceBySrcName(qualifier))) {
        field->SetSchemaName(DatabaseSchemaName());
        return;
      }
      CNRObjectInfo* source = FindSourceBySrcName(qualifier);
      bool throughAlias = false;
      if (!source) {
        CNRQueryInfo* holder = nullptr;
        // No source has this name, but it may be an alias. The view holding the alias then becomes
        // the source, and the column is sought without a qualifier.
        if (IsAliasDefined(qualifier, u"", &holder)) {
          source = holder;
          throughAlias = source != nullptr;
        }
      }
      // Makes FindFieldInner ask a view by output name. The mark is set again only once the column
      // is resolved, so a failed lookup leaves it at 0.
      if (source) source->m_nResolvedMark = 0;
      CNRObjectInfo* target = throughAlias ? FindField(u"", column) : FindField(qualifier, column);
      if (!target) {
        CNRQueryInfo* holder = nullptr;
        if (IsAliasDefined(u"", column, &holder)) target = holder;
      }
      if (!target) {
        SetCorrect(nrteRequiredMissing);
        return;
      }
      if (target->m_nAliasMark) field->SetAlias(1);
      field->SetColumnName(target->GetName());
      if (!source) return;
      field->SetSourceName(source->GetName());
      field->SetSchemaName(DatabaseSchemaName());
      source->m_nResolvedMark = 1;
    } else if (!qualifier.empty()) {
      // A qualifier alone names a whole source; the column name is not touched.
      CNRSourceInfo* source = FindSourceBySrcName(qualifier);
      if (!source) {
        SetCorrect(nrteRequiredMissing);
        return;
      }
      source->m_nResolvedMark = 0;
      field->SetSourceName(source->GetName());
      field->SetSchemaName(DatabaseSchemaName());
      source->m_nResolvedMark = 1;
    } else if (!column.empty()) {
      CNRSourceFildInfo* target = FindField(u"", column);
      // For these two database kinds the select lists of view sources are not searched, and the
      // column goes straight to the steps below.
      const DBTypes kind = GetDBType();
      if (column != u"*" && !IsSourceColumn(field) && kind != dbMSSQL && kind != dbMSSQLDump) {
        for (const auto& [name, id] : m_mapSources) {
          CNRQueryInfo* view = AsView(FindSourceBySrcName(name));
          if (!view) continue;
          SelectItem* matched = nullptr;
          if (MatchColumnInView(view, field, &matched, 1, 0).empty()) continue;
          field->SetSourceName(view->GetSrcName());
          field->SetColumnName(MatchedColumnName(matched, false, column));
          return;
        }
      }
      if (!field->GetFallbackSourceName().empty()) {
        field->SetColumnName(column);
        field->SetSourceName(field->GetFallbackSourceName());
      } else {
        // The field's target name replaces the written one, so later matches compare against the
        // new name.
        if (target) field->SetWrittenColumn(target->GetName());
        field->SetColumnName(field->GetWrittenColumn());
        // The qualifier is empty in this branch, so the source name is cleared and GetText prints
        // the column alone.
        field->SetSourceName(qualifier);
      }
    }
  }
  if (!item->GetChildren().empty()) ResolveItems(item->GetChildren());
}
