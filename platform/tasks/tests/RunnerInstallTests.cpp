/*
 * Checks the text that hooks the due-runner into cron or a systemd user timer, and how installing
 * and removing it treats what is already there. The paths hold spaces, a quote, a percent sign and
 * a dollar, since each format escapes these in its own way. Results are read back from files in
 * the test folder, so no real crontab or timer is changed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/tasks/RunnerInstall.h"
#include "platform/tasks/tests/TaskTestSupport.h"

namespace nr::tasks {
namespace {
using namespace nr::tasks::testing;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Puts fake `crontab` and `systemctl` first on PATH: the crontab lives in a file, and
// systemctl writes its arguments to a log.
class RunnerInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = folder_ / "bin";
    fs::create_directories(bin_);
    // As with the real command, `-l` prints the table or fails when there is none, and `-`
    // replaces the whole table from standard input. An installer must therefore write the user's
    // own lines back too.
    Script("crontab",
           "#!/bin/sh\nf=\"$(dirname \"$0\")/../crontab.txt\"\n"
           "if [ \"$1\" = -l ]; then [ -f \"$f\" ] || { echo 'no crontab' >&2; exit 1; }; cat \"$f\"; exit 0; fi\n"
           "if [ \"$1\" = - ]; then cat > \"$f\"; exit 0; fi\nexit 2\n");
    Script("systemctl", "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/../systemctl.log\"\n");
    oldPath_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
    // Some of these values are copied into the generated lines, so a tester's own settings would
    // spoil the exact comparisons; clearing them here also undoes what an earlier test set.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "NR_DATA_ROOT"}) ::unsetenv(v);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(folder_);
  }
  void Script(const std::string& name, const std::string& text) {
    std::ofstream(bin_ / name) << text;
    ::chmod((bin_ / name).c_str(), 0700);
  }

  fs::path folder_ = FreshFolder("install");
  fs::path bin_;
  std::string oldPath_;
  const fs::path runner_ = "/opt/velmora 2/bin/nr-tasks-due";
  const fs::path tasks_ = "/home/ann/it's 100% $mine/tasks";
};

TEST_F(RunnerInstallTest, CronLineQuotesEveryPathForShellAndCron) {
  ::setenv("NR_DATA_ROOT", "/data/ü x", 1);
  // Cron turns a bare % into a line break, hence \%. A single quote cannot stand inside single
  // quotes, so the text closes them, adds \' and opens them again.
  EXPECT_EQ(CronLine(runner_, tasks_),
            "* * * * * env 'NR_DATA_ROOT=/data/ü x' '/opt/velmora 2/bin/nr-tasks-due' --tasks "
            "'/home/ann/it'\\''s 100\\% $mine/tasks' # velmora-tasks");
}

TEST_F(RunnerInstallTest, InstallingTwiceKeepsOneLineAndTheUsersOwnLines) {
  std::ofstream(folder_ / "crontab.txt") << "MAILTO=ann\n0 5 * * * backup.sh\n";
  std::string error;
  ASSERT_TRUE(InstallCron(runner_, tasks_, &error)) << error;
  ASSERT_TRUE(InstallCron(runner_, tasks_, &error)) << error;
  EXPECT_EQ(ReadText(folder_ / "crontab.txt"), "MAILTO=ann\n0 5 * * * backup.sh\n" + CronLine(runner_, tasks_) + "\n");
  ASSERT_TRUE(UninstallCron(&error)) << error;
  EXPECT_EQ(ReadText(folder_ / "crontab.txt"), "MAILTO=ann\n0 5 * * * backup.sh\n");
}

TEST_F(RunnerInstallTest, FirstInstallWithoutACrontab) {
  std::string error;
  ASSERT_TRUE(InstallCron(runner_, tasks_, &error)) << error;
  // A failing `-l` counts as an empty table here, not as an error.
  EXPECT_EQ(ReadText(folder_ / "crontab.txt"), CronLine(runner_, tasks_) + "\n");
}

TEST_F(RunnerInstallTest, CrontabThatRefusesIsReported) {
  // Standard input is drained before failing, so the refusal reaches the installer as an exit
  // status, not as a broken pipe.
  Script("crontab", "#!/bin/sh\n[ \"$1\" = -l ] && exit 1\ncat >/dev/null\nexit 1\n");
  std::string error;
  EXPECT_FALSE(InstallCron(runner_, tasks_, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(RunnerInstallTest, SystemdTimerUnitsAndTheirStart) {
  ::setenv("XDG_DATA_HOME", "/home/ann/data \"q\"", 1);
  const fs::path units = folder_ / "units";
  std::string error;
  ASSERT_TRUE(InstallSystemdTimer(runner_, tasks_, units, &error)) << error;
  // In ExecStart systemd expands % specifiers and $ variables, so both are doubled to stay
  // literal.
  EXPECT_EQ(ReadText(units / "velmora-tasks.service"),
            "[Unit]\nDescription=Runs the scheduled tasks of Velmora for MSSQL & DB2 that are due\n\n[Service]\n"
            "Type=oneshot\nEnvironment=\"XDG_DATA_HOME=/home/ann/data \\\"q\\\"\"\n"
            "ExecStart=\"/opt/velmora 2/bin/nr-tasks-due\" --tasks \"/home/ann/it's 100%% $$mine/tasks\"\n");
  EXPECT_NE(ReadText(units / "velmora-tasks.timer").find("OnCalendar=*-*-* *:*:00"), std::string::npos);
  EXPECT_EQ(ReadText(folder_ / "systemctl.log"), "--user daemon-reload\n--user enable --now velmora-tasks.timer\n");
  ASSERT_TRUE(UninstallSystemdTimer(units, &error)) << error;
  EXPECT_FALSE(fs::exists(units / "velmora-tasks.timer"));
}

TEST_F(RunnerInstallTest, TheProgramPrintsAndInstallsItsOwnLine) {
  const std::string command = std::string(NR_TASKS_DUE) + " --tasks '" + (folder_ / "t q").string() + "' --install-cron";
  // The child inherits the changed PATH and so finds the fake crontab.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string crontab = ReadText(folder_ / "crontab.txt");
  EXPECT_NE(crontab.find("nr-tasks-due' --tasks '" + (folder_ / "t q").string() + "' # velmora-tasks\n"),
            std::string::npos)
      << crontab;
}

}  // namespace
}  // namespace nr::tasks
