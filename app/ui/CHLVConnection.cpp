/*
 * Lets the user enter, test and browse the connection parameters of DB2, SQL Server and Azure SQL
 * databases. The DB2 panel holds no copy of the entered values and reads its controls whenever it
 * builds a connection info. The SQL Server panel, which the Azure one reuses with another template
 * and info class, works through members: UpdateData moves values between them and the controls,
 * and MakeInfo builds an info from the members alone, so the controls must be read first. Clicks
 * and selections arrive in OnCommand, and tests and name lists go through CNRCoreInfo with a wait
 * dialog.
 */
#include "app/ui/CHLVConnection.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/ui/CWaitDlg.h"
#include "app/ui/HLVResources.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "platform/text/LeadingInt.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "engines/mssql/live/NRMSSQLEngine.h"

namespace {

// An id without a control gives empty text, because ItemText returns an empty string for it.
std::u16string Text(const CHLVDialog& dialog, int id) { return hlv::FromQ(dialog.ItemText(id)); }

// Does nothing for a null widget or one that is not a line edit, so callers can pass the result of
// GetDlgItem unchecked.
void SetReadOnly(QWidget* widget, bool readOnly) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setReadOnly(readOnly);
}

}  // namespace

// ---- CHLVConnection

CHLVConnection::CHLVConnection(unsigned templateId, QWidget* parentWnd) : CHLVDialog(templateId, parentWnd) {
  // As a child page the panel swallows Esc and the cancel command, and hands F1 on to its parent
  // window.
  SetKeyFilter(KeyFilter::Child);
}

void CHLVConnection::Warn(const std::u16string& text) {
  nr::ShowMessageBox(text, hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconWarning);
}

void CHLVConnection::Inform(const std::u16string& text) {
  nr::ShowMessageBox(text, hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconInformation);
}

// ---- CHLVConnectionDB2

CHLVConnectionDB2::CHLVConnectionDB2(int role, QWidget* parentWnd) : CHLVConnection(6396, parentWnd), m_nRole(role) {}

void CHLVConnectionDB2::SetConnectionInfo(CNRDatabaseConnectionInfo* info) {
  auto* db2 = info && info->GetDBType() == 18 ? dynamic_cast<CNRDB2DatabaseConnectionInfo*>(info) : nullptr;
  if (db2) {
    SetItemText(kPort, QString::number(db2->GetHostPort()));
    // A database text that differs from the old one raises an edit change, which runs
    // OnDatabaseChanged and so enables or disables the schema and test controls.
    SetItemText(kDatabase, hlv::ToQ(db2->GetDatabaseName()));
    SetItemText(kSchema, hlv::ToQ(db2->GetSchema(0)));
    SetItemText(kHost, hlv::ToQ(db2->GetHostName()));
    SetItemText(kUser, hlv::ToQ(db2->GetUserName()));
    SetItemText(kPassword, hlv::ToQ(db2->GetUserPass()));
    return;
  }
  SetItemText(kHost, QStringLiteral("localhost"));
  SetItemText(kPort, QStringLiteral("50000"));
  SetItemText(kUser, QStringLiteral("db2admin"));
  SetItemText(kPassword, QString());
  SetItemText(kDatabase, QString());
  // The listed names go as well as the typed one, since they came from the server described
  // before.
  if (auto* schema = Item<QComboBox>(kSchema)) {
    schema->clear();
    schema->setEditText(QString());
  }
}

CNRDatabaseConnectionInfo* CHLVConnectionDB2::GetConnectionInfo() {
  // The static cast relies on the factory making a CNRDB2DatabaseConnectionInfo for dbDB2; a null
  // result is passed on to the caller.
  auto* info = static_cast<CNRDB2DatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
  if (!info) return nullptr;
  info->SetSchema(Text(*this, kSchema));
  info->SetHostName(Text(*this, kHost));
  info->SetUserName(Text(*this, kUser));
  info->SetUserPass(Text(*this, kPassword));
  info->SetDatabaseName(Text(*this, kDatabase));
  info->SetHostPort(nr::LeadingInt(Text(*this, kPort)));
  return info;
}

