// nr-session-admin: stores sessions without the wizard, for scripts and tests.
//
//   nr-session-admin demo <session> <mssql host> <mssql database> <db2 database> <db2 schema>
//       reads the MS SQL Server database, converts it for DB2 and stores the session
//   nr-session-admin demo-mssql <session> <mssql host> <mssql database> <destination host> <destination database>
//       the same into another MS SQL Server database (schema dbo)
//   nr-session-admin list
//       the stored sessions, one name a line
//
// Both demo forms take the copy's options after their names:
//   --threads N           worker threads, 1 to 16 (tables side by side, or a table's chunks at once)
//   --chunk-size N|off    rows per chunk of every table with several threads; off copies the
//                         tables side by side instead of in chunks
//   --sync keys|triggers  a later run compares the rows by keys (the default), or takes the
//                         changes the triggers recorded (MS SQL Server to MS SQL Server only)
// A value it cannot take is refused with a message and exit code 1.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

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
    const bool toMSSQL = command == "demo-mssql" && argc >= 7;
    if ((command == "demo" && argc >= 7) || toMSSQL) {
      HLVDemoSessionPlan plan;
      const std::u16string wrong = HLVReadDemoSessionOptions(std::vector<std::string>(argv + 7, argv + argc), plan);
      if (!wrong.empty()) {
        std::cerr << "nr-session-admin: " << nr::ToUtf8(wrong) << '\n';
        return 1;
      }
      if (!NRCoreInit(u"")) return 1;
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
  std::cerr << "usage: nr-session-admin demo <session> <mssql host> <mssql database> <db2 database> <db2 schema> "
               "[options]\n"
               "       nr-session-admin demo-mssql <session> <mssql host> <mssql database> <destination host> "
               "<destination database> [options]\n"
               "       nr-session-admin list\n"
               "options: --threads N (1 to 16), --chunk-size N|off, --sync keys|triggers\n";
  return 2;
}
