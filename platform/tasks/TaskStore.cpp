/*
 * Keeps each scheduled task as a small text file in one private folder, with its run state and
 * captured output in a "state" subfolder. Callers pass names with or without ".job"; Resolve turns
 * either into the bare name, after checking the file's owner and mode, and the paths are built
 * from that. Changes follow one pattern: take the folder lock, resolve, read, modify, then replace
 * the file as a whole. Loading takes no lock. SerializeTask and ParseTask are the two halves of
 * the file format and must change together.
 */
#include "platform/tasks/TaskStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files/AtomicFile.h"
#include "platform/text/Text.h"

namespace nr::tasks {
namespace fs = std::filesystem;

// Triggers are compared by position, so the same triggers in another order make the tasks unequal.
bool operator==(const TaskDefinition& a, const TaskDefinition& b) {
  if (a.application != b.application || a.parameters != b.parameters || a.workingDirectory != b.workingDirectory ||
      a.comment != b.comment || a.account != b.account || a.flags != b.flags || a.triggers.size() != b.triggers.size())
    return false;
  for (std::size_t i = 0; i < a.triggers.size(); ++i)
    if (!SameTrigger(a.triggers[i], b.triggers[i])) return false;
  return true;
}

// The Type union is compared as raw bytes because its active member depends on the trigger kind.
// Bytes the kind doesn't use count as well, so two triggers that fire alike may still differ here.
bool SameTrigger(const TASK_TRIGGER& a, const TASK_TRIGGER& b) {
  return a.cbTriggerSize == b.cbTriggerSize && a.Reserved1 == b.Reserved1 && a.wBeginYear == b.wBeginYear &&
         a.wBeginMonth == b.wBeginMonth && a.wBeginDay == b.wBeginDay && a.wEndYear == b.wEndYear &&
         a.wEndMonth == b.wEndMonth && a.wEndDay == b.wEndDay && a.wStartHour == b.wStartHour &&
         a.wStartMinute == b.wStartMinute && a.MinutesDuration == b.MinutesDuration &&
         a.MinutesInterval == b.MinutesInterval && a.rgFlags == b.rgFlags && a.TriggerType == b.TriggerType &&
         std::memcmp(&a.Type, &b.Type, kTypeBytes) == 0 && a.Reserved2 == b.Reserved2 &&
         a.wRandomMinutesInterval == b.wRandomMinutesInterval;
}

namespace {

// ParseTask demands this exact first line, so changing it makes existing task files unreadable.
constexpr std::string_view kHeader = "# Velmora scheduled task\n";
constexpr std::u16string_view kJob = u".job";

fs::path PathOf(std::u16string_view name) { return fs::path(ToUtf8(name)); }

// Values take one line each, so a line break inside a comment would otherwise end the value and
// start a new key. Working on UTF-8 bytes is fine, because the bytes of a multi-byte letter never
// equal an ASCII character. '=' needs no escape, since ParseTask splits at the first one.
std::string Escape(std::u16string_view text) {
  std::string out;
  for (char c : ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Undoes Escape. The backslash pair must be consumed together: "C:\\new" in the file becomes
// "C:\new", and its 'n' is not taken for a line break. A lone backslash at the end is kept, and an
// unknown escape yields the character itself.
std::u16string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      out += text[i];
    }
  }
  return FromUtf8(out);
}

// The whole text must be a number that fits T: an empty text, "12x", "+5" and 70000 for a 16-bit
// field all fail.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// "Y-M-D", "H:M" and "a,b,c,d": numbers joined by one separator.
template <std::size_t N>
bool ParseParts(std::string_view text, char separator, std::uint16_t (&parts)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    // The last part takes all that is left, so surplus parts are refused: in "1-2-3-4" the third
    // part is "3-4", which is not a number.
    const std::size_t end = i + 1 < N ? text.find(separator) : text.size();
    if (end == std::string_view::npos || !ParseNumber(text.substr(0, end), parts[i])) return false;
    // The last part ends at the end of the text, so skipping one more for a separator would
    // overrun; min prevents that.
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  return true;
}

// The union is written as three 16-bit numbers in memory order, so one format serves each trigger
// kind without a switch. kTypeBytes must not exceed the 6 bytes of `data`.
std::string TriggerText(const TASK_TRIGGER& t) {
  std::uint16_t data[3];
  std::memcpy(data, &t.Type, kTypeBytes);
  std::ostringstream out;
  out << "size=" << t.cbTriggerSize << " reserved1=" << t.Reserved1 << " begin=" << t.wBeginYear << '-'
      << t.wBeginMonth << '-' << t.wBeginDay << " end=" << t.wEndYear << '-' << t.wEndMonth << '-' << t.wEndDay
      << " start=" << t.wStartHour << ':' << t.wStartMinute << " duration=" << t.MinutesDuration
      << " interval=" << t.MinutesInterval << " flags=" << t.rgFlags << " type=" << static_cast<int>(t.TriggerType)
      << " data=" << data[0] << ',' << data[1] << ',' << data[2] << " reserved2=" << t.Reserved2
      << " random=" << t.wRandomMinutesInterval;
  return out.str();
}

// Keys may come in any order; a missing one keeps its value from ZeroTrigger, and a repeated one
// takes the last value. Items are parted by exactly one blank: a second blank makes an empty item
// without '=', which rejects the trigger.
std::optional<TASK_TRIGGER> ParseTrigger(std::string_view text) {
  TASK_TRIGGER t = ZeroTrigger();
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view item = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
    bool ok = true;
    if (key == "size") ok = ParseNumber(value, t.cbTriggerSize);
    else if (key == "reserved1") ok = ParseNumber(value, t.Reserved1);
    else if (key == "begin") {
      std::uint16_t p[3];
      ok = ParseParts(value, '-', p);
      t.wBeginYear = p[0], t.wBeginMonth = p[1], t.wBeginDay = p[2];
    } else if (key == "end") {
      std::uint16_t p[3];
      ok = ParseParts(value, '-', p);
      t.wEndYear = p[0], t.wEndMonth = p[1], t.wEndDay = p[2];
    } else if (key == "start") {
      std::uint16_t p[2];
      ok = ParseParts(value, ':', p);
      t.wStartHour = p[0], t.wStartMinute = p[1];
    } else if (key == "duration") ok = ParseNumber(value, t.MinutesDuration);
    else if (key == "interval") ok = ParseNumber(value, t.MinutesInterval);
    else if (key == "flags") ok = ParseNumber(value, t.rgFlags);
    else if (key == "type") {
      // Any number that fits is accepted here; whether the kind is a known one is decided by
      // IsValidTrigger.
      std::int32_t type = 0;
      ok = ParseNumber(value, type);
      t.TriggerType = static_cast<TASK_TRIGGER_TYPE>(type);
    } else if (key == "data") {
      std::uint16_t p[3];
      ok = ParseParts(value, ',', p);
      std::memcpy(&t.Type, p, kTypeBytes);
    } else if (key == "reserved2") ok = ParseNumber(value, t.Reserved2);
    else if (key == "random") ok = ParseNumber(value, t.wRandomMinutesInterval);
    // Unknown keys come from a later version: skipped.
    if (!ok) return std::nullopt;
  }
  return t;
}

