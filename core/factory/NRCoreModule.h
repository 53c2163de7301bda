#pragma once
// Start-up and shutdown of the core library and its message texts.
//
// A resource library is a string table per language: <root>/Quennet/<language>/strings.txt.
// The folder that the start-up gives names the chosen language under a resource root
// (<root>/<language>), the same folder that every library of the product is given; without
// one the core's own built-in English table serves.

#include <cstdint>
#include <string>

#define NRCORE_EXPORT __attribute__((visibility("default")))

// Starts the engines (DB2, MS SQL Server, Azure SQL, in that order) and loads the core's
// texts. 1 when everything started and the texts are loaded, else 0; the reason of a
// failure is kept (NRCoreGetStartError) and written to standard error.
NRCORE_EXPORT int NRCoreInit(std::u16string folder);
NRCORE_EXPORT void NRCoreDestroy();
NRCORE_EXPORT std::u16string NRCoreGetVer();
// Why the last NRCoreInit failed; empty after a successful one.
NRCORE_EXPORT std::u16string NRCoreGetStartError();

// The core's text of that number; empty when no texts are loaded or the number is missing.
NRCORE_EXPORT std::u16string LoadCoreString(std::uint32_t id);
