/*
 * Describes one DB2 column and writes its type, nullability, identity and default as SQL.
 * m_strSQLType steers nearly everything: whether a length or scale is written, how a default is
 * read and how a date is spelled, so it has to be set before SetDefault. A default goes from
 * SetDefault into m_Default, from there through GetDB2Default, which decides whether it has a
 * literal, and into Definition. GetCorrect checks the column against its table, and operator==
 * compares it with another DB2 column.
 */
#include "engines/db2/model/NRDB2FieldInfo.h"

#include <algorithm>
#include <initializer_list>

#include "engines/db2/model/NRDB2Names.h"
#include "engines/db2/NRDB2Sql.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// Ignores case, so type names match however the source spelled them.
bool IsOneOf(const std::u16string& type, std::initializer_list<std::u16string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::u16string_view n) { return nr::EqualsNoCase(type, n); });
}

}  // namespace

// Names each member of this class; a new one must be added here and in operator=, or copies lose
// it.
CNRDB2FieldInfo::CNRDB2FieldInfo(const CNRDB2FieldInfo& other)
    : CNRFieldInfo(other),
      m_strSQLType(other.m_strSQLType),
      m_strSrcType(other.m_strSrcType),
      m_nSQLLength(other.m_nSQLLength),
      m_nSQLScale(other.m_nSQLScale),
      m_nNullable(other.m_nNullable),
      m_nIdentity(other.m_nIdentity),
      m_Default(other.m_Default) {}

CNRDB2FieldInfo& CNRDB2FieldInfo::operator=(const CNRDB2FieldInfo& other) {
  if (this == &other) return *this;
  // Base members are assigned one by one as well, so a member added to the base class needs a line
  // here. m_pTable is copied as a pointer, which leaves both objects referring to the same table.
  m_strID = other.m_strID;
  m_strSrcName = other.m_strSrcName;
  m_strType = other.m_strType;
  m_strTypeMapped = other.m_strTypeMapped;
  m_strTypeMappedString = other.m_strTypeMappedString;
  m_nLength = other.m_nLength;
  m_nLengthMapped = other.m_nLengthMapped;
  m_nScale = other.m_nScale;
  m_nScaleMapped = other.m_nScaleMapped;
  m_nDataType = other.m_nDataType;
  m_nState = other.m_nState;
  m_nCorrect = other.m_nCorrect;
  m_nDbTypeSrcLast = other.m_nDbTypeSrcLast;
  m_nDbTypeSrcCur = other.m_nDbTypeSrcCur;
  m_nAutoIncrMapped = other.m_nAutoIncrMapped;
  m_nUnsignedMapped = other.m_nUnsignedMapped;
  m_nIndexOff = other.m_nIndexOff;
  m_strName = other.m_strName;
  m_nSelected = other.m_nSelected;
  m_nCaseMode = other.m_nCaseMode;
  m_nResolvedMark = other.m_nResolvedMark;
  m_nAliasMark = other.m_nAliasMark;
  m_pTable = other.m_pTable;
  m_strSQLType = other.m_strSQLType;
  m_strSrcType = other.m_strSrcType;
  m_nSQLLength = other.m_nSQLLength;
  m_nSQLScale = other.m_nSQLScale;
  m_nNullable = other.m_nNullable;
  m_nIdentity = other.m_nIdentity;
  m_Default = other.m_Default;
  return *this;
}

CNRDB2FieldInfo::~CNRDB2FieldInfo() = default;

std::u16string CNRDB2FieldInfo::GetName() { return nrdb2::ShapeStoredName(*this); }

int CNRDB2FieldInfo::HaveLength() {
  return IsOneOf(m_strSQLType, {u"CHARACTER", u"FLOAT", u"DECFLOAT", u"DECIMAL", u"DEC", u"NUMERIC", u"NUM", u"CHAR",
                                u"VARCHAR", u"BLOB", u"CLOB", u"DBCLOB", u"GRAPHIC", u"VARGRAPHIC", u"BINARY",
                                u"VARBINARY", kCharForBitData, kVarcharForBitData});
}

