// The operations of the mapping that work on the column under edit and its first state.

#include <climits>

#include "core/typemap/NRCoreFieldTypeMapping.h"
#include "model/NRFieldInfo.h"
#include "platform/text/Text.h"

namespace {

// Reads a typed number as the Windows runtime's _wtoi does: leading blanks and a sign, then
// digits up to the first other character; no digits give 0, overflow saturates.
std::int32_t ReadLeadingInt(const std::u16string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && nr::IsSpace(text[pos])) ++pos;
  bool negative = false;
  // One sign at most is consumed: " -12ab" gives -12, while "+-5" stops at the second sign and
  // gives 0.
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
  long long value = 0;
  for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
    value = value * 10 + (text[pos] - u'0');
    // Stopping just past 2147483648 keeps the long long far from overflow however many digits
    // follow, yet lets "-2147483648" be read exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

// Gives null for a null pointer as well as for an object that is not a column, so callers need a
// single check.
CNRFieldInfo* AsField(CNRObjectInfo* object) { return dynamic_cast<CNRFieldInfo*>(object); }

}  // namespace

void CNRCoreFieldTypeMapping::SetOriginalFieldInfo(CNRFieldInfo* field) {
  // This has to come before CreateType, which needs both the column and its kept copy. A null
  // field empties the column and the ID and keeps no copy. The column stays the caller's and must
  // outlive its use here.
  m_pFieldInfo = field;
  m_strObjID = field != nullptr ? field->GetID() : std::u16string();
  AddObjInfo(field);
}

CNRCoreFieldTypeMapping::NameList CNRCoreFieldTypeMapping::LoadMap(CNRFieldInfo* field) {
  return RowsFor(field, false);
}

CNRCoreFieldTypeMapping::NameList CNRCoreFieldTypeMapping::LoadSafeMap(CNRFieldInfo* field) {
  return RowsFor(field, true);
}

// Both column overloads end here. Unlike the list by name, each row is tested once and the
// column's own type is offered too if HaveConvert accepts it.
CNRCoreFieldTypeMapping::NameList CNRCoreFieldTypeMapping::RowsFor(CNRFieldInfo* field,
                                                                  bool sameCategoryOnly) {
  // Runs before the null check, so a null field also ends the edit of the previous column.
  SetOriginalFieldInfo(field);
  NameList names;
  if (field == nullptr) return names;
  const std::int32_t valueClass = field->GetStoredDataType();
  const std::u16string typeName = field->GetTypeName();
  for (const auto& row : m_vecMap) {
    bool offered;
    if (sameCategoryOnly) {
      offered = row->nCategory == valueClass;
    } else if (valueClass == dtBinary) {
      // Binary columns stay binary; the branches below only bar number types for dates and date
      // types for numbers, and other classes may go anywhere HaveConvert permits.
      offered = row->nCategory == dtBinary;
    } else if (valueClass == dtDateTime) {
      offered = row->nCategory != dtNumber;
    } else if (valueClass == dtNumber) {
      offered = row->nCategory != dtDateTime;
    } else {
      offered = true;
    }
    // Separators pass the same tests, so the list keeps the boundaries of what it shows.
    if (offered && HaveConvert(typeName, row->szName) != 0) names.push_back(row->szName);
  }
  return names;
}

NRTypeErrors CNRCoreFieldTypeMapping::GetCorrect(const std::u16string& /*unused*/) {
  // With no column under edit there is nothing to fault, so the answer is nrteCorrect.
  return m_pFieldInfo != nullptr ? m_pFieldInfo->GetCorrect() : nrteCorrect;
}

void CNRCoreFieldTypeMapping::SetCorrect(NRTypeErrors correct) {
  if (m_pFieldInfo != nullptr) m_pFieldInfo->SetCorrect(correct);
}

