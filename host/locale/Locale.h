#pragma once
// The user's locale as the numeric locale identifier the system's language tables use
// (language in the low 10 bits, sub-language above), from LC_ALL, LC_MESSAGES or LANG.
#include <cstdint>

namespace host {

constexpr uint32_t kLocaleEnglishUs = 0x0409;

// Maps a POSIX locale name ("de_AT.UTF-8", "pt_BR", "ja", "C") to its identifier. Unknown
// territories of a known language give that language's default identifier; unknown languages
// and the C/POSIX locales give kLocaleEnglishUs.
uint32_t LocaleIdFromName(const char* name);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG, mapped by LocaleIdFromName.
uint32_t GetUserLocaleId();

}  // namespace host
