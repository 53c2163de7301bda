/*
 * Gives a view its plain parts: it stores itself through the common object code and holds its
 * database by bare pointer.
 */
#include "model/NRQueryInfo.h"

CNRQueryInfo::CNRQueryInfo() = default;
CNRQueryInfo::~CNRQueryInfo() = default;

void CNRQueryInfo::Serialize(CNRSerializer* serializer, int /*unused*/) { CNRObjectInfo::Serialize(serializer); }
void CNRQueryInfo::Configure(CNRQueryInfo* other) { CopyCommonProperties(other); }
void CNRQueryInfo::SetDatabase(CNRDatabaseInfo* database) { m_pDatabase = database; }
CNRDatabaseInfo* CNRQueryInfo::GetDatabase() { return m_pDatabase; }
