// nr-session-admin: stores sessions without the wizard, for scripts and tests.
//
//   nr-session-admin demo <session> <mssql host> <mssql database> <db2 database> <db2 schema>
//       reads the MS SQL Server database, converts it for DB2 and stores the session
//   nr-session-admin demo-mssql <session> <mssql host> <mssql database> <destination host> <destination database>
//       the same into another MS SQL Server database (schema dbo)
//   nr-session-admin list
//       the stored sessions, one name a line

#include <exception>
#include <iostream>

#include "app/settings/HLVSettings.h"
#include "app/tools/HLVDemoSession.h"
#include "core/factory/NRCoreModule.h"
#include "platform/files/PrivateFolder.h"
#include "platform/text/Text.h"

int main(int argc, char** argv) {
  nr::KeepNewFilesPrivate();
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    CHLVSettings settings;
    settings.LoadSettings();
    if (command == "list" && argc == 2) {
      for (const auto& name : settings.GetSessionNames()) std::cout << nr::ToUtf8(name) << '\n';
      return 0;
    }
    const bool toMSSQL = command == "demo-mssql" && argc == 7;
    if ((command == "demo" && argc == 7) || toMSSQL) {
      if (!NRCoreInit(u"")) return 1;
      HLVDemoSessionPlan plan;
      plan.sessionName = nr::FromUtf8(argv[2]);
      plan.msHost = nr::FromUtf8(argv[3]);
      plan.msDatabase = nr::FromUtf8(argv[4]);
      if (toMSSQL) {
        plan.msDestinationHost = nr::FromUtf8(argv[5]);
        plan.msDestinationDatabase = nr::FromUtf8(argv[6]);
      } else {
        plan.db2Database = nr::FromUtf8(argv[5]);
        plan.db2Schema = nr::FromUtf8(argv[6]);
      }
      plan.password = u"Demo#Pass1";  // the stand-ins take any; it is stored sealed like a real one
      const std::u16string failure = HLVStoreDemoSession(settings, plan);
      if (!failure.empty()) {
        std::cerr << "nr-session-admin: " << nr::ToUtf8(failure) << '\n';
        return 1;
      }
      settings.SaveSettings();  // the console program finds the program through HomeDir
      std::cout << "stored session \"" << argv[2] << "\" in " << nr::ToUtf8(settings.m_strSessionDirectory) << '\n';
      return 0;
    }
  } catch (const CHLVSessionManagerException& e) {
    std::cerr << "nr-session-admin: " << nr::ToUtf8(e.GetErrorMessage()) << '\n';
    return 1;
  } catch (const std::exception& e) {
    // A file that cannot be written (a name too long for a file name, a full disk) is an error.
    std::cerr << "nr-session-admin: " << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: nr-session-admin demo <session> <mssql host> <mssql database> <db2 database> <db2 schema>\n"
               "       nr-session-admin demo-mssql <session> <mssql host> <mssql database> <destination host> "
               "<destination database>\n"
               "       nr-session-admin list\n";
  return 2;
}