// Passes 0 to the service where OnTest passes 1, and shows the service's last error itself, so
// showErrors decides whether the panel warns.
int CHLVConnectionDB2::CheckConnection(CNRDatabaseConnectionInfo* info, int showErrors) {
  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  if (service.CheckConnection(info, 0, &wait)) return 1;
  if (showErrors) Warn(service.GetLastErrorString());
  return 0;
}

bool CHLVConnectionDB2::OnCommand(int id, int code) {
  if (id == kDatabase && code == kNotifyEditChange) {
    OnDatabaseChanged();
    return true;
  }
  if (code == kNotifyClicked && id == kTest) {
    OnTest();
    return true;
  }
  if (code == kNotifyClicked && id == kListSchemas) {
    OnListSchemas();
    return true;
  }
  return CHLVConnection::OnCommand(id, code);
}

void CHLVConnectionDB2::OnDatabaseChanged() {
  // A name made of blanks alone counts as no name, and the schema controls and the test button
  // stay disabled until there is one.
  const bool named = !nr::Trim(Text(*this, kDatabase)).empty();
  for (int id : {kListSchemas, kTest, kSchema, kSchemaLabel}) EnableItem(id, named);
}

void CHLVConnectionDB2::OnTest() {
  std::unique_ptr<CNRDatabaseConnectionInfo> info(GetConnectionInfo());
  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  if (service.CheckConnection(info.get(), 1, &wait)) Inform(hlv::LoadString(4100));
}

void CHLVConnectionDB2::OnListSchemas() {
  std::unique_ptr<CNRDatabaseConnectionInfo> info(GetConnectionInfo());
  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  const CNRCoreInfo::NameList* names = service.GetSchemaList(info.get(), 1, &wait);
  auto* box = Item<QComboBox>(kSchema);
  // Clearing the box also wipes its edit text, and the first item added becomes the current one,
  // so the user's schema is saved here and put back after the refill.
  const QString kept = box->currentText();
  if (names) {
    box->clear();
    for (const auto& name : *names) box->addItem(hlv::ToQ(name));
  }
  box->setEditText(kept);
  box->setFocus();
  if (box->isVisible()) box->showPopup();
}

// ---- CHLVConnectionMSSQL

CHLVConnectionMSSQL::CHLVConnectionMSSQL(int role, QWidget* parentWnd) : CHLVConnectionMSSQL(1250, role, parentWnd) {}

CHLVConnectionMSSQL::CHLVConnectionMSSQL(unsigned templateId, int role, QWidget* parentWnd)
    : CHLVConnection(templateId, parentWnd), m_nRole(role) {
  // These reach only the members, as no control exists until the window is built; OnInitDialog
  // then copies them to the controls.
  m_strHost = u"127.0.0.1";
  m_strUser = u"sa";
  m_strSchema = u"dbo";
}

CHLVConnectionMSSQLAzure::CHLVConnectionMSSQLAzure(int role, QWidget* parentWnd)
    : CHLVConnectionMSSQL(6407, role, parentWnd) {
  // The base constructor has already stored the SQL Server values, and the Azure overrides were
  // not yet in effect while it ran, so they are replaced here. Port 1433 and schema dbo stay.
  m_strHost.clear();
  m_strUser.clear();
  m_bEncrypt = true;
  m_bTLS = true;
}

std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> CHLVConnectionMSSQL::NewInfo() const {
  return std::make_unique<CNRMSSQLDatabaseConnectionInfo>();
}

std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> CHLVConnectionMSSQLAzure::NewInfo() const {
  return std::make_unique<CNRMSSQLAzureDatabaseConnectionInfo>();
}

bool CHLVConnectionMSSQL::OnInitDialog() {
  auto* types = Item<QComboBox>(kConnectionType);
  // The choices must be in the boxes before UpdateData(false) runs: for a drop list SetItemText
  // selects by searching the items, and would select nothing in an empty one.
  for (const char* type : {"IPX/SPX", "PIPE", "TCP/IP"}) types->addItem(QString::fromLatin1(type));
  Item<QComboBox>(kSchema)->addItem(QStringLiteral("dbo"));
  UpdateData(false);
  return true;
}

