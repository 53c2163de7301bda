// The customization page in the running program, driven as a user drives it on the converted
// MS SQL Server demo database: a table left out with the warnings that follow for the keys
// that reference it, the keys left out in turn, then the run: the destination holds exactly
// what was chosen.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/customize/HLVWarningRules.h"
#include "app/customize/ui/CHLVDialogSelectedTables.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"
#include "app/runner/HLVCopyRunner.h"
#include "app/ui/CHLVConnection.h"
#include "app/ui/CHLVStepExecution.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/CHalvardDlg.h"
#include "app/ui/HLVResources.h"
#include "app/ui/HLVRunWizard.h"
#include "model/NRDatabaseInfo.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "standins/db2/Session.h"

void HLVInstallCustomizationPage();

namespace {

using customize_ui_test::ClickBox;
using customize_ui_test::ClickText;
using customize_ui_test::WhenModalDialog;

void Choose(QComboBox* box, const QString& text) {
  ASSERT_NE(box, nullptr);
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box->setCurrentIndex(index);
  emit box->activated(index);
}

class DemoCustomization : public testing::Test {
 protected:
  void SetUp() override {
    HLVInstallCustomizationPage();
    settings.LoadSettings();
    settings.m_bShowAgain = 0;
    settings.m_bConfirmExit = 0;
  }

  std::string LastBox() const { return ui.boxes->boxes.empty() ? "" : nr::ToUtf8(ui.boxes->boxes.back().text); }

