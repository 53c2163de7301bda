// The connection panels, driven through their controls, against the embedded servers.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ui/CHLVConnection.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/UiTestSupport.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace {

// Builds a panel without a parent window and leaves it ready to drive. Create comes first because
// the controls must exist before SetConnectionInfo can fill them, and a null description makes the
// panel show its defaults. Role 0 is the source side and 1 the destination, which changes what
// CheckConnection demands. EXPECT_TRUE is used because the ASSERT macros cannot return from a
// function that yields a value.
template <class Panel>
std::unique_ptr<Panel> MakePanel(int role) {
  auto panel = std::make_unique<Panel>(role, nullptr);
  EXPECT_TRUE(panel->Create());
  panel->SetConnectionInfo(nullptr);
  panel->show();
  return panel;
}

QLineEdit* Edit(CHLVDialog& panel, int id) { return panel.Item<QLineEdit>(id); }
QComboBox* Combo(CHLVDialog& panel, int id) { return panel.Item<QComboBox>(id); }

// Picks a list entry the way a user would. QComboBox emits activated for user choices and not for
// setCurrentIndex, so the signal is raised by hand; without it the panel would not react to the
// new type or database. A text that is not in the list gives index -1, which clears the selection.
void ChooseEntry(CHLVDialog& panel, int id, const QString& text) {
  QComboBox* box = Combo(panel, id);
  box->setCurrentIndex(box->findText(text));
  emit box->activated(box->currentIndex());
}

// Message boxes raised during a test are collected in ui.boxes->boxes, so a test can count them
// and read their text, caption and flags instead of waiting for a click.
class Panels : public testing::Test {
 protected:
  uitest::UiFixtureState ui;
};

// The Azure panel is looked up with the control ids of the MSSQL panel, which the two share.
TEST_F(Panels, PasswordEditsNeverShowThePassword) {
  auto db2 = MakePanel<CHLVConnectionDB2>(0);
  auto ms = MakePanel<CHLVConnectionMSSQL>(0);
  auto azure = MakePanel<CHLVConnectionMSSQLAzure>(0);
  EXPECT_EQ(Edit(*db2, CHLVConnectionDB2::kPassword)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Edit(*ms, CHLVConnectionMSSQL::kPassword)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Edit(*azure, CHLVConnectionMSSQL::kPassword)->echoMode(), QLineEdit::Password);
}

// Host, port and user have defaults, but the database has none, and the controls that depend on it
// stay disabled until a name is there.
TEST_F(Panels, NewDB2PanelShowsDefaultsAndWaitsForADatabaseName) {
  auto panel = MakePanel<CHLVConnectionDB2>(0);
  EXPECT_EQ(panel->ItemText(CHLVConnectionDB2::kHost), QStringLiteral("localhost"));
  EXPECT_EQ(panel->ItemText(CHLVConnectionDB2::kPort), QStringLiteral("50000"));
  EXPECT_EQ(panel->ItemText(CHLVConnectionDB2::kUser), QStringLiteral("db2admin"));
  EXPECT_TRUE(panel->ItemText(CHLVConnectionDB2::kPassword).isEmpty());
  EXPECT_TRUE(panel->ItemText(CHLVConnectionDB2::kDatabase).isEmpty());
  const int dependent[] = {CHLVConnectionDB2::kListSchemas, CHLVConnectionDB2::kTest, CHLVConnectionDB2::kSchema,
                           CHLVConnectionDB2::kSchemaLabel};
  for (int id : dependent) EXPECT_FALSE(panel->GetDlgItem(id)->isEnabled()) << id;
  // Real key events go through the edit, so this also proves that typing, not just loading a
  // description, updates the buttons.
  QTest::keyClicks(Edit(*panel, CHLVConnectionDB2::kDatabase), QStringLiteral("SAMPLE"));
  for (int id : dependent) EXPECT_TRUE(panel->GetDlgItem(id)->isEnabled()) << id;
  // Three blanks count as no name, so the dependent controls must go back to disabled even though
  // the text is not empty.
  Edit(*panel, CHLVConnectionDB2::kDatabase)->setText(QStringLiteral("   "));
  for (int id : dependent) EXPECT_FALSE(panel->GetDlgItem(id)->isEnabled()) << id;
}

