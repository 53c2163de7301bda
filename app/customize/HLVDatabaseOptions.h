#pragma once
// The rules of the database options pane: which controls a pair of database kinds shows, the
// state of every control for a database description, the name-character replacement with its
// clash report, the letter-case modes and the one-step type remapping. The pane copies the
// state into its controls and forwards the user's clicks here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CNRCoreFieldTypeMapping;
class CNRDatabaseInfo;

// Control ids of the database pane (template 1550).
enum HLVDatabasePaneId : int {
  kDbOverwrite = 1551,
  kDbCloseConnections = 2891,
  kDbCreateLogs = 2836,
  kDbCreateDiff = 2830,
  kDbCreateUndiff = 2837,
  kDbLogsLabel = 2841,
  kDbBulkInsert = 2842,
  kDbQuant = 2875,
  kDbMaxQuant = 2886,
  kDbMaxQuantText = 2887,
  kDbThreads = 2881,
  kDbThreadsLabel = 2920,
  kDbThreadsLabel2 = 2876,
  kDbThreadsText = 2879,
  kDbThreadsBound = 2878,
  kDbHidden1 = 2888,
  kDbHidden2 = 7011,
  kDbGarbageSymbols = 1553,
  kDbGarbageReplace = 1554,
  kDbReplaceNames = 1555,
  kDbCaseLower = 1552,
  kDbCaseUpper = 1556,
  kDbCaseWords = 2895,
  kDbCaseLabel = 2885,
  kDbCleanHistory = 2919,
  kDbBidirectional = 2918,
  kDbOnlyMaster = 2907,
  kDbTriggersLabel = 2917,
  kDbTypeFrom = 2870,
  kDbTypeTo = 2871,
  kDbTypeLabel1 = 2872,
  kDbTypeLabel2 = 2873,
  kDbTypeLabel3 = 2874,
};

inline constexpr int kHLVThreadBound = 16;

// Kind rules.
bool HLVShowsCloseConnections(int targetKind);
bool HLVShowsBulkInsert(int destinationKind);
bool HLVOffersQuant(int sourceKind);
bool HLVShowsCaseBoxes(int targetKind);

struct HLVControlState {
  bool visible = true;
  bool enabled = true;
  int checked = -1;  // -1: no tick to set
};

// The state of the pane's option controls for the database, the kinds of the session's source
// and destination structures, and whether the type remapping has types to offer. The trigger
// group follows the description each time: shown exactly while WithTriggers is set.
std::map<int, HLVControlState> HLVDatabasePaneState(CNRDatabaseInfo& database, int sourceKind, int destinationKind,
                                                    bool remapOffered);

// What showing the pane writes: the trigger offers of the pair (set, never cleared), history
// mode off without triggers, and the thread count held at 1.
void HLVApplyDatabasePaneDefaults(CNRDatabaseInfo& database, CNRDatabaseInfo* source, CNRDatabaseInfo* destination);

// Click rules; value is 1 when the box is ticked.
void HLVSetCreateLogs(CNRDatabaseInfo& database, int value);
void HLVSetCleanHistory(CNRDatabaseInfo& database, int value);
void HLVSetBidirectional(CNRDatabaseInfo& database, int value);
void HLVSetOverwriteDatabase(CNRDatabaseInfo& database, int value);
// A case box: ticking gives its mode (lower 2, upper 1, words 3); unticking the ticked one 0.
int HLVCaseModeForClick(int boxId, bool ticked);
// The mode on the database and on every table, field, index, foreign key and view.
void HLVSetCaseMode(CNRDatabaseInfo& database, std::int16_t mode);

// Every occurrence of each symbol character, in the order of the symbols, replaced.
std::u16string HLVReplaceNameCharacters(const std::u16string& name, const std::u16string& symbols,
                                        const std::u16string& replacement);

// The replacement over every name of the database: each table, its fields, indexes and foreign
// keys, then every view. `ask` sees the old name and the proposal and may change the proposal
// or skip the object (false); it is not asked any more once it set applyToAll. A new name that
// another object of the same family already has (case ignored: tables and views together, the
// fields, indexes or foreign keys of one table) would give two objects one name: that object
// keeps its name and is reported as "old name -> new name".
using HLVRenameAsk = std::function<bool(const std::u16string& oldName, std::u16string& proposal, int& applyToAll)>;
std::vector<std::u16string> HLVReplaceNameCharactersEverywhere(CNRDatabaseInfo& database, const HLVRenameAsk& ask);

// The field-type mapping of a destination kind; null for kinds without one (12, 22, others).
std::unique_ptr<CNRCoreFieldTypeMapping> HLVMakeFieldTypeMapping(int destinationKind, const std::u16string& version);
// All type names of the mapping, sorted by ordinal comparison.
std::vector<std::u16string> HLVSortedTypeNames(CNRCoreFieldTypeMapping& mapping);
// Gives every field of type `from` (case ignored) the type `to`; returns how many changed.
int HLVRemapFieldTypes(CNRDatabaseInfo& database, CNRCoreFieldTypeMapping& mapping, const std::u16string& from,
                       const std::u16string& to);
