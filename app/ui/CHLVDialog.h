#pragma once
// The base of every dialog, page, panel and pane: its controls come from a template of the
// resource libraries (product library first, then the common one), so a language folder
// changes every window. Each control keeps its numeric id as its object name; code and tests
// find it by id.
//
// A dialog is used one of two ways: DoModal builds it as a window of its own and runs it;
// Create builds it as a child inside its parent (pages, panels). Control notifications reach
// OnCommand with the id and a notification code, as window commands do.

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "platform/resources/DialogTemplate.h"

class QKeyEvent;

// Dialog results and the standard button ids.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Notification codes handed to OnCommand.
enum : int {
  kNotifyClicked = 0,      // button, check box, radio button; a menu-like command
  kNotifySelChange = 1,    // the user chose another entry of a combo box or list
  kNotifyEditChange = 0x300,  // the text of an edit or an editable combo changed
};

class CHLVDialog : public QDialog {
  Q_OBJECT

 public:
  CHLVDialog();
  CHLVDialog(unsigned templateId, QWidget* parentWnd);
  ~CHLVDialog() override;

  // Runs the dialog modally; -1 when neither library holds its template.
  virtual int DoModal();
  // Builds the dialog as a child window of the parent; a non-zero id or non-null parent
  // replaces the stored one. False when no template was found.
  virtual bool Create(unsigned templateId = 0, QWidget* parentWnd = nullptr);

  // Builds the dialog as a window of its own without running it; false without a template.
  bool BuildWindow();

  unsigned TemplateId() const { return m_nTemplateId; }
  QWidget* ParentWnd() const { return m_pParentWnd; }
  bool IsBuilt() const { return m_bBuilt; }

  // Controls by id (direct children only: a panel's controls never answer for its page).
  QWidget* GetDlgItem(int id) const;
  template <class T>
  T* Item(int id) const {
    return qobject_cast<T*>(GetDlgItem(id));
  }
  QString ItemText(int id) const;
  void SetItemText(int id, const QString& text);
  void EnableItem(int id, bool enable);
  bool IsItemChecked(int id) const;
  void CheckItem(int id, bool checked);
  void ShowItem(int id, bool show);

  // Ends a modal run with the given result.
  void EndDialog(int result);

  // Dialog units of the template's font to pixels.
  int DluX(int units) const;
  int DluY(int units) const;
  QRect DluRect(int x, int y, int width, int height) const;

  // A control that takes the place of a template's control takes over the labels whose access
  // key named the one it replaces.
  void MoveBuddies(QWidget* from, QWidget* to);

  // Sends a command as the control would (tests and posted commands use it).
  void SendCommand(int id, int code = kNotifyClicked) { OnCommand(id, code); }

 protected:
  // After the controls exist; the place to fill them.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK();
  virtual void OnCancel();
  // A control's notification; returns whether it was handled.
  virtual bool OnCommand(int id, int code);

  // Keyboard filters. The plain dialog closes with Esc; frame filter: F1 shows help and Esc
  // does nothing; child filter (pages, panels, panes): F1 goes to the parent, Esc and the
  // cancel command do nothing, so nothing inside the frame closes itself.
  enum class KeyFilter { Dialog, Child, NoClose };
  void SetKeyFilter(KeyFilter filter) { m_keyFilter = filter; }
  virtual void OnHelpKey();

  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void accept() override;
  void done(int result) override;

 private:
  bool Build(bool asChild);
  QWidget* BuildControl(const nr::DialogControl& control);

  unsigned m_nTemplateId = 0;
  QWidget* m_pParentWnd = nullptr;
  bool m_bBuilt = false;
  bool m_bEnding = false;
  KeyFilter m_keyFilter = KeyFilter::Dialog;
  int m_baseX = 6, m_baseY = 13;  // font's average character width and height in pixels
};