bool CHLVConnectionMSSQL::UpdateData(bool fromControls) {
  if (!fromControls) {
    SetItemText(kHost, hlv::ToQ(m_strHost));
    SetItemText(kPort, QString::number(m_nPort));
    SetItemText(kUser, hlv::ToQ(m_strUser));
    SetItemText(kPassword, hlv::ToQ(m_strPassword));
    SetItemText(kDatabase, hlv::ToQ(m_strDatabase));
    SetItemText(kSchema, hlv::ToQ(m_strSchema));
    SetItemText(kConnectionType, hlv::ToQ(m_strConnectionType));
    CheckItem(kWindowsAuth, m_bWindowsAuth);
    CheckItem(kEncrypt, m_bEncrypt);
    CheckItem(kTLS, m_bTLS);
    return true;
  }
  // The port is checked before any member is written, so a refusal leaves the members as they
  // were, not half updated. 3000000000 is refused, for instance, because it exceeds the int limit
  // of 2147483647.
  const auto port = nr::ParseInt(Text(*this, kPort));
  if (!port || *port < -0x80000000LL || *port > 0x7FFFFFFF) {
    nr::ShowMessageBox(u"Please enter an integer.", hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconWarning);
    if (QWidget* edit = GetDlgItem(kPort)) edit->setFocus();
    return false;
  }
  m_strHost = Text(*this, kHost);
  m_nPort = static_cast<int>(*port);
  m_strUser = Text(*this, kUser);
  m_strPassword = Text(*this, kPassword);
  m_strDatabase = Text(*this, kDatabase);
  m_strSchema = Text(*this, kSchema);
  m_strConnectionType = Text(*this, kConnectionType);
  m_bWindowsAuth = IsItemChecked(kWindowsAuth);
  // IsItemChecked gives false for a missing control, so without this test a template that has no
  // encryption box would clear the value the Azure constructor set.
  if (GetDlgItem(kEncrypt)) m_bEncrypt = IsItemChecked(kEncrypt);
  m_bTLS = IsItemChecked(kTLS);
  return true;
}

void CHLVConnectionMSSQL::SetConnectionInfo(CNRDatabaseConnectionInfo* info) {
  // GetDBType is virtual, so the SQL Server panel takes only infos of type 8 and the Azure panel
  // only those of type 20.
  auto* ms = info && info->GetDBType() == GetDBType() ? dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(info) : nullptr;
  if (!ms) {
    m_strHost = DefaultHost();
    m_nPort = 1433;
    m_strUser = IsAzure() ? u"" : u"sa";
    m_strPassword.clear();
    m_strDatabase.clear();
    m_strSchema = u"dbo";
    m_strConnectionType = u"TCP/IP";
    m_bWindowsAuth = false;
    UpdateData(false);
    // Setting a check box from code raises no click, so the read-only state of the user and
    // password edits has to be brought into line by hand.
    OnWindowsAuthentication();
    return;
  }
  m_strHost = ms->GetHostName();
  m_nPort = ms->GetHostPort();
  m_strUser = ms->GetUserName();
  m_strPassword = ms->GetUserPass();
  m_strDatabase = ms->GetDatabaseName();
  m_strCharSet = ms->GetCharSet();
  m_strSchema = ms->GetSchema();
  // These codes mirror the ones MakeInfo writes: 1, 3 and 4 survive a round trip through the
  // panel.
  switch (ms->GetConnectionType()) {
    case 1: m_strConnectionType = u"TCP/IP"; break;
    case 3: m_strConnectionType = u"IPX/SPX"; break;
    case 4: m_strConnectionType = u"PIPE"; break;
    default: break;  // the box stays as it was
  }
  m_bWindowsAuth = ms->GetAuthType() == 2;
  if (auto* azure = dynamic_cast<CNRMSSQLAzureDatabaseConnectionInfo*>(ms)) m_bEncrypt = azure->GetEncryptType() == 1;
  m_bTLS = ms->GetTLS_1_2_Protocol() != 0;
  auto* schema = Item<QComboBox>(kSchema);
  // The saved schema becomes the only item, so it can be selected without asking the server;
  // OnDatabaseChosen fetches the full list later.
  schema->clear();
  schema->addItem(hlv::ToQ(m_strSchema));
  UpdateData(false);
  OnWindowsAuthentication();
}

