#pragma once
// Start-up and shutdown of the DB2 engine library and its message texts.
//
// A resource library is a string table per language: <root>/Ostrel/<language>/strings.txt.
// The folder that the start-up gives names the chosen language under a resource root
// (<root>/<language>), the same folder for every library of the product; without one the
// engine's own English table under the default resource root serves.

#include <cstdint>
#include <string>

#define NRDB2_EXPORT __attribute__((visibility("default")))

NRDB2_EXPORT std::u16string NREngineName();
NRDB2_EXPORT int NRDB2Init(std::u16string folder);
NRDB2_EXPORT void NRDB2Destroy();
NRDB2_EXPORT std::u16string NRDB2GetVer();

// The engine's text of that number; empty when no library is loaded or it lacks the number.
std::u16string LoadEngineText(std::uint32_t number);
