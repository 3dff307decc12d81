#include "data/path/PathHash.h"

uint32_t HashResourcePath(const char* text)
{
    uint32_t h = kFnv1Start;
    if (text == nullptr) return h;
    bool afterSeparator = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        const bool separator = c == '/' || c == '\\';
        if (separator && afterSeparator) continue;
        afterSeparator = separator;
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        h *= kFnv1Prime;
        h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return h;
}

uint32_t HashName(const char* bytes, size_t length)
{
    uint32_t h = kFnv1Start;
    for (size_t i = 0; i < length; ++i) {
        h *= kFnv1Prime;
        h ^= static_cast<unsigned char>(bytes[i]);
    }
    return h;
}
