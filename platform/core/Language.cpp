#include "platform/core/Language.h"

#include "host/locale/Locale.h"

#include <algorithm>
#include <new>

namespace {

LanguageSettings* g_languageSettings = nullptr;
LocaleHolder* g_localeHolder = nullptr;

constexpr size_t kMaxListeners = 0x7FFFFFFF;

template <class T, class... Args>
T* CreateAligned(Args&&... args)
{
    void* storage = ::operator new(sizeof(T), std::align_val_t(64), std::nothrow);
    return storage ? new (storage) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void DestroyAligned(T* object)
{
    if (object == nullptr) return;
    object->~T();
    ::operator delete(object, std::align_val_t(64));
}

}  // namespace

bool LanguageSettings::IsSupported(int32_t language) const
{
    return std::find(m_supported.begin(), m_supported.end(), language) != m_supported.end();
}

Result LanguageSettings::SetSupportedLanguages(int32_t secondary)
{
    m_supported.clear();
    m_secondary = secondary;
    for (int32_t l = 0; l < kLanguageCount; ++l) m_supported.push_back(l);
    if (!IsSupported(m_current)) m_current = m_supported.front();
    return kResultOk;
}

void LanguageSettings::SetLanguage(int32_t language)
{
    if (language == m_current) return;
    m_current = language;
    LanguageChange change;
    change.secondary = m_secondary;
    change.language = language;
    for (LanguageListener& l : m_listeners) {
        if (l.callback) l.callback(l.context, l.boundData, change);
    }
}

int32_t LanguageSettings::AddListener(const LanguageListener& listener)
{
    if (m_listeners.size() >= kMaxListeners) return -1;
    m_listeners.push_back(listener);
    return static_cast<int32_t>(m_listeners.size() - 1);
}

LanguageSettings* LanguageSettings::Get() { return g_languageSettings; }

void LanguageSettings::Destroy()
{
    DestroyAligned(g_languageSettings);
    g_languageSettings = nullptr;
}

LocaleHolder* LocaleHolder::Get() { return g_localeHolder; }

void LocaleHolder::Destroy()
{
    DestroyAligned(g_localeHolder);
    g_localeHolder = nullptr;
}

int32_t LanguageFromLocaleId(uint32_t id)
{
    switch (id) {
    case 0x0411: return 0;
    case 0x040C: case 0x080C: case 0x0C0C: case 0x100C: case 0x140C: return 2;
    case 0x0407: case 0x0807: case 0x0C07: case 0x1007: case 0x1407: return 3;
    case 0x040A: case 0x0C0A: return 4;
    case 0x0804: case 0x1004: return 6;
    case 0x0404: case 0x0C04: return 7;
    case 0x0412: return 8;
    case 0x0410: case 0x0810: return 9;
    case 0x0415: return 11;
    case 0x0416: case 0x0816: return 12;
    case 0x0419: case 0x0819: return 13;
    default: break;
    }
    // Latin-American Spanish: 0x080A to 0x500A in steps of 0x400 (0x540A, the United States, is not).
    if ((id & 0x3FF) == 0x00A && id >= 0x080A && id <= 0x500A) return 5;
    // Arabic: 0x0401 to 0x4001 in steps of 0x400.
    if ((id & 0x3FF) == 0x001 && id >= 0x0401 && id <= 0x4001) return 10;
    return kLanguageEnglish;
}

void GetUserDefaultLanguageIndex(LanguageSettings* settings)
{
    if (settings) settings->m_current = LanguageFromLocaleId(host::GetUserLocaleId());
}

Result InitializeLocale()
{
    if (g_localeHolder == nullptr) g_localeHolder = CreateAligned<LocaleHolder>();
    if (g_localeHolder == nullptr) return ReportResult("InitializeLocale", nullptr, ResultCode(0x96000000), kLevelError);
    if (g_languageSettings == nullptr) {
        g_languageSettings = CreateAligned<LanguageSettings>(kLanguageEnglish);
        if (g_languageSettings == nullptr)
            return ReportResult("InitializeLocale", nullptr, ResultCode(0x96000000), kLevelError);
        GetUserDefaultLanguageIndex(g_languageSettings);
    }
    g_localeHolder->value = 0;
    g_languageSettings->SetSupportedLanguages(0);
    SetTextLanguage(g_languageSettings->GetLanguage());
    return kResultOk;
}

int32_t SetTextLanguage(int32_t language)
{
    LanguageSettings* settings = g_languageSettings;
    if (!settings->IsSupported(language)) {
        language = settings->IsSupported(settings->GetLanguage()) ? settings->GetLanguage()
                                                                  : settings->GetSupported().front();
    }
    settings->SetLanguage(language);
    return language;
}

VoiceLanguageHooks& GetVoiceLanguageHooks()
{
    static VoiceLanguageHooks hooks;
    return hooks;
}

int32_t SetVoiceLanguage(int32_t language)
{
    VoiceLanguageHooks& hooks = GetVoiceLanguageHooks();
    if (std::find(hooks.offered.begin(), hooks.offered.end(), language) == hooks.offered.end())
        language = hooks.offered.empty() ? kLanguageNone : hooks.offered.front();
    if (language != hooks.current) {
        hooks.current = language;
        if (hooks.retarget && hooks.dataFolderExists && hooks.dataFolderExists()) {
            if (hooks.demoBuild) {
                hooks.retarget("0002.", 5);
            } else {
                hooks.retarget("0024.", 5);
                hooks.retarget("2003.", 5);
                hooks.retarget("3003.", 5);
            }
        }
        if (hooks.retarget) hooks.retarget("sound/voice/", 12);
    }
    return language;
}
