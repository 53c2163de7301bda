#pragma once
// Index names for a destination whose index names are unique in a schema, not only in a
// table (DB2): MS SQL Server lets two tables have an index "PostalCode" each, DB2 takes the
// second only under another name. The names are decided with the conversion, so that the
// customization shows the name the destination will get, and they depend on nothing but the
// converted description: the same source gives the same names on every run, and a later run
// finds the indexes an earlier one made.

#include <cstddef>

class CNRDatabaseInfo;

namespace nr_convert {

// DB2's longest name of an index, in bytes of its UTF-8 form.
constexpr std::size_t kDB2MaxIndexNameBytes = 128;

// Walks the tables and their indexes in order. An index keeps its name when no index before
// it has that name (letter case ignored) and the name fits in maxBytes; otherwise it is named
// "<table>_<index>", cut to fit, and when that is taken too, followed by "_2", "_3"... (the
// first free one). Unselected tables and indexes take part, so a selection never renames.
void MakeIndexNamesUnique(CNRDatabaseInfo* database, std::size_t maxBytes);

}  // namespace nr_convert
