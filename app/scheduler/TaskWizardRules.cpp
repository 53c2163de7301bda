/*
 * Works out the names and folders the task wizard proposes, and turns a filled-in request into a
 * script on disk and a stored task that runs it. CreateTaskFromSession takes its steps in a fixed
 * order and returns at the first that fails, without undoing the earlier ones. The folder lookups
 * read the stored settings again on each call.
 */
#include "app/scheduler/TaskWizardRules.h"

#include "app/scheduler/BatchFileWriter.h"
#include "app/settings/HLVProduct.h"
#include "app/settings/HLVSettings.h"
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"

namespace task_wizard_rules {

std::u16string GetProductKey(const std::u16string& title) {
  static const std::pair<const char16_t*, const char16_t*> kProducts[] = {{kHLVProductTitle, kHLVProductKey}};
  for (const auto& [t, key] : kProducts)
    if (title == t) return key;
  return {};
}

std::u16string DefaultTaskName(const std::u16string& productTitle, const std::u16string& session) {
  // The session "Nightly" gives "[Brenvik__Nightly]" when the title holds that word anywhere, else
  // "[Velmora__Nightly]".
  const std::u16string family = productTitle.find(u"Brenvik") != std::u16string::npos ? u"Brenvik" : u"Velmora";
  return u"[" + family + u"__" + session + u"]";
}

std::u16string GetLoggerDirectory(const std::u16string& /*productTitle: the fixed title is used*/) {
  nr::RegistryStore store(kHLVCompanyKey, GetProductKey(kHLVProductTitle));
  std::u16string folder = store.ReadString(u"Logger", u"Directory").value_or(u"");
  if (folder.empty()) folder = nr::FromUtf8((HLVUserDataFolder() / "Tavrel Tasks").string());
  // BatchPathFor joins folder and name without a separator, so the slash must be here. The
  // fallback above keeps the text from being empty, which back() needs.
  if (folder.back() != u'/') folder += u'/';
  return folder;
}

std::u16string GetSessionManagerDirectory(const std::u16string& /*productTitle: the fixed title is used*/) {
  // This setting lies under the product's title, not under the key that GetLoggerDirectory uses.
  nr::RegistryStore store(kHLVCompanyKey, kHLVProductTitle);
  return store.ReadString(u"SessionManager", u"Directory").value_or(u"");
}

std::u16string BatchPathFor(const std::u16string& scriptFolder, const std::u16string& taskName) {
  return scriptFolder + taskName + u".sh";
}

CreateOutcome CreateTaskFromSession(CSchedulerManager& manager, const CreateRequest& request,
                                    const std::function<bool()>& replaceExisting, std::u16string* created) {
  if (request.name.empty()) return CreateOutcome::EmptyName;
  // Only these exact names are refused; "Converting_1" passes.
  if (request.name == u"Converting_" || request.name == u"Synchronization_") return CreateOutcome::ReservedName;
  // TaskExists goes by the manager's last Refresh, so the question is asked only about tasks known
  // then.
  if (manager.TaskExists(request.name)) {
    // Kept means kept: neither the task nor its script is touched.
    if (!replaceExisting || !replaceExisting()) return CreateOutcome::NotCreated;
    // DeleteTask cuts four characters off what it is given, so the bare name would lose part of
    // itself.
    manager.DeleteTask(request.name + u".job");
  }
  // The script comes first: a task is never left naming a script that isn't there.
  CBatchFileWriter writer;
  writer.Set(request.batchPath, request.session, GetConsoleProgramName(), request.programFolder);
  // Checked before the folder and script are written, so a name the store refuses leaves neither
  // behind.
  if (!nr::tasks::TaskStore::IsValidName(request.name)) return CreateOutcome::NotCreated;
  std::error_code ec;
  // A failure lands in ec instead of throwing, and then shows as a failed write on the next line.
  std::filesystem::create_directories(std::filesystem::path(nr::ToUtf8(writer.ScriptPath())).parent_path(), ec);
  if (!writer.WriteTaskBatch()) return CreateOutcome::ScriptFailed;
  if (!manager.CreateTask(request.name)) return CreateOutcome::NotCreated;
  // Set before the command is stored, so the caller has the name even with CommandFailed.
  if (created) *created = request.name;
  if (!manager.SetTaskCommand(request.name, writer.ScriptPath(), request.programFolder))
    return CreateOutcome::CommandFailed;
  return CreateOutcome::Created;
}

int AccountProblem(bool runOnlyIfLoggedOn, const std::u16string& account, const std::u16string& password,
                   const std::u16string& confirmation) {
  if (runOnlyIfLoggedOn) return 0;
  if (account.empty()) return 4581;
  // The order picks the message: an empty password beside a filled confirmation is a difference
  // (4582), which leaves 4586 for both being empty.
  if (password != confirmation) return 4582;
  if (password.empty()) return 4586;
  return 0;
}

}  // namespace task_wizard_rules
