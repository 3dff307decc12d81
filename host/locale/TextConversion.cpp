#include "host/locale/TextConversion.h"

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace host {

namespace {

// Converts the whole input; false when iconv refuses a byte or the output is full.
bool Convert(const char* from, const char* to, const char* input, size_t inputSize, char* output, size_t* outputSize)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    char* in = const_cast<char*>(input);
    size_t inLeft = inputSize;
    char* out = output;
    size_t outLeft = *outputSize;
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                           iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(converter);
    *outputSize -= outLeft;
    return converted && inLeft == 0;
}

const char* CodePageName(uint32_t codePage)
{
    switch (codePage) {
    case 932: return "CP932";
    case 1252: return "CP1252";
    default: return nullptr;
    }
}

}  // namespace

int64_t ConvertCodePageToUtf8(uint32_t codePage, const char* text, char* out, size_t capacity, size_t maxWide)
{
    if (out == nullptr || capacity == 0) {
        return -1;
    }
    out[0] = '\0';
    const char* name = CodePageName(codePage);
    if (name == nullptr || text == nullptr) {
        return -1;
    }
    std::vector<char> wide(maxWide * 2);
    size_t wideSize = wide.size();
    if (!Convert(name, "UTF-16LE", text, std::strlen(text), wide.data(), &wideSize)) {
        return -1;
    }
    size_t utf8Size = capacity - 1;
    if (!Convert("UTF-16LE", "UTF-8", wide.data(), wideSize, out, &utf8Size)) {
        out[0] = '\0';
        return -1;
    }
    out[utf8Size] = '\0';
    return static_cast<int64_t>(utf8Size);
}

}  // namespace host