// Goes from controls to description and then into a second panel, so a value lost in either
// direction shows up.
TEST_F(Panels, DB2PanelBuildsItsDescriptionFromTheControlsAndBack) {
  auto panel = MakePanel<CHLVConnectionDB2>(1);
  panel->SetItemText(CHLVConnectionDB2::kHost, QStringLiteral(" db2host "));
  // The leading digits of the port are used and the rest is dropped: "50001x" becomes 50001.
  panel->SetItemText(CHLVConnectionDB2::kPort, QStringLiteral("50001x"));
  panel->SetItemText(CHLVConnectionDB2::kUser, QStringLiteral("app"));
  panel->SetItemText(CHLVConnectionDB2::kPassword, QStringLiteral("p'w"));
  panel->SetItemText(CHLVConnectionDB2::kDatabase, QStringLiteral("SAMPLE"));
  panel->SetItemText(CHLVConnectionDB2::kSchema, QStringLiteral("APP"));
  // The caller owns the description that GetConnectionInfo returns, hence the unique_ptr around
  // each call.
  std::unique_ptr<CNRDatabaseConnectionInfo> info(panel->GetConnectionInfo());
  auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(info.get());
  ASSERT_NE(db2, nullptr);
  EXPECT_EQ(db2->GetHostName(), u" db2host ");  // taken as typed
  EXPECT_EQ(db2->GetHostPort(), 50001);
  EXPECT_EQ(db2->GetUserName(), u"app");
  EXPECT_EQ(db2->GetUserPass(), u"p'w");
  EXPECT_EQ(db2->GetDatabaseName(), u"SAMPLE");
  EXPECT_EQ(db2->GetSchema(0), u"APP");

  // With no leading digit there is nothing to convert, and the port becomes 0 without a message.
  panel->SetItemText(CHLVConnectionDB2::kPort, QStringLiteral("port"));
  std::unique_ptr<CNRDatabaseConnectionInfo> second(panel->GetConnectionInfo());
  EXPECT_EQ(dynamic_cast<CNRDB2DatabaseConnectionInfo*>(second.get())->GetHostPort(), 0);

  // A fresh panel holds the defaults, so the values found below can only have come from the
  // description.
  auto other = MakePanel<CHLVConnectionDB2>(1);
  other->SetConnectionInfo(info.get());
  EXPECT_EQ(other->ItemText(CHLVConnectionDB2::kPort), QStringLiteral("50001"));
  EXPECT_EQ(other->ItemText(CHLVConnectionDB2::kSchema), QStringLiteral("APP"));
  EXPECT_EQ(other->ItemText(CHLVConnectionDB2::kPassword), QStringLiteral("p'w"));
  // A description of the wrong engine is treated like a null one: the values shown before, such as
  // the host " db2host ", are replaced by the defaults.
  CNRMSSQLDatabaseConnectionInfo ms;
  other->SetConnectionInfo(&ms);  // another kind: the defaults
  EXPECT_EQ(other->ItemText(CHLVConnectionDB2::kHost), QStringLiteral("localhost"));
}

// Changing the connection type rewrites the host as well as the port's lock. A caller that wants
// its own host has to set it after the type, as RoundTrips does.
TEST_F(Panels, ConnectionTypeSetsTheHostAndLocksThePort) {
  auto ms = MakePanel<CHLVConnectionMSSQL>(0);
  EXPECT_EQ(ms->ItemText(CHLVConnectionMSSQL::kConnectionType), QStringLiteral("TCP/IP"));
  EXPECT_EQ(ms->ItemText(CHLVConnectionMSSQL::kHost), QStringLiteral("127.0.0.1"));
  // PIPE needs no port, so the edit becomes read-only; going back to TCP/IP must undo both the
  // host and the lock.
  ChooseEntry(*ms, CHLVConnectionMSSQL::kConnectionType, QStringLiteral("PIPE"));
  EXPECT_EQ(ms->ItemText(CHLVConnectionMSSQL::kHost), QStringLiteral("(local)"));
  EXPECT_TRUE(Edit(*ms, CHLVConnectionMSSQL::kPort)->isReadOnly());
  ChooseEntry(*ms, CHLVConnectionMSSQL::kConnectionType, QStringLiteral("TCP/IP"));
  EXPECT_EQ(ms->ItemText(CHLVConnectionMSSQL::kHost), QStringLiteral("127.0.0.1"));
  EXPECT_FALSE(Edit(*ms, CHLVConnectionMSSQL::kPort)->isReadOnly());

  // Azure has no local default for TCP/IP: the host starts empty and is emptied again on return,
  // where the MSSQL panel puts 127.0.0.1.
  auto azure = MakePanel<CHLVConnectionMSSQLAzure>(0);
  EXPECT_TRUE(azure->ItemText(CHLVConnectionMSSQL::kHost).isEmpty());
  ChooseEntry(*azure, CHLVConnectionMSSQL::kConnectionType, QStringLiteral("IPX/SPX"));
  EXPECT_EQ(azure->ItemText(CHLVConnectionMSSQL::kHost), QStringLiteral("(local)"));
  ChooseEntry(*azure, CHLVConnectionMSSQL::kConnectionType, QStringLiteral("TCP/IP"));
  EXPECT_TRUE(azure->ItemText(CHLVConnectionMSSQL::kHost).isEmpty());
}