// A file that can't be opened reads as empty text. ParseTask then refuses it for lack of a header,
// while LoadState falls back to its defaults.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Only files of this user that nobody else can change are taken as tasks: a task file names a
// program that the due-runner starts.
bool IsOurs(const fs::path& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link is refused even when it points to a file
  // of this user.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Mode 0644 passes; 0664 fails because the group may write.
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// An empty variable counts as unset. The account's home folder comes next, and "/tmp" serves only
// when the account can't be looked up.
fs::path HomeDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return fs::path(home) / ".local" / "share";
}

}  // namespace

std::string SerializeTask(const TaskDefinition& task) {
  std::string out(kHeader);
  out += "Application=" + Escape(task.application) + "\n";
  out += "Parameters=" + Escape(task.parameters) + "\n";
  out += "WorkingDirectory=" + Escape(task.workingDirectory) + "\n";
  out += "Comment=" + Escape(task.comment) + "\n";
  out += "Account=" + Escape(task.account) + "\n";
  out += "Flags=" + std::to_string(task.flags) + "\n";
  for (const TASK_TRIGGER& t : task.triggers) out += "Trigger=" + TriggerText(t) + "\n";
  return out;
}

// One bad line rejects the whole task, so a damaged trigger is not silently dropped. Unknown keys
// and '#' lines are skipped and not remembered, so they vanish when Update writes the file again.
std::optional<TaskDefinition> ParseTask(std::string_view text) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  text.remove_prefix(kHeader.size());
  TaskDefinition task;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "Application") task.application = Unescape(value);
    else if (key == "Parameters") task.parameters = Unescape(value);
    else if (key == "WorkingDirectory") task.workingDirectory = Unescape(value);
    else if (key == "Comment") task.comment = Unescape(value);
    else if (key == "Account") task.account = Unescape(value);
    else if (key == "Flags") {
      if (!ParseNumber(value, task.flags)) return std::nullopt;
    } else if (key == "Trigger") {
      auto trigger = ParseTrigger(value);
      if (!trigger) return std::nullopt;
      task.triggers.push_back(*trigger);
    }
  }
  return task;
}

