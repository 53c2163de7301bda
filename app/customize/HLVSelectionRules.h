#pragma once
// The selection rules of the customization tree and of the table-selection tree: what a click
// on an element's selection box does to the model, what an item refresh takes from an element,
// which tables the table selection lists and how it counts them.

#include <string>

class CHLVStepConfigTreeElement;
class CNRDatabaseInfo;
class CNRTableInfo;

// The selection a click gives: a box showing nothing selected becomes selected; a box showing
// all, a mixed or no state becomes unselected.
int HLVSelectionAfterClick(int checkState);

// A click on the element's box. Refused (false) when its object was taken out by a type change
// (index off) and is not selected: the caller shows text 4161. Otherwise the object (or, for a
// folder, every child's object) gets the new selection and the tree under root is recomputed.
bool HLVClickSelection(CHLVStepConfigTreeElement& element, CHLVStepConfigTreeElement& root);

// The part of an item refresh that belongs to the model: clears the changed mark and unselects
// an index-off object still shown ticked. False when the element was not marked changed.
bool HLVTakeItemRefresh(CHLVStepConfigTreeElement& element);

// The table selection. Whether the source table gets a node; tables left out are unselected.
// With a target, a listed table starts as the target has it, or, when new, selected exactly
// when the target updates its structure automatically; without one it keeps its selection.
bool HLVListTableForSelection(CNRTableInfo& table, int sourceKind, CNRDatabaseInfo* target);

// Tables listed (children of the tables folder) and tables selected among them.
int HLVSelectionTableCount(CHLVStepConfigTreeElement& root);
int HLVSelectionSelectedCount(CHLVStepConfigTreeElement& root);

// A target or source table kept for the program's own history store never gets a node.
bool HLVIsHistoryStore(const std::u16string& sourceName);
