// Which table or view field stands behind a column reference of a view, and whether the
// view's sources and columns are all there and selected.

#include "model/NRQueryInfo.h"
#include "model/NRQueryInfoGuard.h"
#include "platform/text/Text.h"

namespace {

bool IsAllColumns(const std::u16string& column) { return column == u"*"; }

// Null for a null source and for a table alike, so one test tells a view from the rest.
CNRQueryInfo* AsView(CNRSourceInfo* source) { return dynamic_cast<CNRQueryInfo*>(source); }

// A code outside 1 to 100 is no error here: a result of 101 lets GetCorrectInner go on to the next
// source.
bool IsError(NRTypeErrors code) { return code >= 1 && code <= 100; }

}  // namespace

// Compares the alias's own source name, not the map key. The map keeps ownership of what is
// returned.
CNRAliasInfo* CNRQueryInfo::FindAliasBySrcName(const std::u16string& name) {
  for (const auto& [key, alias] : m_mapAliases) {
    if (alias && nr::EqualsNoCase(alias->GetSrcName(), name)) return alias.get();
  }
  return nullptr;
}

CNRSourceFildInfo* CNRQueryInfo::FindField(std::u16string source, std::u16string column) {
  // GetFieldBySrcName takes the same skLookup mark, so views that read from each other end the
  // search with null, as if the column were not found.
  SearchGuard guard(this, skLookup);
  if (!guard.Entered()) return nullptr;
  return FindFieldInner(source, column);
}

CNRSourceFildInfo* CNRQueryInfo::FindFieldInner(const std::u16string& source, const std::u16string& column) {
  if (!source.empty()) {
    CNRSourceInfo* found = FindSourceBySrcName(source);
    if (!found) {
      // A failed lookup also changes state: the view itself is marked as having a missing source.
      SetCorrect(nrteRequiredMissing);
      return nullptr;
    }
    CNRQueryInfo* view = AsView(found);
    // A view whose mark is 0 is asked by output name, as a table is; a marked one has its outputs
    // walked below. ResolveItem clears the mark before its lookup to get the first path.
    if (found->m_nResolvedMark == 0 || !view) return found->GetFieldBySrcName(column);
    for (const auto& [key, output] : view->m_mapFields) {
      if (!output) continue;
      if (IsAllColumns(output->GetColumn())) {
        if (CNRSourceFildInfo* field = FindFieldInSources(column)) return field;
      } else if (nr::EqualsNoCase(column, output->GetColumn())) {
        if (CNRSourceFildInfo* field = view->FindField(output->GetSourceQualifier(), output->GetColumn())) {
          return field;
        }
      }
    }
    // An alias stands for another column, so the search goes on inside the view for the column
    // behind it, with no qualifier.
    if (CNRAliasInfo* alias = view->FindAliasBySrcName(column)) {
      return view->FindField(u"", alias->GetAliasedColumn());
    }
    return nullptr;
  }
  // The map is sorted by name, so a column held by sources B and A is found in A. A source that is
  // not in the database ends the search, even if a later one has the column.
  for (const auto& [name, id] : m_mapSources) {
    CNRSourceInfo* found = FindSourceByID(id);
    if (!found) {
      SetCorrect(nrteRequiredMissing);
      return nullptr;
    }
    CNRSourceFildInfo* field = nullptr;
    if (CNRQueryInfo* view = AsView(found)) {
      field = view->FindField(u"", column);
      if (!field) {
        if (CNRAliasInfo* alias = view->FindAliasBySrcName(column)) {
          m_nResolvedMark = 1;
          return alias;
        }
      }
    } else {
      field = found->GetFieldBySrcName(column);
    }
    if (field) return field;
  }
  return nullptr;
}

// Unlike FindFieldInner, this passes over sources that are not found and leaves the view's state
// alone.
CNRSourceFildInfo* CNRQueryInfo::FindFieldInSources(std::u16string column) {
  for (const auto& [name, id] : m_mapSources) {
    CNRSourceInfo* found = FindSourceByID(id);
    if (!found) continue;
    if (CNRSourceFildInfo* field = found->GetFieldBySrcName(column)) return field;
  }
  return nullptr;
}

CNRSourceFildInfo* CNRQueryInfo::GetFieldBySrcName(std::u16string name) {
  SearchGuard guard(this, skLookup);
  if (!guard.Entered()) return nullptr;
  return GetFieldBySrcNameInner(name);
}