int CNRDB2FieldInfo::HaveScale() {
  // A scale of 0 counts as none: DECIMAL(10) and DECIMAL(10,0) are the same type in DB2.
  return IsOneOf(m_strSQLType, {u"DECIMAL", u"DEC", u"NUMERIC", u"NUM"}) && m_nSQLScale > 0;
}

// DB2 does not accept a DEFAULT clause on an identity column, whose values it generates itself.
int CNRDB2FieldInfo::HaveDefault() { return !m_nIdentity && !nr::EqualsNoCase(m_strSQLType, u"BLOB"); }

// Turns the long spellings into the short ones that the type lists of this class use, such as
// CHARACTER VARYING into VARCHAR. A name without an entry comes back unchanged, case included.
std::u16string CNRDB2FieldInfo::CorrectSQLSynonymous(const std::u16string& type) {
  static const std::pair<std::u16string_view, std::u16string_view> kSynonyms[] = {
      {u"GRAPHIC VARYING", u"VARGRAPHIC"},     {u"CHARACTER VARYING", u"VARCHAR"},
      {u"DOUBLE PRECISION", u"DOUBLE"},        {u"BINARY LARGE OBJECT", u"BLOB"},
      {u"CHARACTER LARGE OBJECT", u"CLOB"},
  };
  for (const auto& [given, stored] : kSynonyms)
    if (nr::EqualsNoCase(type, given)) return std::u16string(stored);
  return type;
}

