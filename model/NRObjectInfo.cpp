/*
 * Holds the state that schema objects have in common and moves it between memory, the serializer
 * and other objects. Names and type texts are stored as they were given and shaped by the case
 * mode when they are read, so changing the mode needs no rewriting of the texts. Serialize and
 * UnSerialize must agree on section names, keys and nesting. Copying comes in two forms: the copy
 * constructor takes the stored fields as they are, while CopyCommonProperties goes through the
 * other object's getters.
 */
#include "model/NRObjectInfo.h"

#include "platform/text/Guid.h"
#include "platform/text/Text.h"

CNRObjectInfo::CNRObjectInfo() { GenerateID(); }

// The copy keeps the ID of its source; GenerateID runs only in the default constructor. A copy
// that must be told apart from its source needs a GenerateID call of its own.
CNRObjectInfo::CNRObjectInfo(const CNRObjectInfo& other) = default;

CNRObjectInfo::~CNRObjectInfo() = default;

std::int32_t CNRObjectInfo::GetSelected() { return m_nSelected; }
void CNRObjectInfo::SetSelected(std::int32_t selected) { m_nSelected = selected; }
std::int16_t CNRObjectInfo::GetCaseMode() { return m_nCaseMode; }
void CNRObjectInfo::SetCaseMode(std::int16_t mode) { m_nCaseMode = mode; }
std::u16string CNRObjectInfo::GetID() { return m_strID; }
void CNRObjectInfo::SetID(std::u16string id) { m_strID = std::move(id); }

void CNRObjectInfo::GenerateID() {
  // When no GUID can be made the ID stays as it was, which for a newly constructed object means
  // empty.
  if (auto guid = nr::NewGuidText()) m_strID = std::move(*guid);
}

std::u16string CNRObjectInfo::ShapeName(const std::u16string& name, std::int16_t caseMode) {
  switch (caseMode) {
    case 1: return nr::ToUpper(name);
    case 2: return nr::ToLower(name);
    case 3: {
      // Mixed case to lower-case words: an upper-case letter after the start that does
      // not follow "_" gets an "_" before it; everything else is lowered. Only A-Z count.
      auto isUpper = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
      auto lower = [&](char16_t c) { return isUpper(c) ? static_cast<char16_t>(c + 32) : c; };
      std::u16string s = name;
      // The size is read again on each pass because the text grows. After an insert, position i
      // holds the "_", and the next pass finds the same letter behind it and lowers it. "OrderID"
      // goes through "order_ID" and "order_i_D" to "order_i_d": each capital of a run counts as a
      // word.
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (!isUpper(s[i]) || i == 0) s[i] = lower(s[i]);
        else if (s[i - 1] == u'_') s[i] = lower(s[i]);
        else s.insert(i, 1, u'_');
      }
      return s;
    }
    default: return name;
  }
}

std::u16string CNRObjectInfo::ShapeType(const std::u16string& type) const {
  // Mode 3 leaves types alone, since splitting at capitals would break them: "INT" would become
  // "i_n_t".
  return m_nCaseMode == 1 || m_nCaseMode == 2 ? ShapeName(type, m_nCaseMode) : type;
}