CNRSourceFildInfo* CNRQueryInfo::GetFieldBySrcNameInner(const std::u16string& name) {
  for (const auto& [key, output] : m_mapFields) {
    if (!output) continue;
    if (IsAllColumns(output->GetColumn())) {
      if (CNRSourceFildInfo* field = FindFieldInSources(name)) return field;
    }
    // The guard has already marked this view, so FindField would return null at once; the inner
    // method is called instead.
    CNRSourceFildInfo* field = FindFieldInner(output->GetSourceQualifier(), output->GetColumn());
    // The name compared is that of the field behind the output, not the one written in the select
    // list.
    if (field && nr::EqualsNoCase(field->GetSrcName(), name)) return field;
  }
  if (CNRAliasInfo* alias = FindAliasBySrcName(name)) {
    m_nResolvedMark = 1;
    return alias;
  }
  return nullptr;
}

// Searches this view's aliases first, then those of its view sources, depth first. On success view
// receives the view that holds the alias, which may be a nested one; on failure it is left
// untouched.
bool CNRQueryInfo::IsAliasDefined(std::u16string source, std::u16string column, CNRQueryInfo** view) {
  SearchGuard guard(this, skAlias);
  if (!guard.Entered()) return false;
  // An empty argument names nothing.
  for (const auto& [key, alias] : m_mapAliases) {
    if (!alias) continue;
    std::u16string name = alias->GetName();
    if ((!column.empty() && nr::EqualsNoCase(name, column)) || (!source.empty() && nr::EqualsNoCase(name, source))) {
      if (view) *view = this;
      return true;
    }
  }
  for (const auto& [name, id] : m_mapSources) {
    CNRQueryInfo* source_view = AsView(FindSourceByID(id));
    if (source_view && source_view->IsAliasDefined(source, column, view)) return true;
  }
  return false;
}

bool CNRQueryInfo::HasColumn(std::u16string name) { return FindField(u"", name) != nullptr; }

// Looks at qualified outputs alone, so a view source that is read without a qualifier does not
// count.
int CNRQueryInfo::HasQuerySource() {
  for (const auto& [key, output] : m_mapFields) {
    if (output && !output->GetSourceQualifier().empty() && AsView(FindSourceBySrcName(output->GetSourceQualifier()))) {
      return 1;
    }
  }
  return 0;
}

NRTypeErrors CNRQueryInfo::CheckColumns() {
  NRTypeErrors result = nrteCorrect;
  for (const auto& [key, output] : m_mapFields) {
    if (!output) continue;
    const std::u16string qualifier = output->GetSourceQualifier();
    const std::u16string column = output->GetColumn();
    if (IsAllColumns(column)) continue;
    // Bare No and Yes pass unchecked in either letter case, while T.No is looked up as a column.
    if (qualifier.empty() && (nr::EqualsNoCase(column, u"No") || nr::EqualsNoCase(column, u"Yes"))) continue;
    CNRSourceFildInfo* field = FindField(qualifier, column);
    if (!field) {
      // A missing column is noted and the loop goes on; an unselected field ends it at once.
      if (!column.empty() && !IsAliasDefined(qualifier, column, nullptr)) result = nrteRequiredMissing;
      continue;
    }
    if (!field->GetSelected()) return nrteRequiredMissing;
  }
  return result;
}

NRTypeErrors CNRQueryInfo::GetCorrect() {
  // A view met again inside its own check reads from itself; the outer check decides.
  SearchGuard guard(this, skCorrect);
  if (!guard.Entered()) return nrteCorrect;
  return GetCorrectInner();
}

NRTypeErrors CNRQueryInfo::GetCorrectInner() {
  if (!GetSelected()) m_nResolvedMark = 0;
  NRTypeErrors result = CheckColumns();
  if (!IsError(result)) {
    for (const auto& [name, id] : m_mapSources) {
      // A source named * ends the whole check: later sources and the sub-queries are not looked
      // at, and the mark is not set.
      if (name == u"*") return result;
      CNRSourceInfo* found = FindSourceByID(id);
      if ((!found || !found->GetSelected()) && !IsAliasDefined(id, u"", nullptr)) {
        result = nrteRequiredMissing;
        break;
      }
      if (found) result = found->GetCorrectAll(0);
      if (IsError(result)) break;
    }
  }
  if (!IsError(result)) {
    for (const auto& query : m_SubQueries) {
      if (!query) continue;
      // Stricter than the loop over sources: a sub-query's code stops the check even when it is
      // not an error.
      NRTypeErrors code = query->GetCorrect();
      if (code != nrteCorrect) {
        result = code;
        break;
      }
    }
  }
  if (result == nrteCorrect) m_nResolvedMark = 1;
  return result;
}

// Looks up the other view's source IDs in this view's database, so it tells whether they exist
// here and are selected. A null view has nothing to check.
NRTypeErrors CNRQueryInfo::CheckSources(CNRQueryInfo* other) {
  NRTypeErrors result = nrteCorrect;
  if (!other) return result;
  for (const auto& [name, id] : other->m_mapSources) {
    CNRSourceInfo* found = FindSourceByID(id);
    if (!found || !found->GetSelected()) return nrteRequiredMissing;
    result = found->GetCorrectAll(0);
  }
  return result;
}