  // The tables of schema DEMO in the DB2 database TARGET.
  std::vector<std::u16string> TargetTables() {
    auto session = db2::Connect(servers.Db2Root(), u"TARGET", u"DEMO");
    const auto rows = session->TablesRowset();
    std::vector<std::u16string> names;
    const std::size_t width = rows.columns.size();
    for (std::size_t cell = 0; width && cell + width <= rows.cells.size(); cell += width) {
      if (rows.cells[cell + 1].AsText() == u"DEMO") names.push_back(std::u16string(rows.cells[cell + 2].AsText()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  int TargetRows(const char16_t* table) {
    auto session = db2::Connect(servers.Db2Root(), u"TARGET", u"DEMO");
    const auto result = session->Execute(u"SELECT COUNT(*) FROM \"" + std::u16string(table) + u"\"");
    return static_cast<int>(result.rows.At(0, 0).AsInteger());
  }

  uitest::UiFixtureState ui;
  uitest::StandinServers servers;
  CHLVSettings settings;
};

TEST_F(DemoCustomization, ATableLeftOutWarnsItsKeysAndIsAbsentAfterTheRun) {
  CHLVCopyRunner runner(settings);
  CHLVRunnerLink link(runner);
  CHalvardDlg window(nullptr, &settings, &link);
  ASSERT_TRUE(window.BuildWindow());
  window.show();
  CHLVWizard& wizard = *window.Wizard();
  auto next = [&] { wizard.CommandButton(CHLVWizard::kNext)->click(); };

  next();
  auto* source = static_cast<CHLVStepSource*>(wizard.CurrentStep());
  Choose(source->Item<QComboBox>(401), hlv::LoadQString(5008));
  auto* ms = static_cast<CHLVConnectionMSSQL*>(source->Panel(8));
  ms->SetItemText(CHLVConnectionMSSQL::kHost, QStringLiteral("demohost"));
  ms->Item<QAbstractButton>(CHLVConnectionMSSQL::kListDatabases)->click();
  Choose(ms->Item<QComboBox>(CHLVConnectionMSSQL::kDatabase), QStringLiteral("Demo"));
  // A new session asks which tables take part: all four, as read.
  int listed = 0;
  WhenModalDialog<CHLVDialogSelectedTables>([&](CHLVDialogSelectedTables* selection) {
    listed = selection->Tree().GetTableCount();
    selection->SendCommand(IDOK);
  });
  next();
  EXPECT_EQ(listed, 4);
  auto* destination = wizard.CurrentStep();
  auto* db2 = static_cast<CHLVConnectionDB2*>(static_cast<CHLVStepDestination*>(destination)->Panel(18));
  QTest::keyClicks(db2->Item<QLineEdit>(CHLVConnectionDB2::kDatabase), QStringLiteral("TARGET"));
  db2->SetItemText(CHLVConnectionDB2::kSchema, QStringLiteral("DEMO"));
  next();  // reads the destination, converts, and enters the customization page
  auto* page = dynamic_cast<CHLVStepConfig*>(wizard.CurrentStep());
  ASSERT_NE(page, nullptr) << LastBox();
  CHLVStepConfigTree& tree = page->Tree();
  CNRDatabaseInfo& target = *page->TargetStructure();
  ASSERT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("TARGET"));
  EXPECT_EQ(target.GetCleanHistoryAfterUse(), 0) << "no history store without triggers";

  // DB2 makes a unique index as a constraint, which takes no nullable column: the index over
  // Email shows its error, and the page keeps the user until it is left out.
  CHLVStepConfigTreeElement& root = page->RootElement();
  CNRTableInfo* customers = target.GetTableByName(u"Customers");
  CHLVStepConfigTreeElement* email = root.FindByObject(customers->GetIndexByName(u"IX_Customers_Email"));
  ClickText(tree, email);
  EXPECT_EQ(page->CurrentElement(), email);
  EXPECT_EQ(page->Warning().Severity(), kSeverityError);
  EXPECT_EQ(page->Warning().Message(), hlv::ToQ(HLVWarningFor(*email).Text()));
  EXPECT_FALSE(page->Validate(false));
  ClickBox(tree, email);
  EXPECT_EQ(customers->GetIndexByName(u"IX_Customers_Email")->GetSelected(), 0);

  // Products left out: the key of OrderLines that references it now points at nothing chosen.
  CNRTableInfo* products = target.GetTableByName(u"Products");
  ClickBox(tree, root.FindByObject(products));
  EXPECT_EQ(products->GetSelected(), 0);
  CNRTableInfo* lines = target.GetTableByName(u"OrderLines");
  CHLVStepConfigTreeElement* linesElement = root.FindByObject(lines);
  ClickText(tree, linesElement);
  EXPECT_EQ(page->Warning().Severity(), kSeverityError);
  EXPECT_EQ(page->Warning().Message(), hlv::LoadQString(5207)) << "some foreign keys of this table have errors";
  CNRForeignKeyInfo* toProducts = nullptr;
  for (CNRForeignKeyInfo* key : lines->m_ForeignKeys) {
    if (key->GetRefTableID() == products->GetID()) toProducts = key;
  }
  ASSERT_NE(toProducts, nullptr);
  CHLVStepConfigTreeElement* keyElement = root.FindByObject(toProducts);
  ClickText(tree, keyElement);
  EXPECT_EQ(page->Warning().Message(), hlv::LoadQString(5213)) << "a field of this foreign key is not selected";
  const std::u16string keyName = toProducts->GetName();
  next();
  EXPECT_EQ(wizard.CurrentStep(), page) << "an error keeps the user on the page";
  // The frame handed the edits over and entered the page again, on fresh copies.
  lines = page->TargetStructure()->GetTableByName(u"OrderLines");
  EXPECT_EQ(page->TargetStructure()->GetTableByName(u"Products")->GetSelected(), 0);
  toProducts = lines->GetForeignKeyByName(keyName);
  ASSERT_NE(toProducts, nullptr);
  keyElement = root.FindByObject(toProducts);
  linesElement = root.FindByObject(lines);

  ClickBox(tree, keyElement);  // the key is left out as well
  EXPECT_EQ(toProducts->GetSelected(), 0);
  ClickText(tree, linesElement);
  EXPECT_NE(page->Warning().Severity(), kSeverityError);
  EXPECT_TRUE(page->Validate(false));

  next();  // hands the structure to the settings
  auto* execution = dynamic_cast<CHLVStepExecution*>(wizard.CurrentStep());
  ASSERT_NE(execution, nullptr) << LastBox();
  ASSERT_EQ(settings.m_pTargetStructure->GetTableByName(u"Products")->GetSelected(), 0);
  int finished = 0;
  QObject::connect(&wizard, &CHLVWizard::runFinished, [&] { ++finished; });
  next();
  ASSERT_TRUE(uitest::WaitFor([&] { return finished == 1; }, 300000)) << "the run did not end";
  runner.WaitForRun();
  EXPECT_EQ(runner.GetResult(), 0) << execution->ItemText(CHLVStepExecution::kLog).toStdString();
  EXPECT_EQ(TargetTables(), (std::vector<std::u16string>{u"Customers", u"OrderLines", u"Orders"}));
  EXPECT_EQ(TargetRows(u"Customers"), 5);
  EXPECT_EQ(TargetRows(u"OrderLines"), 3);
}

}  // namespace