// The check box is clicked rather than set, so its click handler runs. The first click locks the
// two edits and the second releases the user name again.
TEST_F(Panels, WindowsAuthenticationLocksUserAndPassword) {
  auto ms = MakePanel<CHLVConnectionMSSQL>(0);
  ms->Item<QAbstractButton>(CHLVConnectionMSSQL::kWindowsAuth)->click();
  EXPECT_TRUE(Edit(*ms, CHLVConnectionMSSQL::kUser)->isReadOnly());
  EXPECT_TRUE(Edit(*ms, CHLVConnectionMSSQL::kPassword)->isReadOnly());
  ms->Item<QAbstractButton>(CHLVConnectionMSSQL::kWindowsAuth)->click();
  EXPECT_FALSE(Edit(*ms, CHLVConnectionMSSQL::kUser)->isReadOnly());
}

// The values of the panel reach the description as its numbers, and come back.
struct MappingCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold letters,
  // digits or underscores.
  const char* name;
  bool azure;
  // The text of the entry in the connection type list, looked up with findText, so it must match
  // the entry exactly.
  const char* type;
  bool windows, encrypt, tls;
  int role;
  // The numbers expected in the description: TCP/IP is 1, IPX/SPX 3 and PIPE 4; a login with user
  // and password is 1 and Windows authentication 2; Azure encryption is 1 when checked and 2 when
  // not. encryptType is 0 for plain MSSQL cases, where it is not compared.
  int typeNumber, authType, encryptType, tlsFlag;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its raw bytes.
void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }

// Panels is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PanelMapping : public Panels, public testing::WithParamInterface<MappingCase> {};

