/*
 * Holds the core's message texts as one literal in the program and hands out a view of it, without
 * copying or parsing. Each line is a number, a tab and the text, so code that asks for 113 or 401
 * depends on these numbers staying as they are.
 */
#include "core/factory/NRCoreBuiltinStrings.h"

namespace nrcore {

std::string_view BuiltinStringTable() {
  // The text begins right after the opening bracket, so the table has no empty first line.
  // Arguments fill the %s places from left to right: 240 takes two and 121 takes three.
  static constexpr std::string_view kTable = R"nrtable(113	Norrin. Core library 1.6 (Unicode).
116	Norrin core error. Unhandled exception. Operation stopped. Contact software vendor.
119	Create view "%s"
120	Create function '%s'.
121	Modifying trigger '%s' for '%s'.'%s'
122	Creating trigger '%s' for '%s.%s'
123	Dropping trigger '%s' for '%s'.'%s'
125	Removing view '%s'.
126	View '%s' exists. Skipping creation.
150	Process started.
151	Process completed successfully.
152	Process failed.
153	Process aborted by user.
154	Process completed, but several errors occurred during operation.
170	Source database:
171	Destination database:
190	Connecting to the source database.
191	Connecting to the destination database.
192	Closing connections.
193	Creating database '%s'.
194	Removing database '%s'.
211	Copying data for table '%s'.
212	Synchronizing data in table '%s'.
213	Creating table '%s'.
214	Table '%s' exists. Skipping creation.
215	Removing table '%s'.
216	Modifying objects for table '%s'.
220	Creating field '%s.%s'.
221	Removing field '%s.%s'.
222	Modifying field '%s.%s'.
223	Setting field '%s.%s' auto-increment.
230	Creating index '%s.%s'.
231	Droping index '%s.%s'.
240	Creating foreign key '%s.%s'.
241	Dropping foreign key '%s.%s'.
351	Truncating table '%s'.
352	Removing old data for %s in history_store table.
401	The %s engine is not started.
402	The %s engine failed to start.
403	Another database question is still running. Try again when it has finished.
404	The worker thread for the database question could not be started.
405	The texts of the core library could not be read from %s.
)nrtable";
  // The view points into static storage, so it stays valid until the process ends.
  return kTable;
}

}  // namespace nrcore
