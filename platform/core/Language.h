#pragma once
// Text and voice language choice. The text language starts from the user's locale and is
// changed by the options and the saved configuration; listeners (localised resources, UI
// texts) hear of every change. Main thread only: listeners run inside SetLanguage.
//
// LanguageSettings and LocaleHolder are singletons made by InitializeLocale and reached through
// their Get functions; Destroy clears the global. They live in core and take their memory from
// the C++ heap, because the memory system sits above core.
#include "platform/core/Result.h"

#include <cstdint>
#include <vector>

// Language index: 0 Japanese, 1 English, 2 French, 3 German, 4 Spanish (Spain), 5 Spanish
// (Latin America), 6 Chinese (simplified), 7 Chinese (traditional), 8 Korean, 9 Italian,
// 10 Arabic, 11 Polish, 12 Portuguese (Brazil), 13 Russian; 14 none.
constexpr int32_t kLanguageJapanese = 0;
constexpr int32_t kLanguageEnglish = 1;
constexpr int32_t kLanguageCount = 14;
constexpr int32_t kLanguageNone = 14;

// What a listener receives: the secondary value, then the new current language.
struct LanguageChange {
    int32_t secondary = 0;
    int32_t reserved0 = 0;
    int32_t language = 0;
    int32_t reserved[5] = {};
};

using LanguageListenerFn = void (*)(void* context, void* boundData, const LanguageChange& change);

struct LanguageListener {
    LanguageListenerFn callback = nullptr;
    void* context = nullptr;
    alignas(8) unsigned char boundData[16] = {};
};

class LanguageSettings {
public:
    explicit LanguageSettings(int32_t current) : m_current(current) {}

    int32_t GetLanguage() const { return m_current; }
    const std::vector<int32_t>& GetSupported() const { return m_supported; }
    bool IsSupported(int32_t language) const;

    // Supports 0-13 in order; a current language outside them becomes the first.
    Result SetSupportedLanguages(int32_t secondary);
    // Stores and announces a new language; setting the current one again does nothing.
    void SetLanguage(int32_t language);
    // Appends a listener; answers its index, -1 when the list cannot grow.
    int32_t AddListener(const LanguageListener& listener);

    static LanguageSettings* Get();
    static void Destroy();

private:
    friend Result InitializeLocale();
    friend void GetUserDefaultLanguageIndex(LanguageSettings* settings);
    int32_t m_current;
    int32_t m_secondary = 0;
    std::vector<int32_t> m_supported;
    std::vector<LanguageListener> m_listeners;
};

class LocaleHolder {
public:
    uint32_t value = 0;
    static LocaleHolder* Get();
    static void Destroy();
};

// The language of a locale identifier (the default-language table; English for the rest).
int32_t LanguageFromLocaleId(uint32_t localeId);
// Sets the settings' current language from the user's locale.
void GetUserDefaultLanguageIndex(LanguageSettings* settings);

// Creates the holder and settings as needed, supports every language and keeps the current
// one. 0x96000000 when an object cannot be created.
Result InitializeLocale();

// The given language when supported, else the current one when supported, else the first
// supported; then announced. The settings must exist.
int32_t SetTextLanguage(int32_t language);

// Voice languages: the sound side publishes the languages its configuration offers and a
// re-target function (the resource manager's) for the voice prefixes. SetVoiceLanguage
// answers the language set: an offered one, else the first offered.
struct VoiceLanguageHooks {
    std::vector<int32_t> offered;
    int32_t current = kLanguageNone;
    bool demoBuild = false;
    bool (*dataFolderExists)() = nullptr;
    void (*retarget)(const char* prefix, uint64_t length) = nullptr;
};
VoiceLanguageHooks& GetVoiceLanguageHooks();
int32_t SetVoiceLanguage(int32_t language);