// Fills a panel from the case, checks the numbers in its description, then loads that description
// into a new panel and compares the controls with the case again.
TEST_P(PanelMapping, RoundTrips) {
  const auto& c = GetParam();
  // The first branch is converted by hand because the two branches have different unique_ptr types
  // and the conditional needs a common one.
  std::unique_ptr<CHLVConnectionMSSQL> panel = c.azure ? std::unique_ptr<CHLVConnectionMSSQL>(MakePanel<CHLVConnectionMSSQLAzure>(c.role))
                                                       : MakePanel<CHLVConnectionMSSQL>(c.role);
  // The type is chosen before the host is filled in, because choosing it overwrites the host.
  ChooseEntry(*panel, CHLVConnectionMSSQL::kConnectionType, QString::fromLatin1(c.type));
  panel->CheckItem(CHLVConnectionMSSQL::kWindowsAuth, c.windows);
  // Encryption is set and compared for Azure cases alone; its number lives in the Azure
  // description class.
  if (c.azure) panel->CheckItem(CHLVConnectionMSSQL::kEncrypt, c.encrypt);
  panel->CheckItem(CHLVConnectionMSSQL::kTLS, c.tls);
  panel->SetItemText(CHLVConnectionMSSQL::kHost, QStringLiteral("server"));
  // The read-only lock stops typing, not SetItemText, so the PIPE case also carries 14330 into its
  // description.
  panel->SetItemText(CHLVConnectionMSSQL::kPort, QStringLiteral("14330"));
  panel->SetItemText(CHLVConnectionMSSQL::kUser, QStringLiteral("u"));
  panel->SetItemText(CHLVConnectionMSSQL::kPassword, QStringLiteral("secret"));
  panel->SetItemText(CHLVConnectionMSSQL::kDatabase, QStringLiteral("Demo"));
  panel->SetItemText(CHLVConnectionMSSQL::kSchema, QStringLiteral("sales"));
  std::unique_ptr<CNRDatabaseConnectionInfo> info(panel->GetConnectionInfo());
  auto* ms = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(info.get());
  ASSERT_NE(ms, nullptr);
  // The Azure description also passes the cast to the MSSQL class above, so the database type is
  // what tells the two kinds apart.
  EXPECT_EQ(ms->GetDBType(), c.azure ? dbMSSQLAzure : dbMSSQL);
  EXPECT_EQ(ms->GetConnectionType(), c.typeNumber);
  EXPECT_EQ(ms->GetAuthType(), c.authType);
  EXPECT_EQ(ms->GetTLS_1_2_Protocol(), c.tlsFlag);
  EXPECT_EQ(ms->ConnRole(), c.role);
  EXPECT_EQ(ms->GetHostPort(), 14330);
  // No control was set for the character set; the panel supplies it.
  EXPECT_EQ(ms->GetCharSet(), u"utf8");
  EXPECT_EQ(ms->GetSchema(), u"sales");
  EXPECT_EQ(ms->GetDatabaseName(), u"Demo");
  if (c.azure) {
    EXPECT_EQ(dynamic_cast<CNRMSSQLAzureDatabaseConnectionInfo*>(ms)->GetEncryptType(), c.encryptType);
  }

  // The second panel is made with role 0 even when the description came from role 1, so loading
  // must not depend on the two roles being equal.
  std::unique_ptr<CHLVConnectionMSSQL> back = c.azure ? std::unique_ptr<CHLVConnectionMSSQL>(MakePanel<CHLVConnectionMSSQLAzure>(0))
                                                      : MakePanel<CHLVConnectionMSSQL>(0);
  back->SetConnectionInfo(info.get());
  EXPECT_EQ(back->ItemText(CHLVConnectionMSSQL::kConnectionType), QString::fromLatin1(c.type));
  EXPECT_EQ(back->IsItemChecked(CHLVConnectionMSSQL::kWindowsAuth), c.windows);
  EXPECT_EQ(back->IsItemChecked(CHLVConnectionMSSQL::kTLS), c.tls);
  if (c.azure) {
    EXPECT_EQ(back->IsItemChecked(CHLVConnectionMSSQL::kEncrypt), c.encrypt);
  }
  // Loading must apply the lock that goes with Windows authentication, not just check the box.
  EXPECT_EQ(Edit(*back, CHLVConnectionMSSQL::kUser)->isReadOnly(), c.windows);
  // The one entry is the stored schema itself, so loading a description shows the schema without
  // listing the others.
  EXPECT_EQ(Combo(*back, CHLVConnectionMSSQL::kSchema)->count(), 1);
  EXPECT_EQ(back->ItemText(CHLVConnectionMSSQL::kSchema), QStringLiteral("sales"));
  EXPECT_EQ(back->ItemText(CHLVConnectionMSSQL::kPassword), QStringLiteral("secret"));
}