std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> CHLVConnectionMSSQL::MakeInfo(const std::u16string& database,
                                                                             const std::u16string& schema) const {
  // NewInfo is virtual and gives the Azure panel its own info class, which the cast below
  // recognises in order to store the encryption choice as 1 for on and 2 for off.
  auto info = NewInfo();
  info->SetHostName(m_strHost);
  info->SetHostPort(m_nPort);
  info->SetUserName(m_strUser);
  info->SetUserPass(m_strPassword);
  info->SetCharSet(m_strCharSet);
  info->SetSchema(schema);
  info->SetTLS_1_2_Protocol(m_bTLS ? 1 : 0);
  info->SetAuthType(m_bWindowsAuth ? 2 : 1);
  // Any text other than the two named here, an empty one included, becomes type 1, TCP/IP.
  info->SetConnectionType(m_strConnectionType == u"IPX/SPX" ? 3 : m_strConnectionType == u"PIPE" ? 4 : 1);
  if (auto* azure = dynamic_cast<CNRMSSQLAzureDatabaseConnectionInfo*>(info.get())) {
    azure->SetEncryptType(m_bEncrypt ? 1 : 2);
  }
  info->SetDatabaseName(database);
  info->ConnRole(m_nRole);
  return info;
}

CNRDatabaseConnectionInfo* CHLVConnectionMSSQL::GetConnectionInfo() {
  UpdateData(true);  // a refused port keeps the value exchanged before
  // Releasing the pointer hands ownership to the caller.
  return MakeInfo(m_strDatabase, m_strSchema).release();
}

int CHLVConnectionMSSQL::CheckConnection(CNRDatabaseConnectionInfo* info, int showErrors) {
  auto focusDatabase = [this] {
    if (QWidget* box = GetDlgItem(kDatabase)) box->setFocus();
  };
  // Without a database name the check fails at once and no server is contacted.
  if (info->GetDatabaseName().empty()) {
    if (showErrors) {
      Warn(hlv::LoadString(4105));
      focusDatabase();
    }
    return 0;
  }
  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  // Role 0 needs a database that can be reached and whose schema already holds tables; any other
  // role is judged by CheckCreation and needs no tables.
  if (m_nRole == 0) {
    if (!service.CheckConnection(info, 0, &wait)) {
      if (showErrors) {
        Warn(hlv::LoadString(4106));
        focusDatabase();
      }
      return 0;
    }
    if (HasTables(info)) return 1;
    if (showErrors) {
      Warn(u"There are no tables in the selected schema or you have not enough permissions for access to the tables.");
    }
    return 0;
  }
  if (service.CheckCreation(info, 0, &wait)) return 1;
  if (showErrors) {
    Warn(hlv::LoadString(4107));
    focusDatabase();
  }
  return 0;
}

int CHLVConnectionMSSQL::HasTables(CNRDatabaseConnectionInfo* info) {
  auto* ms = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(info);
  if (!ms || ms->GetSchema().empty()) return 0;
  std::u16string literal = ms->GetSchema();
  // Doubling the quotes keeps the name inside its SQL literal: o'neil is sent as 'o''neil'.
  nr::ReplaceAll(literal, u"'", u"''");
  const std::u16string query = u"SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '" + literal + u"'";
  int count = 0;
  try {
    hlv::RunWithWait(this, [&] {
      // The query is created on a raw pointer to the connection. Declared second, it is destroyed
      // first, while the connection still exists.
      std::unique_ptr<CNRMSSQLDatabaseConnection> connection;
      std::unique_ptr<CNRMSSQLRecordsetQuery> rows;
      if (IsAzure()) {
        connection = std::make_unique<CNRMSSQLAzureDatabaseConnection>();
        rows = std::make_unique<CNRMSSQLAzureRecordsetQuery>();
      } else {
        connection = std::make_unique<CNRMSSQLDatabaseConnection>();
        rows = std::make_unique<CNRMSSQLRecordsetQuery>();
      }
      connection->Create(ms);
      rows->Create(connection.get(), query, 0);
      count = rows->GetRecordCount();
    });
  } catch (...) {
    return 0;  // a schema the user may not read counts as one without tables
  }
  return count > 0 ? 1 : 0;
}

