#pragma once
// The source and destination pages: an engine list over the connection panels of the three
// engine kinds. Leaving the source page forward reads the source structure (after the user
// chose its tables); leaving the destination page forward reads the destination and builds
// the target structure, carrying the previous customization over when the kind is the same.
// Every database contact runs behind a wait dialog, off the window's thread.

#include <functional>
#include <string>
#include <vector>

#include "app/ui/CHLVWizardStep.h"

class CHLVConnection;
class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;

// The server version texts of the two connections (the database options pane reads the
// destination's).
extern std::u16string g_strSourceDBMSVersion;
extern std::u16string g_strDestinationDBMSVersion;

// The pages' shared part: the engine list and the panels.
class CHLVStepConnectionPage : public CHLVWizardStep {
  Q_OBJECT

 public:
  CHLVStepConnectionPage(CHLVSettings* settings, unsigned templateId, int role, QWidget* parentWnd);

  void AddConnectionPanel(CHLVConnection* panel, const QRect& area, unsigned templateId, unsigned textId);
  int FindEntryByKind(int kind) const;
  void ShowPanel(int kind);
  void OnKindChanged();
  CHLVConnection* Panel(int kind) const;
  int SelectedKind() const;

  void LoadData() override;
  void SaveData() override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void resizeEvent(QResizeEvent* event) override;

  // Runs every visible panel's check of the page's connection.
  bool CheckPanels(CNRDatabaseConnectionInfo* info, bool showErrors);
  // The server's version text, read through an engine connection on a worker thread.
  std::u16string ReadServerVersion(CNRDatabaseConnectionInfo* info);

  CNRDatabaseConnectionInfo*& PageInfo();
  int EngineCombo() const { return m_nRole == 0 ? 401 : 451; }
  QRect PanelArea() const;

  int m_nRole;  // 0 the source page, 1 the destination page
  std::vector<CHLVConnection*> m_panels;  // children of the page
};

class CHLVStepSource : public CHLVStepConnectionPage {
  Q_OBJECT

 public:
  // The table selection: shown with the connection, the table names read and the target;
  // returns IDOK to go on. Without a dialog installed every table is taken.
  using TableSelection = std::function<int(QWidget* parent, CNRDatabaseConnectionInfo* connection,
                                           CNRDatabaseInfo* tables, CNRDatabaseInfo* target)>;
  static void SetTableSelection(TableSelection selection);

  CHLVStepSource(CHLVSettings* settings, QWidget* parentWnd);

  QString GetTitle() override;
  unsigned GetTemplateID() override { return 400; }
  unsigned GetHeaderBitmapID() override { return 6203; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override;
  unsigned long GetHelpContextID() override { return 131075; }
  bool Validate(bool showErrors) override;
};

class CHLVStepDestination : public CHLVStepConnectionPage {
  Q_OBJECT

 public:
  CHLVStepDestination(CHLVSettings* settings, QWidget* parentWnd);

  QString GetTitle() override;
  unsigned GetTemplateID() override { return 450; }
  unsigned GetHeaderBitmapID() override { return 6204; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override;
  unsigned long GetHelpContextID() override { return 131076; }
  bool Validate(bool showErrors) override;
};
