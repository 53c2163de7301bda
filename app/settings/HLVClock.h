#pragma once
// Local date and time texts of the windowed program in fixed forms, never the locale's:
// "YYYY-MM-DD HH:MM:SS" in logs and new-session names, "%Y-%m-%d %H.%M.%S" in file names.
// The clock can be replaced, so tests do not depend on the date.

#include <ctime>
#include <functional>
#include <string>

std::time_t HLVNow();
// Installs the clock that HLVNow reads; an empty function restores the system's.
void HLVSetClock(std::function<std::time_t()> clock);
// The local time formatted with strftime's format.
std::u16string HLVFormatLocalTime(std::time_t when, const char* format);
// "YYYY-MM-DD HH:MM:SS" of now.
std::u16string HLVNowText();