TaskStore::TaskStore(fs::path folder) : folder_(std::move(folder)) {
  // A failure to create the folders is not reported here; it shows when a later write fails.
  std::error_code ec;
  fs::create_directories(folder_ / "state", ec);
  ::chmod(folder_.c_str(), 0700);
  ::chmod((folder_ / "state").c_str(), 0700);
}

fs::path TaskStore::DefaultFolder() {
  // Used as it is, without "velmora/tasks" added.
  if (const char* dir = std::getenv("NR_TASKS_DIR"); dir && *dir) return dir;
  return HomeDataFolder() / "velmora" / "tasks";
}

bool TaskStore::IsValidName(std::u16string_view name) {
  // The limit is 255 bytes for the file name in UTF-8, including ".job". 251 ASCII letters just
  // fit, while two-byte letters stop at 125 (250 + 4 = 254).
  if (name.empty() || name == u"." || name == u".." || ToUtf8(name).size() + kJob.size() > 255) return false;
  // Refusing '/' keeps each path inside the store's folder.
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == u'/' || c == 0x7F; });
}

// Resolve takes a trailing ".job" as the extension, so a task named "a.job" would be looked up as
// "a".
bool TaskStore::IsValidNewName(std::u16string_view name) { return IsValidName(name) && !name.ends_with(kJob); }

