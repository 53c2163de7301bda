/*
 * Holds the settings of one DB2 connection and turns them into a provider string, a summary for
 * the user and a stored section. GetConnectionString checks the settings before it formats them,
 * and GetSchema upper-cases the schema in the object as a side effect. Serialize and UnSerialize
 * let the base class go first and then use the same section and key names, which have to stay in
 * step.
 */
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"

#include "engines/db2/NRDB2Exception.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

CNRDB2DatabaseConnectionInfo::CNRDB2DatabaseConnectionInfo(const std::u16string& providerSuffix)
    : m_strProviderSuffix(providerSuffix) {
  // Set in the body because the member belongs to the base class and cannot stand in this
  // initializer list.
  m_strUserName = u"db2admin";
}

CNRDB2DatabaseConnectionInfo::~CNRDB2DatabaseConnectionInfo() = default;

CNRDB2DatabaseConnectionInfo& CNRDB2DatabaseConnectionInfo::operator=(const CNRDB2DatabaseConnectionInfo& other) {
  if (this == &other) return *this;
  // The base part is assigned by its own operator; a new member of this class has to be added
  // below it by hand.
  CNRDatabaseConnectionInfo::operator=(other);
  m_strSchema = other.m_strSchema;
  m_strHostName = other.m_strHostName;
  m_nHostPort = other.m_nHostPort;
  m_strProviderSuffix = other.m_strProviderSuffix;
  return *this;
}

std::u16string CNRDB2DatabaseConnectionInfo::GetSchema(int check) {
  if (check && m_strSchema.empty()) throw CNRDB2Exception(u"Name of schema can`t be empty.", 0);
  // The folded name is written back, so later reads of m_strSchema see it too: sales becomes
  // SALES, the form DB2 gives to unquoted names.
  m_strSchema = nr::ToUpper(m_strSchema);
  return m_strSchema;
}

std::u16string CNRDB2DatabaseConnectionInfo::GetConnectionString() {
  if (m_strDatabaseName.empty()) throw CNRDB2Exception(u"Database name can`t be empty.", 0);
  // The user name is required here although the string below does not contain it.
  if (m_strUserName.empty()) throw CNRDB2Exception(u"User name can`t be empty.", 0);
  if (m_strHostName.empty()) throw CNRDB2Exception(u"Host name cant`t be empty", 0);
  if (m_nHostPort < 0 || m_nHostPort > 65535) throw CNRDB2Exception(u"Host port can be between 0 and 65535.", 0);
  // A ";" would end the value and let the rest pass as further provider keywords.
  const struct {
    const std::u16string& value;
    const char16_t* what;
  } values[] = {{m_strDatabaseName, u"Database name"}, {m_strHostName, u"Host name"}, {m_strSchema, u"Schema"}};
  for (const auto& v : values)
    if (v.value.find(u';') != std::u16string::npos)
      throw CNRDB2Exception(nr::Format(u"%s can`t contain the character \";\".", v.what), 0);
  // GetSchema(0) accepts an empty schema, which leaves CurrentSchema without a value.
  return nr::Format(
      u"\t\t\t\t\t\t Provider=IBMDADB2.%s;\t\t\t\t\t\t Data Source=%s;\t\t\t\t\t\t Location=%s:%i;\t\t\t\t\t\t "
      u"CurrentSchema=%s;\t\t\t\t\t\t ",
      m_strProviderSuffix, m_strDatabaseName, m_strHostName, m_nHostPort, GetSchema(0));
}

std::u16string CNRDB2DatabaseConnectionInfo::GetDatabaseConnectionInfo() {
  // The password only decides between the yes and no texts. The format text must take its
  // arguments in the order given below.
  const std::u16string yes = LoadEngineText(200), no = LoadEngineText(201), format = LoadEngineText(104);
  if (format.empty()) return std::u16string();
  return nr::Format(format, m_strHostName, m_nHostPort, m_strUserName, m_strUserPass.empty() ? no : yes,
                    m_strDatabaseName, m_strSchema);
}

// The provider suffix is not stored; an object that is read back keeps the one its constructor
// received.
void CNRDB2DatabaseConnectionInfo::Serialize(CNRSerializer* serializer) {
  CNRDatabaseConnectionInfo::Serialize(serializer);
  serializer->OpenSection(u"DB2", 1);
  serializer->WriteString(u"HostName", m_strHostName, 0);
  serializer->WriteInt(u"HostPort", m_nHostPort);
  serializer->WriteString(u"Schema", m_strSchema, 0);
  serializer->CloseSection();
}

void CNRDB2DatabaseConnectionInfo::UnSerialize(CNRSerializer* serializer) {
  CNRDatabaseConnectionInfo::UnSerialize(serializer);
  serializer->OpenSection(u"DB2", 0);
  m_strHostName = serializer->ReadString(u"HostName", u"", 0);
  // The fallback given for the port is 0, while a new object starts at 50000.
  m_nHostPort = serializer->ReadInt(u"HostPort", 0);
  m_strSchema = serializer->ReadString(u"Schema", u"", 0);
  serializer->CloseSection();
}