// In PipeWindowsTls, for example, role 1 with PIPE, Windows authentication and TLS checked must
// give type 4, authentication 2 and TLS flag 1, and the new panel must then show PIPE with both
// boxes checked and the user locked.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelMapping,
    testing::Values(MappingCase{"TcpSqlLogin", false, "TCP/IP", false, false, false, 0, 1, 1, 0, 0},
                    MappingCase{"PipeWindowsTls", false, "PIPE", true, false, true, 1, 4, 2, 0, 1},
                    MappingCase{"IpxDestination", false, "IPX/SPX", false, false, true, 1, 3, 1, 0, 1},
                    MappingCase{"AzureEncrypted", true, "TCP/IP", false, true, true, 0, 1, 1, 1, 1},
                    MappingCase{"AzurePlain", true, "TCP/IP", true, false, false, 1, 1, 2, 2, 0}),
    [](const testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

// The MSSQL test button is stricter than the DB2 description: "14x" is refused as a whole instead
// of being read as 14. Exactly one box means that nothing is reported after the refusal.
TEST_F(Panels, AnUnnumberedPortIsRefusedByTheTestButton) {
  uitest::StandinServers servers;
  auto ms = MakePanel<CHLVConnectionMSSQL>(0);
  ms->SetItemText(CHLVConnectionMSSQL::kPort, QStringLiteral("14x"));
  ms->Item<QAbstractButton>(CHLVConnectionMSSQL::kTest)->click();
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_EQ(ui.boxes->boxes[0].text, u"Please enter an integer.");
}

// As a member of the derived class, servers starts after ui and is torn down before it.
class PanelsOnServers : public Panels {
 protected:
  uitest::StandinServers servers;
};

// Walks through a good connection, the schema list and then a missing database with the same
// panel.
TEST_F(PanelsOnServers, DB2ChecksAndListsAgainstTheEmbeddedServer) {
  auto panel = MakePanel<CHLVConnectionDB2>(0);
  panel->SetItemText(CHLVConnectionDB2::kDatabase, QStringLiteral("SAMPLE"));
  panel->SetItemText(CHLVConnectionDB2::kPassword, QStringLiteral("Hidden-Pass-1"));
  // The description is taken from the controls at this moment; later edits do not reach it, so the
  // missing database below needs a new one.
  std::unique_ptr<CNRDatabaseConnectionInfo> info(panel->GetConnectionInfo());
  // The second argument decides whether a failure is shown in a box. Success stays silent even
  // with 1, since the success message belongs to the Test button.
  EXPECT_EQ(panel->CheckConnection(info.get(), 1), 1);
  EXPECT_TRUE(ui.boxes->boxes.empty());

  panel->Item<QAbstractButton>(CHLVConnectionDB2::kTest)->click();
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_EQ(ui.boxes->boxes[0].text, hlv::LoadString(4100));
  EXPECT_EQ(ui.boxes->boxes[0].flags, nr::kMbIconInformation);

  // A name that is not in the server's list shows whether listing overwrites what the user typed.
  panel->SetItemText(CHLVConnectionDB2::kSchema, QStringLiteral("typed"));
  panel->Item<QAbstractButton>(CHLVConnectionDB2::kListSchemas)->click();
  QComboBox* schemas = Combo(*panel, CHLVConnectionDB2::kSchema);
  EXPECT_GE(schemas->findText(QStringLiteral("APP")), 0);
  EXPECT_EQ(schemas->currentText(), QStringLiteral("typed"));  // the typed text stays

  // The same missing database is checked twice below: with 0 it fails without a box, with 1 it
  // fails with exactly one.
  panel->SetItemText(CHLVConnectionDB2::kDatabase, QStringLiteral("NOSUCHDB"));
  std::unique_ptr<CNRDatabaseConnectionInfo> missing(panel->GetConnectionInfo());
  // The box from the Test button is still recorded and would spoil the counts that follow.
  ui.boxes->boxes.clear();
  EXPECT_EQ(panel->CheckConnection(missing.get(), 0), 0);
  EXPECT_TRUE(ui.boxes->boxes.empty());
  EXPECT_EQ(panel->CheckConnection(missing.get(), 1), 0);
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_FALSE(ui.boxes->boxes[0].text.empty());
  // The password was part of the description that failed, and it must not turn up in the message
  // shown to the user.
  EXPECT_EQ(ui.boxes->boxes[0].text.find(u"Hidden-Pass-1"), std::u16string::npos);
  EXPECT_EQ(ui.boxes->boxes[0].caption, u"Velmora for MSSQL & DB2 2.0.9");
}

// A panel for the embedded server's host that keeps the default type, port, user and password, so
// a test varies just the role, database and schema.
std::unique_ptr<CHLVConnectionMSSQL> DemoPanel(int role, const QString& database, const QString& schema) {
  auto panel = MakePanel<CHLVConnectionMSSQL>(role);
  panel->SetItemText(CHLVConnectionMSSQL::kHost, QStringLiteral("demohost"));
  panel->SetItemText(CHLVConnectionMSSQL::kDatabase, database);
  panel->SetItemText(CHLVConnectionMSSQL::kSchema, schema);
  return panel;
}

// The source check: the connection, then tables in the schema; names are taken literally.
TEST_F(PanelsOnServers, SourceCheckNeedsADatabaseAConnectionAndTables) {
  // An empty message marks a case that must succeed without a box; any other text must be the
  // single warning shown.
  struct Case {
    QString database, schema;
    int result;
    std::u16string message;
  };
  const std::u16string noTables =
      u"There are no tables in the selected schema or you have not enough permissions for access to the tables.";
  // The cases follow the order of the checks: no database name stops first, then a failed
  // connection, then a schema without tables. The quoted schema name would match every table if it
  // were pasted into the query as it is, and the check would give 1; the expected 0 shows it is
  // compared as a name. An empty schema gives 0 too, so it does not fall back to dbo.
  const Case cases[] = {
      {QStringLiteral("Demo"), QStringLiteral("dbo"), 1, u""},
      {QStringLiteral(""), QStringLiteral("dbo"), 0, hlv::LoadString(4105)},
      {QStringLiteral("Demo"), QStringLiteral("empty"), 0, noTables},
      {QStringLiteral("Demo"), QStringLiteral("x' OR '1'='1"), 0, noTables},
      {QStringLiteral("Demo"), QStringLiteral(""), 0, noTables},
      {QStringLiteral("NoSuchDatabase"), QStringLiteral("dbo"), 0, hlv::LoadString(4106)},
  };
  for (const Case& c : cases) {
    // Each case gets a new panel, so no list or text is carried over from the one before.
    auto panel = DemoPanel(0, c.database, c.schema);
    std::unique_ptr<CNRDatabaseConnectionInfo> info(panel->GetConnectionInfo());
    ui.boxes->boxes.clear();
    EXPECT_EQ(panel->CheckConnection(info.get(), 1), c.result) << c.schema.toStdString();
    if (c.message.empty()) {
      EXPECT_TRUE(ui.boxes->boxes.empty());
    } else {
      ASSERT_EQ(ui.boxes->boxes.size(), 1u) << c.schema.toStdString();
      EXPECT_EQ(ui.boxes->boxes[0].text, c.message);
      EXPECT_EQ(ui.boxes->boxes[0].flags, nr::kMbIconWarning);
      // The same description is checked again with messages off: the result must still be 0, with
      // no box.
      ui.boxes->boxes.clear();
      EXPECT_EQ(panel->CheckConnection(info.get(), 0), 0);  // quietly
      EXPECT_TRUE(ui.boxes->boxes.empty());
    }
  }
}

// The role makes the difference: a source check fails on an unknown database, while the
// destination check creates it and returns 1 without a message.
TEST_F(PanelsOnServers, DestinationCheckCreatesAMissingDatabase) {
  auto panel = DemoPanel(1, QStringLiteral("Fresh"), QStringLiteral("dbo"));
  std::unique_ptr<CNRDatabaseConnectionInfo> info(panel->GetConnectionInfo());
  EXPECT_EQ(panel->CheckConnection(info.get(), 1), 1);
  EXPECT_TRUE(ui.boxes->boxes.empty());
  // The list is read from the server, so finding the name there proves that the database was
  // created and not merely accepted.
  panel->Item<QAbstractButton>(CHLVConnectionMSSQL::kListDatabases)->click();
  EXPECT_GE(Combo(*panel, CHLVConnectionMSSQL::kDatabase)->findText(QStringLiteral("Fresh")), 0);
}

// Unlike the DB2 schema list, which keeps the typed text, listing databases replaces "typed
// before" with the first entry.
TEST_F(PanelsOnServers, DatabaseListSelectsTheFirstAndChoosingOneListsItsSchemas) {
  auto panel = DemoPanel(0, QStringLiteral("typed before"), QStringLiteral("sales"));
  panel->Item<QAbstractButton>(CHLVConnectionMSSQL::kListDatabases)->click();
  QComboBox* databases = Combo(*panel, CHLVConnectionMSSQL::kDatabase);
  ASSERT_GE(databases->count(), 1);
  EXPECT_EQ(databases->currentText(), databases->itemText(0));
  EXPECT_GE(databases->findText(QStringLiteral("Demo")), 0);

  // Choosing a database fetches its schemas without a further click, and dbo replaces the "sales"
  // set at the start.
  ChooseEntry(*panel, CHLVConnectionMSSQL::kDatabase, QStringLiteral("Demo"));
  QComboBox* schemas = Combo(*panel, CHLVConnectionMSSQL::kSchema);
  EXPECT_GE(schemas->count(), 1);
  EXPECT_EQ(schemas->currentText(), QStringLiteral("dbo"));

  // The lists have filled in a database and schema that pass the full source check. The last box
  // is read, so earlier messages would not matter, but there must be one before back() may be
  // called.
  panel->Item<QAbstractButton>(CHLVConnectionMSSQL::kTest)->click();
  ASSERT_FALSE(ui.boxes->boxes.empty());
  EXPECT_EQ(ui.boxes->boxes.back().text, hlv::LoadString(4100));
}

}  // namespace
