#pragma once
// Connection panels: the child dialogs of the source and destination pages in which the user
// enters the connection parameters of one engine kind (DB2, MS SQL Server, Azure SQL). A panel
// turns its controls into a connection description and back, tests the connection, lists
// databases and schemas behind a wait dialog, and checks the parameters before the wizard
// moves on. Password edits never show what is typed.

#include <memory>
#include <string>

#include "app/ui/CHLVDialog.h"

class CNRDatabaseConnectionInfo;
class CNRMSSQLDatabaseConnectionInfo;

class CHLVConnection : public CHLVDialog {
  Q_OBJECT

 public:
  CHLVConnection(unsigned templateId, QWidget* parentWnd);

  virtual int GetDBType() = 0;
  // Whether the wizard may leave the page with these parameters.
  virtual int CheckConnection(CNRDatabaseConnectionInfo* info, int showErrors) = 0;
  // Fills the controls from the info, or the defaults when it is null or of another kind.
  virtual void SetConnectionInfo(CNRDatabaseConnectionInfo* info) = 0;
  // A new description built from the controls; the caller owns it.
  virtual CNRDatabaseConnectionInfo* GetConnectionInfo() = 0;

 protected:
  void Warn(const std::u16string& text);
  void Inform(const std::u16string& text);
};

class CHLVConnectionDB2 : public CHLVConnection {
  Q_OBJECT

 public:
  enum : int {
    kHost = 2885, kPort = 2886, kUser = 2887, kPassword = 2888, kDatabase = 2889,
    kSchema = 2892, kListSchemas = 2893, kTest = 2891, kSchemaLabel = 2894,
  };
  CHLVConnectionDB2(int role, QWidget* parentWnd);

  int GetDBType() override { return 18; }
  int CheckConnection(CNRDatabaseConnectionInfo* info, int showErrors) override;
  void SetConnectionInfo(CNRDatabaseConnectionInfo* info) override;
  CNRDatabaseConnectionInfo* GetConnectionInfo() override;

 protected:
  bool OnCommand(int id, int code) override;

 private:
  void OnDatabaseChanged();
  void OnTest();
  void OnListSchemas();
  int m_nRole;
};

class CHLVConnectionMSSQL : public CHLVConnection {
  Q_OBJECT

 public:
  enum : int {
    kHost = 1251, kPort = 1252, kUser = 1253, kPassword = 1254, kDatabase = 1255, kSchema = 1256,
    kConnectionType = 1259, kWindowsAuth = 1260, kEncrypt = 1261, kTLS = 2842, kTest = 1257, kListDatabases = 1258,
  };
  CHLVConnectionMSSQL(int role, QWidget* parentWnd);

  int GetDBType() override { return 8; }
  int CheckConnection(CNRDatabaseConnectionInfo* info, int showErrors) override;
  void SetConnectionInfo(CNRDatabaseConnectionInfo* info) override;
  CNRDatabaseConnectionInfo* GetConnectionInfo() override;

  // Whether the schema holds a table the user may read, looked up with the name as a literal.
  int HasTables(CNRDatabaseConnectionInfo* info);

 protected:
  CHLVConnectionMSSQL(unsigned templateId, int role, QWidget* parentWnd);
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

  virtual bool IsAzure() const { return false; }
  virtual std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> NewInfo() const;
  std::u16string DefaultHost() const { return IsAzure() ? u"" : u"127.0.0.1"; }

  // Moves values between the controls and the members; false when the port is not a number.
  bool UpdateData(bool fromControls);
  // A description of the members with the given database and schema.
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> MakeInfo(const std::u16string& database,
                                                           const std::u16string& schema) const;

 private:
  void OnTest();
  void OnListDatabases();
  void OnDatabaseChosen();
  void OnConnectionTypeChosen();
  void OnWindowsAuthentication();

 protected:
  int m_nRole;
  std::u16string m_strHost, m_strUser, m_strPassword, m_strDatabase, m_strSchema;
  std::u16string m_strConnectionType = u"TCP/IP";
  std::u16string m_strCharSet = u"utf8";
  int m_nPort = 1433;
  bool m_bWindowsAuth = false;
  bool m_bEncrypt = false;
  bool m_bTLS = false;
};

class CHLVConnectionMSSQLAzure : public CHLVConnectionMSSQL {
  Q_OBJECT

 public:
  CHLVConnectionMSSQLAzure(int role, QWidget* parentWnd);
  int GetDBType() override { return 20; }

 protected:
  bool IsAzure() const override { return true; }
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> NewInfo() const override;
};
