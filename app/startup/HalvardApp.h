#pragma once
// The windowed program's application: start-up, the command line and the unattended run.
//
//   Tavrel                     the wizard (interactive)
//   Tavrel /Session:"name"     runs a stored session without any window; exit code = result
//          [/Pipe_Command:"p" /Pipe_Status:"q"]   the console program's pipes
//   Tavrel /Install            writes the default settings
//   Tavrel /Uninstall | /?     the uninstall question, the usage text
//
// A switch starts an argument; its value is the rest of the argument (CommandLine.h). /Install,
// /Uninstall and /? count only as the first argument, and win over a /Session: after them.
// An unattended run and /Install need no display. Without a display (none named and no Qt
// platform chosen), /? prints the usage text, /Uninstall answers its question No, and any
// other line that is not a session run prints the usage text and ends with 1: the wizard is
// never started where no one can see it.
//
// The exit code of an unattended run is the operation's result: 0 success, 1 failed (also
// any failure before the run: unknown or malformed session, source unreachable, conversion
// impossible, the same session already running in another process), 2 completed with
// errors, 3 stopped.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/HLVResourceLibrary.h"
#include "app/runner/HLVCopyRunner.h"
#include "app/settings/HLVSettings.h"

class CNRDatabaseInfo;

class CHalvardApp {
 public:
  // The interactive start (the wizard); returns the exit code.
  using InteractiveRun = std::function<int(CHalvardApp&)>;

  CHalvardApp();
  ~CHalvardApp();
  CHalvardApp(const CHalvardApp&) = delete;
  CHalvardApp& operator=(const CHalvardApp&) = delete;

  // Start-up and exit: the program's arguments after its path; returns the exit code.
  int Run(const std::vector<std::u16string>& args);
  void SetInteractiveRun(InteractiveRun run) { m_InteractiveRun = std::move(run); }
  // Shows the start-up's own boxes (/?, /Uninstall) in a window where there is a display.
  using WindowedBox = std::function<int(const std::u16string& text, const std::u16string& caption, unsigned flags)>;
  void SetWindowedBox(WindowedBox box) { m_WindowedBox = std::move(box); }

  // Loads a stored session for its run: the source structure read afresh, the stored
  // customisation applied to it (converted when the kinds differ). False when a step yields
  // nothing; the session store's exceptions pass through.
  bool PrepareSession(const std::u16string& sessionName);

  // The file whose lock a run of the session holds; nothing without a private folder for it.
  static std::optional<std::filesystem::path> SessionLockFile(const std::u16string& sessionName);

  // The engine field types of a converted structure become the mapped types the user chose.
  static void ApplyMappedTypes(CNRDatabaseInfo* database);

  CHLVResourceLibrary m_ResourceLibrary;
  CHLVSettings m_Settings;
  CHLVCopyRunner m_CopyRunner;
  int m_bSessionMode = 0;

 private:
  int InitInstance(const std::vector<std::u16string>& args);  // the exit code when it decides one
  int ExitInstance();
  void LoadResources();
  int RunUnattended(const std::u16string& sessionName);
  int ShowWindowedBox(const std::u16string& text, unsigned flags);

  InteractiveRun m_InteractiveRun;
  WindowedBox m_WindowedBox;
  int m_nExitCode = 0;
};

// The application object of the running program (null outside one).
CHalvardApp* HLVApp();
// Whether windows can be shown: a display is named, or the user chose a Qt platform.
bool HLVHasDisplay();
