#pragma once
// Field-type map of one destination engine kind: the column types a user may give a
// destination column, what choosing one does to the column description, and a verdict on
// whether the change can lose data. Subclasses build the rows and supply the engine's rules.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/NRModelTypes.h"
#include "model/NRObjectInfo.h"

class CNRFieldInfo;

// One row of a type map. A plain record: the option panes read its fields directly.
struct _FIELDTYPESMAP {
  constexpr _FIELDTYPESMAP(const char16_t* name, std::int32_t category, std::int32_t rank,
                           std::int32_t defaultLength, std::int32_t minLength,
                           std::int32_t maxLength, std::int32_t autoIncrement, std::int32_t flag1,
                           std::int32_t flag2)
      : szName(name),
        nCategory(category),
        nRank(rank),
        nDefaultLength(defaultLength),
        nMinLength(minLength),
        nMaxLength(maxLength),
        bAutoIncrement(autoIncrement),
        nFlag1(flag1),
        nFlag2(flag2) {}

  const char16_t* szName;       // upper case; "SEPARATOR" marks a group boundary; never freed
  std::int32_t nCategory;       // DataTypes value
  std::int32_t nRank;           // capacity inside the category: larger holds more
  std::int32_t nDefaultLength;  // proposed length; -1 when the type takes none
  std::int32_t nMinLength;      // -1 none
  std::int32_t nMaxLength;      // -1 no stated maximum
  std::int32_t bAutoIncrement;  // the type can carry an identity column
  std::int32_t nFlag1;
  std::int32_t nFlag2;          // 0 for large-object types, which no index may hold
};

class CNRCoreFieldTypeMapping {
 public:
  // Entries point at the rows' constant names and stay valid while the mapping lives.
  using NameList = std::vector<const char16_t*>;

  static constexpr char16_t kSeparator[] = u"SEPARATOR";

  CNRCoreFieldTypeMapping(const CNRCoreFieldTypeMapping&) = delete;
  CNRCoreFieldTypeMapping& operator=(const CNRCoreFieldTypeMapping&) = delete;

  virtual ~CNRCoreFieldTypeMapping();
  virtual void CreateMap() = 0;
  // Types a column of that type can change to, in its category; never the type itself.
  virtual NameList LoadMap(std::u16string typeName);
  // Makes the column the one under edit, then the types offered for it, with separators.
  virtual NameList LoadMap(CNRFieldInfo* field);
  virtual NameList LoadSafeMap(std::u16string typeName);
  virtual NameList LoadSafeMap(CNRFieldInfo* field);
  // Makes the column the one under edit and keeps a copy of its first state.
  virtual void SetOriginalFieldInfo(CNRFieldInfo* field);
  virtual std::vector<std::u16string> GetCompleteMap();
  // Gives the column under edit the new type; null when the ID has no kept first state.
  virtual CNRFieldInfo* CreateType(std::u16string objectID, std::u16string typeName) = 0;
  virtual void DeleteType(std::u16string objectID);
  virtual const _FIELDTYPESMAP* GetTypeFromMap(std::u16string typeName);
  virtual void UpdateLength(std::u16string text);
  virtual void UpdateScale(std::u16string text) = 0;
  // Judges the column under edit against its kept first state and stores the verdict.
  virtual void GetErrors();
  virtual void SetDBMSVersion(std::u16string version);

 protected:
  CNRCoreFieldTypeMapping() = default;
  explicit CNRCoreFieldTypeMapping(std::u16string version) : m_strDBMSVersion(std::move(version)) {}

  virtual void Clear();
  // 0 when the destination engine cannot change a column of type `from` to `to`.
  virtual int HaveConvert(std::u16string from, std::u16string to) = 0;

  CNRObjectInfo* GetObjInfo(const std::u16string& objectID);
  void AddObjInfo(CNRObjectInfo* object);
  std::u16string GetObjID() const { return m_strObjID; }
  void SetObjID(std::u16string objectID) { m_strObjID = std::move(objectID); }
  NRTypeErrors GetCorrect(const std::u16string& unused);
  void SetCorrect(NRTypeErrors correct);

  // How an engine's CreateType adapts the column to the chosen row.
  struct CreateTypeRules {
    bool refuseEmptyArguments;      // an empty ID or type name gives null at once
    bool rowByColumnType;           // the row is looked up by the column's SQL type once set
    bool refuseWithoutRow;          // no row: null, though the new SQL type stays set
    std::int32_t lengthWithoutRowLength;  // SQL length of a type that takes no length
    bool resetScale;                // a type without length also gets scale 0
    bool takeAutoIncrement;         // identity kept only when the first state and the row allow it
    bool takeNullable;              // NULL-ability taken from the first state
  };
  // DB2, MS SQL Server, Oracle, SQLite and Firebird: a type the map lacks is refused.
  static constexpr CreateTypeRules kRulesStrict{true, false, true, -1, true, true, true};
  // MySQL and FoxPro: any name is taken; the identity flag is left alone.
  static constexpr CreateTypeRules kRulesLenient{true, false, false, 0, true, false, true};
  // Access has no scale and leaves NULL-ability and identity alone.
  static constexpr CreateTypeRules kRulesAccess{true, false, true, 0, false, false, false};
  static constexpr CreateTypeRules kRulesPostgreSQL{false, true, false, 0, true, false, true};
  CNRFieldInfo* ApplyType(const CreateTypeRules& rules, const std::u16string& objectID,
                          const std::u16string& typeName);
  // Sets the typed scale when the column has one, then the verdict.
  void ApplyScale(const std::u16string& text);

  // True when the name equals one of the names, case ignored.
  static bool IsAnyOf(const std::u16string& name, std::initializer_list<const char16_t*> names);

  void AppendRows(std::span<const _FIELDTYPESMAP> rows);
  void AppendRow(const _FIELDTYPESMAP& row);

  std::u16string m_strDBMSVersion;
  std::u16string m_strObjID;
  std::vector<std::unique_ptr<CNRObjectInfo>> m_vecObjInfo;  // first states, one per column ID
  CNRObjectInfo* m_pObjInfo = nullptr;  // the first state CreateType selected last
  CNRFieldInfo* m_pFieldInfo = nullptr;  // column under edit, the caller's
  std::vector<std::unique_ptr<_FIELDTYPESMAP>> m_vecMap;

 private:
  static bool IsSeparator(const _FIELDTYPESMAP& row);
  CNRObjectInfo* FindKeptCopy(const std::u16string& objectID);
  // Rank of the first row of a category with that name; 0 when there is none.
  std::int32_t RankIn(std::int32_t category, const std::u16string& typeName) const;
  NameList RowsFor(CNRFieldInfo* field, bool sameCategoryOnly);
};