CNRFieldInfo* CNRCoreFieldTypeMapping::ApplyType(const CreateTypeRules& rules,
                                                 const std::u16string& objectID,
                                                 const std::u16string& typeName) {
  // The ID selects only the first state, while the changes go to m_pFieldInfo, so callers pass the
  // ID of the column under edit. No verdict is made here; GetErrors does that, directly or through
  // UpdateLength and ApplyScale.
  if (rules.refuseEmptyArguments && (objectID.empty() || typeName.empty())) return nullptr;
  // Only the column's own first state may shape it: without one nothing is applied, and no
  // other column's state stays current for a later verdict.
  m_pObjInfo = FindKeptCopy(objectID);
  CNRFieldInfo* kept = AsField(m_pObjInfo);
  if (kept == nullptr || m_pFieldInfo == nullptr) return nullptr;

  // Set before the lookup because rowByColumnType reads the type back from the column.
  m_pFieldInfo->SetSQLType(typeName);
  const _FIELDTYPESMAP* row =
      GetTypeFromMap(rules.rowByColumnType ? m_pFieldInfo->GetSQLType() : typeName);
  if (row == nullptr && rules.refuseWithoutRow) return nullptr;

  // DB2's REAL has no default length, so the strict rules set length -1 and scale 0. For DECIMAL,
  // which has one, length and scale stay as they were.
  if (row != nullptr && row->nDefaultLength == -1) {
    m_pFieldInfo->SetSQLLength(rules.lengthWithoutRowLength);
    if (rules.resetScale && m_pFieldInfo->HaveScale()) m_pFieldInfo->SetSQLScale(0);
  }
  if (rules.takeAutoIncrement) {
    // Read from the first state, not the edited column: an identity column moved from DB2's
    // INTEGER to DECIMAL loses the flag and regains it on return to INTEGER. A column that began
    // without identity never gains it.
    const bool keep = kept->GetAutoIncrement() != 0 && row != nullptr && row->bAutoIncrement == 1;
    m_pFieldInfo->SetAutoIncrement(keep ? 1 : 0);
  }
  if (rules.takeNullable) m_pFieldInfo->SetNULLable(kept->GetNULLable());
  return m_pFieldInfo;
}

void CNRCoreFieldTypeMapping::UpdateLength(std::u16string text) {
  if (m_pFieldInfo == nullptr) return;
  const _FIELDTYPESMAP* row = GetTypeFromMap(m_pFieldInfo->GetSQLType());
  // For a type without a length, or one the map lacks, the text is ignored, but the verdict is
  // still renewed.
  if (row != nullptr && row->nDefaultLength != -1) m_pFieldInfo->SetSQLLength(ReadLeadingInt(text));
  GetErrors();
}

void CNRCoreFieldTypeMapping::ApplyScale(const std::u16string& text) {
  if (m_pFieldInfo == nullptr) return;
  if (m_pFieldInfo->HaveScale()) m_pFieldInfo->SetSQLScale(ReadLeadingInt(text));
  GetErrors();
}

void CNRCoreFieldTypeMapping::GetErrors() {
  // m_pObjInfo is set by ApplyType, so before the first successful selection this returns and
  // leaves the stored verdict as it is.
  CNRFieldInfo* kept = AsField(m_pObjInfo);
  if (kept == nullptr || m_pFieldInfo == nullptr) return;  // nothing to judge against

  const std::u16string oldType = kept->GetTypeName();
  const std::u16string newType = m_pFieldInfo->GetSQLType();
  const std::int32_t oldClass = kept->GetStoredDataType();
  const std::int32_t newClass = m_pFieldInfo->GetDataType();
  const _FIELDTYPESMAP* row = GetTypeFromMap(newType);
  const std::int32_t newLength = m_pFieldInfo->GetSQLLength();

  // Going from length 50 to 20 counts as shorter. So does a length below the row's default when
  // the row states no maximum: DB2's INTEGER has default 1, so 0 is shorter.
  const bool shorter =
      kept->HaveLength() && m_pFieldInfo->HaveLength() &&
      (kept->GetLength() > newLength ||
       (row != nullptr && row->nMaxLength == -1 && row->nDefaultLength > newLength));
  const bool identityLost = kept->GetAutoIncrement() != 0 && row != nullptr &&
                            row->bAutoIncrement == 0;

  NRTypeErrors verdict = nrteCorrect;
  if (oldClass == newClass || newClass == dtText || newClass == dtBinary) {
    // Judged inside the first state's class, so a text or binary type that class lacks passes.
    const std::int32_t sourceRank = RankIn(oldClass, oldType);
    const std::int32_t targetRank = RankIn(oldClass, newType);
    // A rank of 0 means the first state's class has no such type, and the verdict stays
    // nrteCorrect, as when INTEGER becomes VARCHAR on DB2.
    if (sourceRank != 0 && targetRank != 0) {
      // On DB2, INTEGER (4) to SMALLINT (2) is narrower. DECIMAL to NUMERIC ties at 8, so length
      // decides: 10 to 5 is narrower. Identity is looked at only when neither applies.
      if (sourceRank > targetRank || (sourceRank == targetRank && shorter)) {
        verdict = nrteTypeNarrower;
      } else if (identityLost) {
        verdict = nrteIdentityLost;
      }
    }
  } else if (shorter) {
    // A change to another class that is neither text nor binary is never nrteCorrect; a shorter
    // length is reported ahead of a lost identity.
    verdict = nrteOtherValueClassShorter;
  } else if (identityLost) {
    verdict = nrteOtherValueClassIdentityLost;
  } else {
    verdict = nrteOtherValueClass;
  }
  // Stored on every completed run, so a verdict from an earlier choice is replaced even when the
  // new one is nrteCorrect.
  SetCorrect(verdict);
}
