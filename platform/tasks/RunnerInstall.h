#pragma once
// Installing the due-runner: one crontab line, or a systemd user timer, that calls it every
// minute. Both carry the environment variables that choose this user's folders (when set), so a
// scheduled run finds the same settings, sessions and data as the program that made the task.
// Installing again replaces the earlier entry; nothing else in the crontab is touched.

#include <filesystem>
#include <string>

namespace nr::tasks {

inline constexpr std::string_view kCronMarker = "# velmora-tasks";
inline constexpr std::string_view kSystemdUnit = "velmora-tasks";

// "* * * * * env 'VAR=value' ... '<runner>' --tasks '<folder>' # velmora-tasks"
std::string CronLine(const std::filesystem::path& runner, const std::filesystem::path& taskFolder);
// The crontab text with our line replaced (or appended, or removed when `line` is empty).
std::string ReplaceCronLine(const std::string& crontab, const std::string& line);

std::string SystemdService(const std::filesystem::path& runner, const std::filesystem::path& taskFolder);
std::string SystemdTimer();
// $XDG_CONFIG_HOME/systemd/user (or ~/.config/systemd/user).
std::filesystem::path SystemdUserUnitFolder();

// Each runs the `crontab` or `systemctl` found on PATH; false with a reason on failure.
bool InstallCron(const std::filesystem::path& runner, const std::filesystem::path& taskFolder, std::string* error);
bool UninstallCron(std::string* error);
bool InstallSystemdTimer(const std::filesystem::path& runner, const std::filesystem::path& taskFolder,
                         const std::filesystem::path& unitFolder, std::string* error);
bool UninstallSystemdTimer(const std::filesystem::path& unitFolder, std::string* error);

}  // namespace nr::tasks
