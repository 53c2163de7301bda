#pragma once
// Where the option panes come from: each pane class registers a maker for the tree element
// kind it shows (1 database ... 9 foreign key), and the customization page makes one pane per
// registered kind when it is built. A pane file registers itself with
//
//   static const bool registered = HLVRegisterConfigPane(kElementTable, [] {
//     return std::make_unique<CHLVConfigDialogTable>(); });
//
// so the page needs to know no pane class. A kind without a pane shows an empty area.

#include <functional>
#include <memory>

class CHLVConfigDialog;

using HLVConfigPaneMaker = std::function<std::unique_ptr<CHLVConfigDialog>()>;

bool HLVRegisterConfigPane(int elementKind, HLVConfigPaneMaker maker);
// The pane of the kind, made new; null when none is registered.
std::unique_ptr<CHLVConfigDialog> HLVMakeConfigPane(int elementKind);