// Returns the shaped text, not the stored one; GetStoredName gives the name as it was set.
std::u16string CNRObjectInfo::GetName() { return ShapeName(m_strName, m_nCaseMode); }
void CNRObjectInfo::SetName(std::u16string name) { m_strName = std::move(name); }
std::u16string CNRObjectInfo::GetSrcName() { return m_strSrcName; }
void CNRObjectInfo::SetSrcName(std::u16string name) { m_strSrcName = std::move(name); }
DBTypes CNRObjectInfo::GetDBType() { return static_cast<DBTypes>(0); }
std::u16string CNRObjectInfo::GetType() { return ShapeType(m_strType); }
// Blanks around the type are cut here and in SetTypeMapped. UnSerialize and CopyCommonProperties
// assign the fields directly and do not trim.
void CNRObjectInfo::SetType(std::u16string type) { m_strType = nr::Trim(type); }
// Goes through the virtual GetType, so a class that overrides GetType changes the type name too.
// SetTypeName relies on SetType in the same way.
std::u16string CNRObjectInfo::GetTypeName() { return GetType(); }
void CNRObjectInfo::SetTypeName(std::u16string type) { SetType(std::move(type)); }
std::u16string CNRObjectInfo::GetTypeMappedString() { return ShapeType(m_strTypeMappedString); }
std::u16string CNRObjectInfo::GetTypeMapped() { return ShapeType(m_strTypeMapped); }
void CNRObjectInfo::SetTypeMapped(std::u16string type) { m_strTypeMapped = nr::Trim(type); }
std::int32_t CNRObjectInfo::GetLength() { return m_nLength; }
void CNRObjectInfo::SetLength(std::int32_t length) { m_nLength = length; }
std::int32_t CNRObjectInfo::GetLengthMapped() { return m_nLengthMapped; }
void CNRObjectInfo::SetLengthMapped(std::int32_t length) { m_nLengthMapped = length; }
std::int32_t CNRObjectInfo::GetScale() { return m_nScale; }
void CNRObjectInfo::SetScale(std::int32_t scale) { m_nScale = scale; }
std::int32_t CNRObjectInfo::GetScaleMapped() { return m_nScaleMapped; }
void CNRObjectInfo::SetScaleMapped(std::int32_t scale) { m_nScaleMapped = scale; }
std::int32_t CNRObjectInfo::GetState() { return m_nState; }
void CNRObjectInfo::SetState(std::int32_t state) { m_nState = state; }
NRTypeErrors CNRObjectInfo::GetCorrect() { return static_cast<NRTypeErrors>(m_nCorrect); }
void CNRObjectInfo::SetCorrect(NRTypeErrors correct) { m_nCorrect = correct; }
std::int32_t CNRObjectInfo::GetDbTypeSrcLast() { return m_nDbTypeSrcLast; }
void CNRObjectInfo::SetDbTypeSrcLast(std::int32_t kind) { m_nDbTypeSrcLast = kind; }
std::int32_t CNRObjectInfo::GetDbTypeSrcCur() { return m_nDbTypeSrcCur; }
void CNRObjectInfo::SetDbTypeSrcCur(std::int32_t kind) { m_nDbTypeSrcCur = kind; }
std::int32_t CNRObjectInfo::GetAutoIncrMapped() { return m_nAutoIncrMapped; }
void CNRObjectInfo::SetAutoIncrMapped(std::int32_t value) { m_nAutoIncrMapped = value; }
std::int32_t CNRObjectInfo::GetUnsignedMapped() { return m_nUnsignedMapped; }
void CNRObjectInfo::SetUnsignedMapped(std::int32_t value) { m_nUnsignedMapped = value; }
std::int32_t CNRObjectInfo::GetIndexOff() { return m_nIndexOff; }
void CNRObjectInfo::SetIndexOff(std::int32_t value) { m_nIndexOff = value; }
// A negative result means that names have no limit; TruncateName then leaves the name alone.
std::int32_t CNRObjectInfo::GetMaxNameLength() { return -1; }
int CNRObjectInfo::HasQuerySource() { return 1; }

void CNRObjectInfo::Serialize(CNRSerializer* s) {
  // Opened with create, which in the in-memory serializer replaces a section of that name, so
  // saving again leaves no old keys behind. The ID and the two query marks are not written.
  s->OpenSection(u"Options", 1);
  s->WriteInt(u"Selected", m_nSelected);
  // The key "LowerCase" holds the whole case mode, 0 to 3, not a yes or no. UnSerialize reads the
  // same key.
  s->WriteInt(u"LowerCase", static_cast<std::int32_t>(m_nCaseMode));
  s->CloseSection();

  s->OpenSection(u"Common", 1);
  // The stored name is written without shaping, so the original spelling survives a save and a
  // load whatever the case mode.
  s->WriteString(u"Name", m_strName, 0);
  s->WriteString(u"Type", m_strType, 0);
  s->WriteString(u"TypeMapped", m_strTypeMapped, 0);
  s->WriteString(u"TypeMappedString", m_strTypeMappedString, 0);
  s->WriteString(u"SrcName", m_strSrcName, 0);
  s->WriteInt(u"Length", m_nLength);
  s->WriteInt(u"LengthMapped", m_nLengthMapped);
  s->WriteInt(u"Scale", m_nScale);
  s->WriteInt(u"ScaleMapped", m_nScaleMapped);
  s->WriteInt(u"DataType", m_nDataType);
  s->WriteInt(u"State", m_nState);
  s->WriteInt(u"Correct", m_nCorrect);
  s->WriteInt(u"DbTypeSrcLast", m_nDbTypeSrcLast);
  s->WriteInt(u"DbTypeSrcCur", m_nDbTypeSrcCur);
  s->WriteInt(u"AutoIncrMapped", m_nAutoIncrMapped);
  s->WriteInt(u"UnsignedMapped", m_nUnsignedMapped);
  s->WriteInt(u"IndexOff", m_nIndexOff);
  s->CloseSection();
}