// The names returned keep their ".job" ending, which Resolve accepts. They are sorted by code
// unit, as directory order is unspecified, and an unreadable folder gives an empty list.
std::vector<std::u16string> TaskStore::List() const {
  std::vector<std::u16string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    const std::string file = entry.path().filename().string();
    // A temporary file of an atomic write (".<name>.XXXXXX") never ends in ".job".
    if (file.size() > 4 && file.ends_with(".job") && IsOurs(entry.path()))
      names.push_back(FromUtf8(file));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::u16string> TaskStore::Resolve(std::u16string_view name) const {
  // Both "backup" and "backup.job" give "backup". The name ".job" alone has no stem before the
  // ending, so it is treated as a plain name.
  if (name.size() > kJob.size() && name.ends_with(kJob)) {
    const std::u16string_view stem = name.substr(0, name.size() - kJob.size());
    if (IsValidName(stem) && IsOurs(TaskPath(stem))) return std::u16string(stem);
    return std::nullopt;
  }
  if (IsValidName(name) && IsOurs(TaskPath(name))) return std::u16string(name);
  return std::nullopt;
}

// Expects the bare name from Resolve; passing "a.job" would give "a.job.job".
fs::path TaskStore::TaskPath(std::u16string_view resolved) const {
  return folder_ / PathOf(std::u16string(resolved) + std::u16string(kJob));
}
fs::path TaskStore::StatePath(std::u16string_view resolved) const {
  return StateFolder() / PathOf(std::u16string(resolved) + u".state");
}
// Also gives a path when no such task exists, using the name as passed.
fs::path TaskStore::OutputPath(std::u16string_view name) const {
  const auto resolved = Resolve(name);
  return StateFolder() / PathOf((resolved ? *resolved : std::u16string(name)) + u".out");
}

std::optional<TaskDefinition> TaskStore::LoadFile(const fs::path& path) const {
  if (!IsOurs(path)) return std::nullopt;
  return ParseTask(ReadFile(path));
}

StoreResult TaskStore::Create(std::u16string_view name) {
  if (!IsValidNewName(name)) return StoreResult::InvalidName;
  // Taken before the existence check, so two processes creating the same name can't both find it
  // free.
  Lock lock(*this);
  std::error_code ec;
  // symlink_status makes a dangling link count as existing, and so does a file that IsOurs would
  // refuse, so neither is overwritten.
  if (fs::exists(fs::symlink_status(TaskPath(name), ec))) return StoreResult::AlreadyExists;
  fs::remove(StatePath(name), ec);  // a leftover of an earlier task of this name
  // The new task is empty; StartTask refuses it until Update has set an application.
  return WriteFileAtomically(TaskPath(name), SerializeTask({}), 0600) ? StoreResult::Ok : StoreResult::Failed;
}

StoreResult TaskStore::Delete(std::u16string_view name) {
  if (!IsValidName(name)) return StoreResult::InvalidName;
  Lock lock(*this);
  const auto resolved = Resolve(name);
  if (!resolved) return StoreResult::NotFound;
  // The task file goes first: once it is gone Resolve no longer finds the name, so state or output
  // left behind by a failed removal doesn't bring the task back.
  if (::unlink(TaskPath(*resolved).c_str()) != 0) return StoreResult::Failed;
  std::error_code ec;
  fs::remove(StatePath(*resolved), ec);
  fs::remove(StateFolder() / PathOf(*resolved + u".out"), ec);
  return StoreResult::Ok;
}

std::optional<TaskDefinition> TaskStore::Load(std::u16string_view name) const {
  const auto resolved = Resolve(name);
  if (!resolved) return std::nullopt;
  return LoadFile(TaskPath(*resolved));
}

// `change` runs with the lock held. Calling Create, Delete, Update or UpdateState on the same
// store from inside it would wait forever, because flock treats the second open of the lock file
// as another holder. When `change` returns false the file stays as it was and the result is
// Failed.
StoreResult TaskStore::Update(std::u16string_view name, const std::function<bool(TaskDefinition&)>& change) {
  Lock lock(*this);
  const auto resolved = Resolve(name);
  if (!resolved) return IsValidName(name) ? StoreResult::NotFound : StoreResult::InvalidName;
  auto task = LoadFile(TaskPath(*resolved));
  if (!task) return StoreResult::Failed;
  if (!change(*task)) return StoreResult::Failed;
  return WriteFileAtomically(TaskPath(*resolved), SerializeTask(*task), 0600) ? StoreResult::Ok : StoreResult::Failed;
}

// Takes no lock, which is what lets UpdateState call it while holding one. A missing task or state
// file gives a default state.
TaskRunState TaskStore::LoadState(std::u16string_view name) const {
  TaskRunState state;
  const auto resolved = Resolve(name);
  if (!resolved) return state;
  std::istringstream in(ReadFile(StatePath(*resolved)));
  std::string key;
  // An unknown key skips the rest of its line. A value that isn't a number puts the stream in a
  // failed state, which ends the loop and leaves the later fields at their defaults.
  while (in >> key) {
    if (key == "LastRun") in >> state.lastRun;
    else if (key == "Pid") in >> state.pid;
    else if (key == "ProcessStart") in >> state.processStartTicks;
    else if (key == "KillAt") in >> state.killAt;
    else in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return state;
}

// `change` receives the stored state, so fields it doesn't touch are kept. The first call for a
// task starts from defaults and creates the file.
StoreResult TaskStore::UpdateState(std::u16string_view name, const std::function<void(TaskRunState&)>& change) {
  Lock lock(*this);
  const auto resolved = Resolve(name);
  if (!resolved) return StoreResult::NotFound;
  TaskRunState state = LoadState(*resolved);
  change(state);
  std::ostringstream out;
  out << "LastRun " << state.lastRun << "\nPid " << state.pid << "\nProcessStart " << state.processStartTicks
      << "\nKillAt " << state.killAt << "\n";
  return WriteFileAtomically(StatePath(*resolved), out.str(), 0600) ? StoreResult::Ok : StoreResult::Failed;
}

TaskStore::Lock::Lock(const TaskStore& store) {
  // A separate file is locked because the task files are replaced when written, and a lock on a
  // replaced file would no longer exclude anyone. O_CLOEXEC keeps a program started meanwhile from
  // inheriting the descriptor and holding the lock for its lifetime.
  fd_ = ::open((store.folder_ / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

TaskStore::Lock::~Lock() {
  // Closing the descriptor releases the lock; the system does the same when the process dies. The
  // lock file itself stays in the folder for the next holder.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace nr::tasks
