/*
 * Registers the due-task runner with cron or a systemd user timer, so that it is called every
 * minute, and removes it again. Both ways carry the same environment variables and command, each
 * quoted by its scheduler's rules. The cron side passes the whole crontab through ReplaceCronLine,
 * which knows its own entry by the marker at the line's end. The systemd side writes a service and
 * a timer file, then has systemctl load them.
 */
#include "platform/tasks/RunnerInstall.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/tasks/ShellQuote.h"
#include "platform/tasks/TaskStore.h"

namespace nr::tasks {
namespace fs = std::filesystem;

namespace {

// The variables that select where the programs keep their files.
constexpr const char* kCarriedVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "NR_DATA_ROOT"};

// Values are captured at install time, because cron and systemd do not start jobs with the login
// shell's environment. A later change of a variable takes effect only after installing again. An
// empty value counts as unset.
std::vector<std::pair<std::string, std::string>> CarriedEnvironment() {
  std::vector<std::pair<std::string, std::string>> vars;
  for (const char* name : kCarriedVariables)
    if (const char* value = std::getenv(name); value && *value) vars.emplace_back(name, value);
  return vars;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// cron turns an unescaped % into a line break.
std::string CronEscape(const std::string& command) {
  std::string out;
  for (char c : command) {
    if (c == '%') out += '\\';
    out += c;
  }
  return out;
}

// systemd's quoting of one word of ExecStart= or Environment=.
// ExecStart= also expands $VARIABLES, Environment= does not.
std::string SystemdQuote(std::string_view text, bool execLine) {
  // For the text a$b% the result is "a$$b%%" on an ExecStart= line and "a$b%%" on an Environment=
  // line.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '%') out += '%';
    if (c == '$' && execLine) out += '$';
    out += c;
  }
  return out + "\"";
}

// Runs a command through the shell with `input` on its standard input (when not null) and its
// standard output in `output` (when not null). The command text is fixed by the caller.
int RunCommand(const std::string& command, const std::string* input, std::string* output) {
  // A pipe from popen runs one way, so when input is given, output is left untouched.
  FILE* pipe = ::popen(command.c_str(), input ? "w" : "r");
  if (!pipe) return -1;
  if (input) {
    std::fwrite(input->data(), 1, input->size(), pipe);
  } else {
    char buffer[4096];
    // The output is read to its end even when the caller does not want it, so the command cannot
    // block on a full pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      if (output) output->append(buffer, n);
  }
  const int status = ::pclose(pipe);
  // A command ended by a signal gives -1, and one the shell cannot find gives 127, so callers
  // treat anything but 0 as failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

// Each NAME=value pair is quoted as one shell word. Cron's escaping then goes over the finished
// command, because cron reads the line before the shell does. The marker has to stay last, since
// ReplaceCronLine compares line ends.
std::string CronLine(const fs::path& runner, const fs::path& taskFolder) {
  std::string command = "env";
  for (const auto& [name, value] : CarriedEnvironment()) command += " " + ShellQuote(name + "=" + value);
  command += " " + ShellQuote(runner.string()) + " --tasks " + ShellQuote(taskFolder.string());
  return "* * * * * " + CronEscape(command) + " " + std::string(kCronMarker);
}

// Drops each marked line before appending the new one, so installing twice leaves a single entry.
// An empty line argument only removes. Kept lines all end in a line break, even a last one that
// had none.
std::string ReplaceCronLine(const std::string& crontab, const std::string& line) {
  std::istringstream in(crontab);
  std::string out, current;
  while (std::getline(in, current))
    if (!current.ends_with(kCronMarker)) out += current + "\n";
  if (!line.empty()) out += line + "\n";
  return out;
}

std::string SystemdService(const fs::path& runner, const fs::path& taskFolder) {
  std::string text =
      "[Unit]\nDescription=Runs the scheduled tasks of Velmora for MSSQL & DB2 that are due\n\n[Service]\nType=oneshot\n";
  for (const auto& [name, value] : CarriedEnvironment()) text += "Environment=" + SystemdQuote(name + "=" + value, false) + "\n";
  text += "ExecStart=" + SystemdQuote(runner.string(), true) + " --tasks " + SystemdQuote(taskFolder.string(), true) + "\n";
  return text;
}

std::string SystemdTimer() {
  // Without AccuracySec systemd may delay a run by up to a minute, its default accuracy, which is
  // as long as the interval itself.
  return "[Unit]\nDescription=Checks the scheduled tasks of Velmora for MSSQL & DB2 every minute\n\n"
         "[Timer]\nOnCalendar=*-*-* *:*:00\nAccuracySec=1s\n\n[Install]\nWantedBy=timers.target\n";
}

fs::path SystemdUserUnitFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "systemd" / "user";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return fs::path(home) / ".config" / "systemd" / "user";
}

bool InstallCron(const fs::path& runner, const fs::path& taskFolder, std::string* error) {
  const std::string line = CronLine(runner, taskFolder);
  // A line break would split the entry into two crontab lines. Testing the finished line covers
  // the carried variables as well as the folders.
  if (HasLineBreak(line)) return SetError(error, "a folder name holds a line break");
  std::string current;
  // "crontab -l" fails when the user has no crontab yet: that is an empty one.
  RunCommand("crontab -l 2>/dev/null", nullptr, &current);
  const std::string updated = ReplaceCronLine(current, line);
  if (RunCommand("crontab -", &updated, nullptr) != 0) return SetError(error, "crontab refused the new table");
  return true;
}

bool UninstallCron(std::string* error) {
  std::string current;
  if (RunCommand("crontab -l 2>/dev/null", nullptr, &current) != 0) return true;  // no crontab at all
  const std::string updated = ReplaceCronLine(current, "");
  // Equal text means no marked line was found, so the user's table is not written again.
  if (updated == current) return true;
  if (RunCommand("crontab -", &updated, nullptr) != 0) return SetError(error, "crontab refused the new table");
  return true;
}

bool InstallSystemdTimer(const fs::path& runner, const fs::path& taskFolder, const fs::path& unitFolder,
                         std::string* error) {
  const std::string service = SystemdService(runner, taskFolder);
  if (HasLineBreak(runner.string()) || HasLineBreak(taskFolder.string()))
    return SetError(error, "a folder name holds a line break");
  std::error_code ec;
  fs::create_directories(unitFolder, ec);
  const std::string unit(kSystemdUnit);
  // Both files must be in place before daemon-reload, and the reload must come before enable so
  // that systemd sees the new content. With --now the timer also starts at once instead of at the
  // next login.
  if (!WriteFileAtomically(unitFolder / (unit + ".service"), service, 0644) ||
      !WriteFileAtomically(unitFolder / (unit + ".timer"), SystemdTimer(), 0644))
    return SetError(error, "cannot write the unit files in " + unitFolder.string());
  if (RunCommand("systemctl --user daemon-reload", nullptr, nullptr) != 0 ||
      RunCommand("systemctl --user enable --now " + unit + ".timer", nullptr, nullptr) != 0)
    return SetError(error, "systemctl could not start " + unit + ".timer");
  return true;
}

bool UninstallSystemdTimer(const fs::path& unitFolder, std::string* error) {
  const std::string unit(kSystemdUnit);
  // The timer is stopped while its unit file still exists. The result is ignored, and so are
  // errors from removing the files, so uninstalling a timer that was never installed carries on.
  RunCommand("systemctl --user disable --now " + unit + ".timer", nullptr, nullptr);
  std::error_code ec;
  fs::remove(unitFolder / (unit + ".service"), ec);
  fs::remove(unitFolder / (unit + ".timer"), ec);
  // The reload makes systemd drop the deleted units; it is the only step whose failure is
  // reported.
  if (RunCommand("systemctl --user daemon-reload", nullptr, nullptr) != 0)
    return SetError(error, "systemctl could not reload the user units");
  return true;
}

}  // namespace nr::tasks
