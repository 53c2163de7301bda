#pragma once
// Builds and stores a session without the wizard, as the wizard would: the source structure
// read from the database, converted for the destination's kind, every table selected, with
// the customisation DB2 needs (no history store without triggers, no unique index over a
// nullable column). The main-job script and the tests store their sessions this way.

#include <optional>
#include <string>
#include <vector>

class CHLVSettings;

// How the rows are kept in step on a later run: by comparing keys, or from the changes the
// triggers record (both sides must keep a history store).
enum class HLVDemoSync { keys, triggers };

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
  // The copy's options; what is not given stays as the conversion made it.
  std::optional<int> threads;    // worker threads, 1 to 16
  std::optional<int> chunkSize;  // rows per chunk of every table; 0: tables side by side, not in chunks
  HLVDemoSync sync = HLVDemoSync::keys;
};

// Reads the options that follow a session's positional arguments into the plan:
// "--threads N", "--chunk-size N|off", "--sync keys|triggers". Returns an empty text, or what
// is wrong with them.
std::u16string HLVReadDemoSessionOptions(const std::vector<std::string>& options, HLVDemoSessionPlan& plan);

// Fills the settings' current session from an MS SQL Server source and a DB2 (or MS SQL
// Server) destination and saves it; returns an empty text, or why it failed.
std::u16string HLVStoreDemoSession(CHLVSettings& settings, const HLVDemoSessionPlan& plan);
