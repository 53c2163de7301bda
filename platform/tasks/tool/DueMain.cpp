// nr-tasks-due: runs the scheduled tasks that are due since its last call. cron or a systemd
// user timer calls it every minute; it also installs and removes that call.
//
//   nr-tasks-due [--tasks FOLDER]                  run what is due
//   nr-tasks-due [--tasks FOLDER] --install-cron   add (or renew) the crontab line
//   nr-tasks-due [--tasks FOLDER] --install-systemd
//   nr-tasks-due --uninstall                       remove both
//   nr-tasks-due [--tasks FOLDER] --print-cron | --print-systemd

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/files/PrivateFolder.h"
#include "platform/tasks/DueRunner.h"
#include "platform/tasks/LocalTime.h"
#include "platform/tasks/RunnerInstall.h"
#include "platform/text/Text.h"

namespace fs = std::filesystem;
using namespace nr::tasks;

namespace {

int Usage() {
  std::cerr << "usage: nr-tasks-due [--tasks FOLDER] [--install-cron | --install-systemd | --uninstall |"
               " --print-cron | --print-systemd]\n";
  return 2;
}

fs::path ThisProgram(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::absolute(argv0) : self;
}

int Report(bool ok, const std::string& error) {
  if (!ok) std::cerr << "nr-tasks-due: " << error << "\n";
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  nr::KeepNewFilesPrivate();  // databases and their logs are the user's alone
  fs::path folder = TaskStore::DefaultFolder();
  std::string_view action;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--tasks" && i + 1 < argc)
      folder = argv[++i];
    else if (arg.starts_with("--") && action.empty())
      action = arg;
    else
      return Usage();
  }
  folder = fs::absolute(folder);
  const fs::path self = ThisProgram(argv[0]);
  std::string error;
  if (action == "--install-cron") return Report(InstallCron(self, folder, &error), error);
  if (action == "--install-systemd") return Report(InstallSystemdTimer(self, folder, SystemdUserUnitFolder(), &error), error);
  if (action == "--uninstall") {
    const bool cron = UninstallCron(&error);
    std::string systemdError;
    const bool systemd = UninstallSystemdTimer(SystemdUserUnitFolder(), &systemdError);
    return Report(cron && systemd, error + systemdError);
  }
  if (action == "--print-cron") {
    std::cout << CronLine(self, folder) << "\n";
    return 0;
  }
  if (action == "--print-systemd") {
    std::cout << SystemdService(self, folder) << "\n" << SystemdTimer();
    return 0;
  }
  if (!action.empty()) return Usage();

  TaskStore store(folder);
  const DueReport report = RunDueTasks(store, SystemNow());
  for (const auto& name : report.started) std::cout << "started " << nr::ToUtf8(name) << "\n";
  for (const auto& name : report.stopped) std::cout << "stopped " << nr::ToUtf8(name) << "\n";
  for (const auto& text : report.errors) std::cerr << "nr-tasks-due: " << text << "\n";
  return report.errors.empty() ? 0 : 1;
}
