/*
 * Follows the page to its settings and returns the connection pointer stored there, which may
 * itself be null.
 */
#include "app/customize/ui/HLVSessionLinks.h"

#include "app/customize/ui/CHLVStepConfig.h"
#include "app/settings/HLVSettings.h"

CNRDatabaseConnectionInfo* HLVSessionConnectionInfo(CHLVStepConfig* page, bool source) {
  CHLVSettings* settings = page ? page->Settings() : nullptr;
  if (!settings) return nullptr;
  return source ? settings->m_pSourceConnectionInfo : settings->m_pDestinationConnectionInfo;
}
