#pragma once
// The task wizard's rules, apart from its widgets: the default task name and script path of a
// session, creating a task for a session (script first, then the task and its command), and
// the account checks of the settings tab.

#include <functional>
#include <string>

#include "app/scheduler/SchedulerManager.h"

namespace task_wizard_rules {

// Maps a product title to its key ("Velmora for MSSQL & DB2" gives "Tavrel"); empty when unknown.
std::u16string GetProductKey(const std::u16string& title);
// "[" + family word + "__" + session + "]", the family word being "Brenvik" for a title that
// holds it and "Velmora" otherwise.
std::u16string DefaultTaskName(const std::u16string& productTitle, const std::u16string& session);
// The folder task scripts go to: the stored Logger "Directory" of the product key when there is
// one, else "Tavrel Tasks/" in the user's data folder. Ends with "/".
std::u16string GetLoggerDirectory(const std::u16string& productTitle);
// The stored sessions folder of the windowed program ("SessionManager" "Directory"); may be empty.
std::u16string GetSessionManagerDirectory(const std::u16string& productTitle);
// Script path shown for a task name.
std::u16string BatchPathFor(const std::u16string& scriptFolder, const std::u16string& taskName);

enum class CreateOutcome {
  Created,
  EmptyName,      // "You should fill in Task name or select saved session."
  ReservedName,   // string 4579
  NotCreated,     // string 4583: the store refused, or the user kept the existing task
  ScriptFailed,   // string 4587: the script could not be written; no task was made
  CommandFailed,  // string 4584: the task exists but names no script
};

struct CreateRequest {
  std::u16string name;
  std::u16string batchPath;
  std::u16string session;
  std::u16string programFolder;  // the console program's folder, with its trailing "/"
};

// Creates the task of the new-task tab. `replaceExisting` is asked only when a task of that name
// is listed: true deletes it first; false keeps it untouched (its script included) and the
// creation is refused. `created` receives the task's name once the task exists.
CreateOutcome CreateTaskFromSession(CSchedulerManager& manager, const CreateRequest& request,
                                    const std::function<bool()>& replaceExisting, std::u16string* created);

// Message number of the first problem of the account fields (4581 empty account, 4582
// passwords differ, 4586 empty password), 0 when none; never a problem when the task runs
// only while the user is logged on.
int AccountProblem(bool runOnlyIfLoggedOn, const std::u16string& account, const std::u16string& password,
                   const std::u16string& confirmation);

}  // namespace task_wizard_rules