bool CHLVConnectionMSSQL::OnCommand(int id, int code) {
  // The selection code comes only from a choice made by the user, so refilling these boxes from
  // code does not run the handlers again.
  if (code == kNotifySelChange && id == kDatabase) {
    OnDatabaseChosen();
    return true;
  }
  if (code == kNotifySelChange && id == kConnectionType) {
    OnConnectionTypeChosen();
    return true;
  }
  if (code == kNotifyClicked) {
    switch (id) {
      case kTest: OnTest(); return true;
      case kListDatabases: OnListDatabases(); return true;
      case kWindowsAuth: OnWindowsAuthentication(); return true;
      default: break;
    }
  }
  return CHLVConnection::OnCommand(id, code);
}

void CHLVConnectionMSSQL::OnTest() {
  if (!UpdateData(true)) return;
  // The database name is left empty, so the test does not depend on what the database box holds.
  auto info = MakeInfo(u"", m_strSchema);
  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  if (service.CheckConnection(info.get(), 1, &wait)) Inform(hlv::LoadString(4100));
}

void CHLVConnectionMSSQL::OnListDatabases() {
  UpdateData(true);
  auto info = MakeInfo(u"", u"");
  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  const CNRCoreInfo::NameList* names = service.GetDatabaseList(info.get(), 1, &wait);
  auto* box = Item<QComboBox>(kDatabase);
  if (names) {
    box->clear();
    for (const auto& name : *names) box->addItem(hlv::ToQ(name));
    // Setting the text is not a selection, so the schemas are not loaded until the user picks a
    // database from the list.
    if (!names->empty()) box->setEditText(hlv::ToQ(names->front()));
  }
  box->setFocus();
  if (box->isVisible()) box->showPopup();
}

void CHLVConnectionMSSQL::OnDatabaseChosen() {
  const std::u16string chosen = Text(*this, kDatabase);
  if (chosen.empty()) return;
  UpdateData(true);
  auto info = MakeInfo(chosen, u"");
  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  const CNRCoreInfo::NameList* names = service.GetSchemaList(info.get(), 1, &wait);
  auto* box = Item<QComboBox>(kSchema);
  // Schemas of the database chosen before must not linger, so the box is emptied even when no new
  // list arrives.
  box->clear();
  if (names) {
    for (const auto& name : *names) box->addItem(hlv::ToQ(name));
  }
  const int dbo = box->findText(QStringLiteral("dbo"), Qt::MatchExactly | Qt::MatchCaseSensitive);
  // With the names audit and dbo this selects index 1; with Dbo and sales the exact search gives
  // -1 and the first item is taken.
  box->setCurrentIndex(dbo >= 0 ? dbo : 0);
}

void CHLVConnectionMSSQL::OnConnectionTypeChosen() {
  UpdateData(true);
  // The port is locked first and unlocked again for TCP/IP alone. The host is replaced as well,
  // even one the user typed, because a local name such as (local) belongs to the other types.
  SetReadOnly(GetDlgItem(kPort), true);
  if (m_strConnectionType == u"TCP/IP") {
    SetReadOnly(GetDlgItem(kPort), false);
    m_strHost = DefaultHost();
  } else if (m_strConnectionType == u"PIPE" || m_strConnectionType == u"IPX/SPX") {
    m_strHost = u"(local)";
  }
  UpdateData(false);
}

void CHLVConnectionMSSQL::OnWindowsAuthentication() {
  const bool windows = IsItemChecked(kWindowsAuth);
  // The edits are made read-only, not emptied, so the name and password come back into use when
  // the box is unchecked.
  SetReadOnly(GetDlgItem(kUser), windows);
  SetReadOnly(GetDlgItem(kPassword), windows);
}