DataTypes CNRDB2FieldInfo::GetDataType(std::u16string typeName) {
  // Upper-cased once so that the lists below can be compared exactly; names added to them must be
  // in upper case. A type found in no list counts as text.
  const std::u16string name = nr::ToUpper(typeName);
  auto in = [&](std::initializer_list<std::u16string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (in({u"CHARACTER", u"VARCHAR", u"CHARACTER LARGE OBJECT", u"GRAPHIC", u"VARGRAPHIC", u"DBCLOB"})) return dtText;
  if (in({u"CLOB", u"BINARY", u"VARBINARY", u"BLOB", u"BINARY LARGE OBJECT", u"XML", kCharForBitData,
          kVarcharForBitData}))
    return dtBinary;
  if (in({u"SMALLINT", u"INTEGER", u"INT", u"BIGINT", u"DECIMAL", u"NUMERIC", u"DECFLOAT", u"DOUBLE PRECISION",
          u"REAL", u"DOUBLE"}))
    return dtNumber;
  if (in({u"DATE", u"TIME", u"TIMESTAMP"})) return dtDateTime;
  return dtText;
}

std::u16string CNRDB2FieldInfo::GetDB2TypeString() {
  // Bytes kept in a character column: the length stands before FOR BIT DATA.
  std::u16string type = m_strSQLType, suffix;
  if (nr::EqualsNoCase(type, kCharForBitData) || nr::EqualsNoCase(type, kVarcharForBitData)) {
    // The 13 characters are " FOR BIT DATA" with its leading space. Cutting them off lets the
    // length go in between, so a length of 20 gives VARCHAR(20) FOR BIT DATA.
    suffix = type.substr(type.size() - 13);
    type.resize(type.size() - 13);
  }
  std::u16string text = type;
  if (NeedLength()) {
    // For a DECIMAL of length 10, scale 2 gives (10,2) and scale 0 gives (10).
    text += nr::Format(u"(%d", m_nSQLLength);
    if (HaveScale()) text += nr::Format(u",%d", m_nSQLScale);
    text += u")";
  }
  // Fractional digits other than DB2's default 6 (a scale of 0 stands for the default).
  if (nr::EqualsNoCase(type, u"TIMESTAMP") && m_nSQLScale > 0 && m_nSQLScale != 6)
    text += nr::Format(u"(%d)", m_nSQLScale);
  return text + suffix;
}

// The parts are separated by commas, as in INTEGER, NOT NULL, IDENTITY, so this text does not fit
// into a column definition; Definition builds that one.
std::u16string CNRDB2FieldInfo::GetSQLTypeString() {
  std::u16string text = GetDB2TypeString() + (m_nNullable ? u", NULL" : u", NOT NULL");
  if (m_nIdentity) text += u", IDENTITY";
  return text;
}

// Dates go in DB2's ISO form of the column's type; an unreadable date has no literal.
std::u16string CNRDB2FieldInfo::DateLiteral() {
  CNRDateTime date;
  const char16_t* text = m_Default.GetWideString();
  // The stored text is parsed again here, and the empty result tells GetDB2Default to leave the
  // default out.
  if (!text || !date.ParseDateTime(text)) return std::u16string();
  if (nr::EqualsNoCase(m_strSQLType, u"DATE")) return nrdb2::QuoteLiteral(date.Format(u"%Y-%m-%d"));
  if (nr::EqualsNoCase(m_strSQLType, u"TIME")) return nrdb2::QuoteLiteral(date.Format(u"%H:%M:%S"));
  return nrdb2::QuoteLiteral(date.Format(u"%Y-%m-%d %H:%M:%S"));
}

// Returns false when the column gets no DEFAULT clause, and leaves literal untouched then. The
// type of m_Default, not the column's type, decides whether the text is quoted.
bool CNRDB2FieldInfo::GetDB2Default(std::u16string& literal) {
  if (!HaveDefault() || m_Default.IsNULL() || m_Default.GetType() == dtNone) return false;
  const char16_t* raw = m_Default.GetWideString();
  std::u16string text = raw ? raw : u"";
  switch (m_Default.GetType()) {
    case dtNumber:
      // Numbers go out unquoted with a decimal point. Registers such as CURRENT DATE take this
      // path too, because SetDefault stores them as dtNumber; in quotes they would be plain
      // strings.
      nr::ReplaceAll(text, u",", u".");
      literal = text;
      return true;
    case dtDateTime: {
      std::u16string date = DateLiteral();
      if (date.empty()) return false;
      literal = date;
      return true;
    }
    default:
      // An empty text still yields a literal, since an empty default differs from having none.
      literal = nrdb2::QuoteLiteral(text);
      return true;
  }
}

// With alwaysNotNull set, m_nNullable is ignored. A required DECIMAL of length 10 and scale 2 with
// default 1,5 becomes DECIMAL(10,2) NOT NULL DEFAULT 1.5.
std::u16string CNRDB2FieldInfo::Definition(bool alwaysNotNull) {
  std::u16string text = GetDB2TypeString() + (m_nNullable && !alwaysNotNull ? u" NULL" : u" NOT NULL");
  // BY DEFAULT lets an INSERT supply its own value, so rows can keep their existing numbers;
  // GENERATED ALWAYS would refuse them.
  if (m_nIdentity) text += u" GENERATED BY DEFAULT AS IDENTITY";
  std::u16string literal;
  if (GetDB2Default(literal)) text += nr::Format(u" DEFAULT %s", literal);
  return text;
}

std::u16string CNRDB2FieldInfo::GetDB2FieldFullDefenition() { return Definition(false); }
std::u16string CNRDB2FieldInfo::GetDB2FieldFullDefenitionSecond() { return Definition(true); }

void CNRDB2FieldInfo::SetDefault(std::u16string value, std::u16string) {
  const DataTypes kind = GetDataType();
  // Stored as plain text first. The branches below replace it for numbers, booleans and dates;
  // other kinds keep the text as given.
  m_Default.SetWideString(value, kind);
  if (kind == dtNumber || kind == dtBoolean) {
    std::u16string number = value;  // a decimal comma is a decimal point here
    nr::ReplaceAll(number, u",", u".");
    // A text that is no number (the keyword NULL, an expression) gives no default: a 0 in its
    // place would be a value the source never had.
    if (const auto parsed = nr::ParseDouble(number)) {
      m_Default.SetDouble(*parsed, kind);
    } else {
      // A fresh variant drops the text stored above, and the kind is set again on the null.
      m_Default = CNRVariant();
      m_Default.SetType(kind);
    }
  } else if (kind == dtDateTime) {
    if ((nr::EqualsNoCase(m_strSQLType, u"TIMESTAMP") && nr::EqualsNoCase(value, u"getdate()")) ||
        value == u"CURRENT_TIMESTAMP" || value == u"CURRENT TIMESTAMP" || value == u"CURRENT DATE" ||
        value == u"CURRENT TIME") {
      // DB2 refuses CURRENT TIMESTAMP as the default of a DATE or TIME column (SQL0574N),
      // which would leave the table uncreated: those columns take the register of their own type.
      const std::u16string reg = nr::EqualsNoCase(m_strSQLType, u"DATE")   ? u"CURRENT DATE"
                                 : nr::EqualsNoCase(m_strSQLType, u"TIME") ? u"CURRENT TIME"
                                                                           : u"CURRENT TIMESTAMP";
      // The dtNumber tag keeps the register name unquoted in GetDB2Default. As dtDateTime it would
      // be sent to DateLiteral and parsed as a date.
      m_Default.SetWideString(reg, dtNumber);
    } else {
      CNRDateTime date;
      // The outcome is not tested here; whether the default gets a literal is settled later in
      // DateLiteral.
      date.ParseDateTime(value);
      m_Default.SetDateTime(date, dtDateTime);
    }
  }
}

void CNRDB2FieldInfo::SetDefault(CNRVariant* value, std::u16string) {
  if (!value || value->IsNULL()) {
    // A missing value becomes a null that still carries the column's type, and GetDB2Default then
    // gives no clause.
    m_Default = CNRVariant();
    m_Default.SetType(GetDataType());
    return;
  }
  const char16_t* text = value->GetWideString();
  // Goes through the text overload, so typed values get the same treatment of commas, registers
  // and dates.
  SetDefault(std::u16string(text ? text : u""), std::u16string());
}

// Checks run in a fixed order and the first problem found is returned, so later ones show up only
// once it is solved.
NRTypeErrors CNRDB2FieldInfo::GetCorrect() {
  const std::u16string name = GetName();
  if (name.size() > 64) return nrteNameTooLong;
  if (GetDataType() == dtText && HaveLength() && !m_Default.IsNULL()) {
    std::u16string text = m_Default.GetWideString();
    // Backslashes are left out of the count: with a length of 2, the default a\b passes as two
    // characters. The text is a copy, so m_Default keeps them.
    nr::ReplaceAll(text, u"\\", u"");
    if (static_cast<std::int64_t>(text.size()) > m_nSQLLength) return nrteDefaultTooLong;
  }
  if (CNRTableInfo* table = m_pTable) {
    if (nrdb2::HasGarbage(table->GetDatabase(), name)) return nrteGarbageInName;
    // Applies only when the structure is copied: an identity column then needs a selected index
    // that contains it. An index that is not selected would not be created and does not count.
    if (table->GetCopyStructure() && m_nIdentity) {
      bool indexed = false;
      for (CNRIndexInfo* index : table->m_Indexes)
        if (index && index->GetSelected() && index->GetIndexFieldByName(name)) indexed = true;
      if (!indexed) return nrteIdentityNotIndexed;
    }
    // Concerns rows added to a table that is kept: a NOT NULL column without a default that is
    // left out would make each INSERT fail.
    if (!table->GetOverwriteTable() && table->GetSelected() && !m_nNullable && !GetSelected() && m_Default.IsNULL())
      return nrteRequiredFieldNotSelected;
  }
  return nrdb2::StoredCorrect(*this);
}

bool CNRDB2FieldInfo::operator==(CNRObjectInfo& otherObject) {
  // The other column is read through the base class interface, and any type of database other than
  // DB2 is unequal at once.
  auto* other = dynamic_cast<CNRFieldInfo*>(&otherObject);
  if (!other || other->GetDBType() != dbDB2) return false;
  // Names must match exactly, while type names may differ in case.
  if (GetName() != other->GetName()) return false;
  if (!nr::EqualsNoCase(m_strSQLType, other->GetSQLType())) return false;
  if (m_nNullable != other->GetNULLable() || GetUnsigned() != other->GetUnsigned() ||
      m_nIdentity != other->GetAutoIncrement())
    return false;
  // Length counts only for types that carry one, so two INTEGER columns with different stored
  // lengths can still be equal.
  if (other->HaveLength() && m_nSQLLength != other->GetSQLLength()) return false;
  if (other->HaveScale() && m_nSQLScale != other->GetSQLScale()) return false;
  if (other->HaveDefault() && !(m_Default == *other->GetDefault())) return false;
  return true;
}
