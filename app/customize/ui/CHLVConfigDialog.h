#pragma once
// The base of every option pane of the customization page and of the table-selection dialog.
// A pane edits one node of the tree: it is bound to a tree element and through it to one model
// object of the target structure, which it changes in place.
//
// Protocol: the page calls SetObjects each time it shows the pane for an element (the modified
// flag starts at 0 again), and Apply(0) before the tree selection moves: 0 keeps the old
// selection. The pane applies itself with Apply(1) on Return and when an edit loses the focus;
// only then may it show a message. Save copies pending texts into the model and tells the page.
// Check boxes, sliders and combo choices write the model at once and tell the page themselves
// (NotifyObjectChanged). Filling controls from the model happens under a FillGuard, so the
// change notifications it causes do not count as edits.

#include <string>

#include "app/ui/CHLVDialog.h"

class CHLVStepConfig;
class CHLVStepConfigTreeElement;
class CNRDatabaseInfo;
class CNRObjectInfo;

class CHLVConfigDialog : public CHLVDialog {
  Q_OBJECT

 public:
  explicit CHLVConfigDialog(unsigned templateId);

  virtual int Apply(int interactive);
  virtual void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                          CNRDatabaseInfo* destination);
  virtual void Save() {}

  CHLVStepConfigTreeElement* GetElement() const { return m_pElement; }
  CNRObjectInfo* GetObject() const;
  int IsModified() const { return m_bModified; }

 protected:
  // Filling controls from the model: edits made meanwhile are no user's edits.
  class FillGuard {
   public:
    explicit FillGuard(CHLVConfigDialog& pane) : pane_(pane) { ++pane_.m_nFilling; }
    ~FillGuard() { --pane_.m_nFilling; }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

   private:
    CHLVConfigDialog& pane_;
  };
  bool IsFilling() const { return m_nFilling > 0; }

  // An edit or combo of the pane changed: sets the modified flag (not while filling).
  void OnValueChanged();
  // An edit lost the focus: applies interactively.
  void OnValueKillFocus();
  // Calls OnItemKillFocus(id) when the control (or a combo's edit field) loses the focus.
  void WatchKillFocus(int id);
  virtual void OnItemKillFocus(int id) {
    (void)id;
    OnValueKillFocus();
  }
  // The name box lost the focus: the pane applies itself once the focus has settled.
  void DeferApply();

  // The page that shows the pane; null for a pane outside it (the table-selection dialog).
  CHLVStepConfig* GetPage() const;
  // Tells the page that the model changed, so it recomputes the tree and the warnings.
  void NotifyObjectChanged();

  // Apply of the panes that rename their object (table, index, foreign key): the trimmed name
  // of the name control must not be empty nor, in any letter case, the name of a sibling.
  // A refusal shows existsTextId (interactive only) and gives the focus to the name control.
  int ApplyWithNameCheck(int interactive, int nameControl, unsigned existsTextId);
  // Save of the name-only panes: the trimmed name goes to the object, the object's name (its
  // letter case applied) back into the control; then the page is told.
  void SaveName(int nameControl);
  // Shows a warning with the program's standard caption.
  static void Warn(const std::u16string& text);

  // Return applies the pane interactively when set (database, table, index, foreign-key panes).
  void SetApplyOnReturn(bool on) { m_bApplyOnReturn = on; }
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  CHLVStepConfigTreeElement* m_pElement = nullptr;  // not owned
  CNRDatabaseInfo* m_pSourceStructure = nullptr;       // not owned, read only
  CNRDatabaseInfo* m_pDestinationStructure = nullptr;  // not owned, read only
  int m_bModified = 0;
  int m_bApplyPending = 0;

 private:
  int m_nFilling = 0;
  bool m_bApplyOnReturn = false;
};