void CNRObjectInfo::UnSerialize(CNRSerializer* s, CNRClassFactory* /*factory*/) {
  s->OpenSection(u"Options", 0);
  // This read must come before the one in "Common", which uses its result as the default. A source
  // name found there wins, and otherwise the one read here stays.
  m_strSrcName = s->ReadString(u"SrcName", u"", 0);  // older files kept the source name here
  m_nSelected = s->ReadInt(u"Selected", 1);
  // Only the low 16 bits are kept, to fit the field: a stored 3 stays 3, and 65539 (0x10003) also
  // gives 3.
  m_nCaseMode = static_cast<std::int16_t>(s->ReadInt(u"LowerCase", 0) & 0xFFFF);
  s->CloseSection();

  s->OpenSection(u"Common", 0);
  m_strName = s->ReadString(u"Name", u"", 0);
  m_strType = s->ReadString(u"Type", u"", 0);
  m_strTypeMapped = s->ReadString(u"TypeMapped", u"", 0);
  m_strTypeMappedString = s->ReadString(u"TypeMappedString", u"", 0);
  m_strSrcName = s->ReadString(u"SrcName", m_strSrcName, 0);
  // Lengths and scales default to the values the object already has, so a missing key leaves -1 as
  // the length of a new object. The numbers from DataType on fall back to 0 instead.
  m_nLength = s->ReadInt(u"Length", m_nLength);
  m_nLengthMapped = s->ReadInt(u"LengthMapped", m_nLengthMapped);
  m_nScale = s->ReadInt(u"Scale", m_nScale);
  m_nScaleMapped = s->ReadInt(u"ScaleMapped", m_nScaleMapped);
  m_nDataType = s->ReadInt(u"DataType", 0);
  m_nState = s->ReadInt(u"State", 0);
  m_nCorrect = s->ReadInt(u"Correct", 0);
  m_nDbTypeSrcLast = s->ReadInt(u"DbTypeSrcLast", 0);
  m_nDbTypeSrcCur = s->ReadInt(u"DbTypeSrcCur", 0);
  m_nAutoIncrMapped = s->ReadInt(u"AutoIncrMapped", 0);
  m_nUnsignedMapped = s->ReadInt(u"UnsignedMapped", 0);
  m_nIndexOff = s->ReadInt(u"IndexOff", 0);
  s->CloseSection();
}

void CNRObjectInfo::CopyCommonProperties(CNRObjectInfo* other) {
  // The getter hands over the shaped name. With case mode 1, "OrderID" arrives as "ORDERID", and
  // setting the mode back to 0 on this object does not restore the old spelling. The ID and the
  // source name are not copied and stay this object's own.
  m_strName = other->GetName();
  m_strType = other->GetTypeName();
  m_strTypeMapped = other->GetTypeMapped();
  m_strTypeMappedString = other->GetTypeMappedString();
  m_nLength = other->GetLength();
  m_nLengthMapped = other->GetLengthMapped();
  m_nScale = other->GetScale();
  m_nScaleMapped = other->GetScaleMapped();
  // Takes the stored number through a non-virtual getter, so no subclass can alter it on the way.
  m_nDataType = other->GetStoredDataType();
  m_nState = other->GetState();
  m_nCorrect = other->GetCorrect();
  m_nDbTypeSrcLast = other->GetDbTypeSrcLast();
  m_nDbTypeSrcCur = other->GetDbTypeSrcCur();
  m_nSelected = other->GetSelected();
  m_nCaseMode = other->GetCaseMode();
  m_nAutoIncrMapped = other->GetAutoIncrMapped();
  m_nUnsignedMapped = other->GetUnsignedMapped();
  m_nIndexOff = other->GetIndexOff();
}

void CNRObjectInfo::TruncateName() {
  const std::int32_t max = GetMaxNameLength();
  if (max < 0) return;
  // The shaped name is measured because mode 3 can lengthen it: "OrderID" has 7 characters, but
  // "order_i_d" has 9. With a limit of 8 the stored name becomes "order_i_", so the original
  // spelling is lost. A name within the limit is left as stored.
  std::u16string shaped = GetName();
  if (shaped.size() > static_cast<std::size_t>(max)) SetName(shaped.substr(0, max));
}
