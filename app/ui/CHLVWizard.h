#pragma once
// The wizard frame that fills the main dialog: a header band, a column of page buttons, the
// page area and the command buttons. It owns the pages, applies the navigation rules, starts
// a run from the execution page and returns to normal when the run has ended.
//
// Navigation (ActivateStep): the current page always saves its data first; moving forward
// validates every page from the current one up to (not including) the target, in order, and
// stops on the first that fails; moving backward validates nothing.

#include <QFrame>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "app/ui/CHLVDialog.h"

class CHLVColorStatic;
class CHLVWizardStep;
class CHLVSettings;

// What the frame needs of the copy runner.
class CHLVRunControl {
 public:
  virtual ~CHLVRunControl() = default;
  // Returns at once; the run goes on elsewhere and ends with CHLVWizard::RunFinished.
  virtual void StartRun(class CHLVWizard* wizard, CHLVWizardStep* executionPage) = 0;
  virtual bool IsRunning() const = 0;
  virtual void Stop() = 0;  // asks the run to stop and returns
};

// The band over the pages: a picture, a title and a subtitle.
class CHLVWizardHeader : public QWidget {
  Q_OBJECT

 public:
  explicit CHLVWizardHeader(QWidget* parent);
  void SetBitmap(unsigned id);
  void SetTexts(int titleId, int subtitleId);
  QString Title() const;
  QString Subtitle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPixmap m_bitmap;
  CHLVColorStatic* m_pTitle;
  CHLVColorStatic* m_pSubtitle;
};

class CHLVWizard : public CHLVDialog {
  Q_OBJECT

 public:
  enum : int {
    kBack = 201, kNext = 202, kCancel = 203, kHelp = 204, kAbout = 205, kSettings = 206,
    kHeader = 250, kFirstPageButton = 210, kLastPageButton = 310,
  };

  CHLVWizard(QWidget* parent, CHLVSettings* settings = nullptr);
  ~CHLVWizard() override;

  void SetFonts(const QFont& dialogFont);
  // Takes the page (the frame owns it from now on) and creates it in the page area.
  void AddStep(CHLVWizardStep* page);
  void CreateStepButtons();
  void ActivateStep(int index, bool forward);
  void OnNext();
  void OnCancelButton();
  void ShowHelp();
  void ShowAbout();
  void ShowSettings();
  void StartExecution();
  void OnRunFinished();

  std::u16string GetSessionName() const { return m_strSessionName; }
  void SetSessionName(const std::u16string& name);

  void SetRunControl(CHLVRunControl* runner) { m_pRunner = runner; }
  CHLVRunControl* RunControl() const { return m_pRunner; }
  CHLVSettings* Settings() const { return m_pSettings; }

  int StepCount() const { return static_cast<int>(m_pages.size()); }
  int CurrentIndex() const { return m_nCurrent; }
  CHLVWizardStep* Step(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
  CHLVWizardStep* CurrentStep() const { return m_pCurrentPage; }
  // The index of the first page of that class; -1 when there is none.
  template <class Page>
  int IndexOfStep() const {
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
      if (dynamic_cast<Page*>(m_pages[i])) return static_cast<int>(i);
    }
    return -1;
  }
  QPushButton* CommandButton(int id) const;
  QPushButton* StepButton(int index) const;
  CHLVWizardHeader* Header() const { return m_pHeader; }
  QRect PageArea() const;

  // Called from any thread when the run has ended; the frame handles it on its own thread.
  void RunFinished();

 signals:
  void runFinished();           // passed on to the main dialog after the frame is back to normal
  void sessionNameChanged();    // the main dialog rebuilds its caption

 protected:
  bool OnCommand(int id, int code) override;
  void OnHelpKey() override { ShowHelp(); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  QPushButton* MakeButton(int id, unsigned textId);

  std::u16string m_strSessionName;
  CHLVSettings* m_pSettings;
  CHLVRunControl* m_pRunner = nullptr;
  QFont m_normalFont, m_boldFont;
  QFrame* m_pHorizontalLine;
  QFrame* m_pVerticalLine;
  std::vector<QPushButton*> m_commands;  // Back, Next, Cancel, Help, About, Settings
  CHLVWizardHeader* m_pHeader;
  std::vector<CHLVWizardStep*> m_pages;       // children of the frame; Qt deletes them with it
  std::vector<QPushButton*> m_pageButtons;
  CHLVWizardStep* m_pCurrentPage = nullptr;
  QPushButton* m_pCurrentButton = nullptr;
  int m_nCurrent = 0;
};
