#pragma once
// Builds and stores a session without the wizard, as the wizard would: the source structure
// read from the database, converted for the destination's kind, every table selected, with
// the customisation DB2 needs (no history store without triggers, no unique index over a
// nullable column). The main-job script and the tests store their sessions this way.

#include <string>

class CHLVSettings;

struct HLVDemoSessionPlan {
  std::u16string sessionName;
  std::u16string msHost = u"localhost";
  std::u16string msDatabase;
  std::u16string db2Database;
  std::u16string db2Schema = u"APP";
  std::u16string password;  // stored protected
  // An MS SQL Server destination instead of DB2 (schema dbo), when a host is given.
  std::u16string msDestinationHost;
  std::u16string msDestinationDatabase;
};

// Fills the settings' current session from an MS SQL Server source and a DB2 (or MS SQL
// Server) destination and saves it; returns an empty text, or why it failed.
std::u16string HLVStoreDemoSession(CHLVSettings& settings, const HLVDemoSessionPlan& plan);
