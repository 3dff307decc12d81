#include "host/locale/Locale.h"

#include <cctype>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

struct LocaleName {
    const char* name;  // language_TERRITORY or a bare language (its default)
    uint32_t id;
};

constexpr LocaleName kLocales[] = {
    {"ja", 0x0411}, {"ja_JP", 0x0411},
    {"en", 0x0409}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009},
    {"fr", 0x040C}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"fr_LU", 0x140C},
    {"de", 0x0407}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
    {"de_LI", 0x1407},
    {"es", 0x0C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
    {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A},
    {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A},
    {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A},
    {"es_US", 0x540A},
    {"zh", 0x0804}, {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_MO", 0x1404},
    {"ko", 0x0412}, {"ko_KR", 0x0412},
    {"it", 0x0410}, {"it_IT", 0x0410}, {"it_CH", 0x0810},
    {"ar", 0x0401}, {"ar_SA", 0x0401}, {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_LY", 0x1001},
    {"ar_DZ", 0x1401}, {"ar_MA", 0x1801}, {"ar_TN", 0x1C01}, {"ar_OM", 0x2001}, {"ar_YE", 0x2401},
    {"ar_SY", 0x2801}, {"ar_JO", 0x2C01}, {"ar_LB", 0x3001}, {"ar_KW", 0x3401}, {"ar_AE", 0x3801},
    {"ar_BH", 0x3C01}, {"ar_QA", 0x4001},
    {"pl", 0x0415}, {"pl_PL", 0x0415},
    {"pt", 0x0416}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"ru", 0x0419}, {"ru_RU", 0x0419}, {"ru_MD", 0x0819},
};

uint32_t Find(const char* key)
{
    for (const LocaleName& l : kLocales)
        if (std::strcmp(l.name, key) == 0) return l.id;
    return 0;
}

}  // namespace

uint32_t LocaleIdFromName(const char* name)
{
    if (name == nullptr) return kLocaleEnglishUs;
    // Keep "language[_TERRITORY]": drop ".codeset" and "@modifier"; accept '-' as separator.
    char key[16] = {};
    size_t n = 0;
    for (const char* p = name; *p && *p != '.' && *p != '@' && n < sizeof key - 1; ++p)
        key[n++] = *p == '-' ? '_' : *p;
    const char* underscore = std::strchr(key, '_');
    for (char* p = key; *p; ++p) {
        *p = underscore && p > underscore ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p)))
                                          : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (uint32_t id = Find(key)) return id;
    if (char* cut = std::strchr(key, '_')) *cut = '\0';
    if (uint32_t id = Find(key)) return id;
    return kLocaleEnglishUs;
}

uint32_t GetUserLocaleId()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && value[0] != '\0') return LocaleIdFromName(value);
    }
    return kLocaleEnglishUs;
}

}  // namespace host
