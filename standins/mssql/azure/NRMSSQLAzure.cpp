/*
 * Starts the Azure kind by passing the folder to NRMSSQLInit.
 */
#include "standins/mssql/azure/NRMSSQLAzure.h"

int NRMSSQLAzureInit(const std::u16string& resourceFolder) { return NRMSSQLInit(resourceFolder); }
