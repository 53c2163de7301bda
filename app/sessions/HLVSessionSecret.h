#pragma once
// The stored form of a secret value (the connection password). New files hold the marker
// "NRP1:" and the sealed bytes of the UTF-16LE text in upper-case hexadecimal, sealed with
// the user's key (platform/crypto); a text that was changed, or sealed by another user,
// reads as empty. Files of earlier versions hold the older scrambled form, read only:
// four hexadecimal digits per UTF-16 unit, each unit combined by exclusive or with the next
// mask of a fixed pseudo-random sequence.

#include <filesystem>
#include <optional>
#include <string>

// The key file of the current user: beside the settings.
std::filesystem::path HLVDefaultSecretKeyFile();

// Nothing when the text cannot be protected; the caller then stores no password at all.
std::optional<std::u16string> HLVProtectSecret(std::u16string_view clear, const std::filesystem::path& keyFile);
std::u16string HLVUnprotectSecret(std::u16string_view stored, const std::filesystem::path& keyFile);
