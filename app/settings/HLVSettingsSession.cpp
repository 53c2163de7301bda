// The current session to and from the session store: "ConnectionSource" and
// "ConnectionDestination" with the connection parameters, "Structure" with the customised
// target structure. The classes are made by the engine kind stored in each connection.

#include <memory>

#include "app/resources/HLVResourceLibrary.h"
#include "app/settings/HLVSettings.h"
#include "core/factory/NRCoreClassFactory.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"

namespace {

[[noreturn]] void FailLoad() { throw CHLVSessionManagerException::FromResource(3605); }

// The kind stored in the open connection section's "Common" child; 0 when missing.
DBTypes ReadKind(CHLVSessionManager& store) {
  store.OpenSection(u"Common", 0);
  const auto kind = static_cast<DBTypes>(store.ReadInt(u"DBType", 0));
  store.CloseSection();
  return kind;
}

// Builds the connection parameters of one stored side.
CNRDatabaseConnectionInfo* LoadConnection(CHLVSessionManager& store, const char16_t* section, DBTypes& kind) {
  store.OpenSection(section, 0);
  kind = ReadKind(store);
  if (kind == 0) FailLoad();
  std::unique_ptr<CNRDatabaseConnectionInfo> info(g_ClassFactory.CreateDatabaseConnectionInfo(kind));
  if (!info) FailLoad();
  info->UnSerialize(&store);
  store.CloseSection();
  return info.release();
}

// The display text of one stored side, or nothing when its kind has no classes.
void SummariseConnection(CHLVSessionManager& store, const char16_t* section, std::u16string& text) {
  store.OpenSection(section, 0);
  const DBTypes kind = ReadKind(store);
  if (kind != 0) {
    std::unique_ptr<CNRDatabaseConnectionInfo> info(g_ClassFactory.CreateDatabaseConnectionInfo(kind));
    if (info) {
      info->UnSerialize(&store);
      text = info->GetDatabaseConnectionInfo();
    }
  }
  store.CloseSection();
}

}  // namespace

void CHLVSettings::NewSession() {
  m_strSessionName = HLVNewSessionName();
  DeleteSessionObjects();
}

void CHLVSettings::LoadSession(const std::u16string& name) {
  NewSession();
  m_SessionManager.Open(name);
  m_strLastSession = name;
  m_strSessionName = name;

  DBTypes sourceKind{}, destinationKind{};
  m_pSourceConnectionInfo = LoadConnection(m_SessionManager, u"ConnectionSource", sourceKind);
  m_pDestinationConnectionInfo = LoadConnection(m_SessionManager, u"ConnectionDestination", destinationKind);

  m_SessionManager.OpenSection(u"Structure", 0);
  m_pTargetStructure = g_ClassFactory.CreateDatabaseInfo(destinationKind);
  if (!m_pTargetStructure) FailLoad();
  m_pTargetStructure->UnSerialize(&m_SessionManager, &g_ClassFactory);
  m_SessionManager.CloseSection();
  m_SessionManager.Reset();
}

int CHLVSettings::SaveSession(const std::u16string& name, int check, NRWindowHandle owner) {
  if (m_pSourceConnectionInfo) {
    m_SessionManager.OpenSection(u"ConnectionSource", 1);
    m_pSourceConnectionInfo->Serialize(&m_SessionManager);
    m_SessionManager.CloseSection();
  }
  if (m_pDestinationConnectionInfo) {
    m_SessionManager.OpenSection(u"ConnectionDestination", 1);
    m_pDestinationConnectionInfo->Serialize(&m_SessionManager);
    m_SessionManager.CloseSection();
  }
  if (m_pTargetStructure) {
    m_SessionManager.OpenSection(u"Structure", 1);
    m_pTargetStructure->Serialize(&m_SessionManager);
    m_SessionManager.CloseSection();
  }
  const int result = m_SessionManager.Save(name, check, owner);
  if (result == 1) {
    m_strSessionName = name;
    m_strLastSession = name;
  }
  m_SessionManager.Reset();
  return result;
}

void CHLVSettings::GetSessionSummary(const std::u16string& name, std::u16string& source, std::u16string& destination) {
  m_SessionManager.OpenSummary(name);
  SummariseConnection(m_SessionManager, u"ConnectionSource", source);
  SummariseConnection(m_SessionManager, u"ConnectionDestination", destination);
  m_SessionManager.Reset();
}
