#include "data/path/ResourcePath.h"

#include "data/path/PathMemory.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kLanguageInfixes[14] = {".ja", ".en", ".fr", ".de", ".es", ".ls", ".cs",
                                              ".ct", ".ko", ".it", ".ar", ".pl", ".pb", ".ru"};
constexpr Result kBadArgument = ResultCode(0x96000002);

}  // namespace

void ResourcePath::Assign(const char* text)
{
    const size_t full = text ? std::strlen(text) : 0;
    if (full == 0 || full > 0xFFFE) {
        Clear();
        return;
    }
    const uint16_t n = static_cast<uint16_t>(full);
    if (m_buffer && m_capacity < n + 1) {
        FreePathMemory(m_buffer, 2u * m_capacity, m_allocator);
        m_buffer = nullptr;
    }
    if (m_buffer == nullptr) {
        m_allocator = GetPathAllocator();
        m_buffer = static_cast<char*>(AllocatePathMemory(2u * (n + 1u), m_allocator));
        if (m_buffer == nullptr) {
            m_allocator = nullptr;
            Clear();
            return;
        }
        m_capacity = static_cast<uint16_t>(n + 1);
    }
    char* whole = m_buffer;
    char* split = m_buffer + m_capacity;
    size_t out = 0;
    int lastSlash = -1, lastDot = -1;
    bool afterSeparator = false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        const bool separator = c == '/' || c == '\\';
        if (separator && afterSeparator) continue;
        afterSeparator = separator;
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c == '/') lastSlash = static_cast<int>(out);
        if (c == '.') lastDot = static_cast<int>(out);
        whole[out] = c;
        split[out] = c;
        ++out;
    }
    whole[out] = '\0';
    split[out] = '\0';
    m_length = static_cast<uint16_t>(out);
    m_hasFolder = lastSlash >= 0;
    if (m_hasFolder) split[lastSlash] = '\0';
    const size_t nameStart = static_cast<size_t>(lastSlash + 1);
    // A '.' inside the folder only is no extension: the name runs to the end.
    m_hasExtension = lastDot >= 0 && static_cast<size_t>(lastDot) >= nameStart;
    const size_t nameEnd = m_hasExtension ? static_cast<size_t>(lastDot) : out;
    m_nameOffset = static_cast<uint16_t>(m_capacity + nameStart);
    split[nameEnd] = '\0';
    m_nameLength = static_cast<uint16_t>(nameEnd - nameStart);
}

void ResourcePath::Clear()
{
    if (m_buffer) FreePathMemory(m_buffer, 2u * m_capacity, m_allocator);
    m_allocator = nullptr;
    m_buffer = nullptr;
    m_length = m_capacity = m_nameOffset = m_nameLength = 0;
    m_hasFolder = m_hasExtension = false;
    m_flags = 14;
}

void ResourcePath::MoveFrom(ResourcePath& other)
{
    if (&other == this) return;
    Clear();
    m_allocator = other.m_allocator;
    m_buffer = other.m_buffer;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    m_nameOffset = other.m_nameOffset;
    m_nameLength = other.m_nameLength;
    m_hasFolder = other.m_hasFolder;
    m_hasExtension = other.m_hasExtension;
    m_flags = other.m_flags;
    other.m_buffer = nullptr;
    other.m_allocator = nullptr;
    other.Clear();
}

const char* ResourcePath::Folder() const { return m_buffer && m_hasFolder ? m_buffer + m_capacity : ""; }
const char* ResourcePath::FileName() const { return m_buffer ? m_buffer + m_nameOffset : ""; }
const char* ResourcePath::Extension() const
{
    return m_buffer && m_hasExtension ? m_buffer + m_nameOffset + m_nameLength + 1 : "";
}

namespace {

std::string Rebuild(const ResourcePath& p, const std::string& name)
{
    std::string text;
    if (p.Folder()[0] != '\0') text.append(p.Folder()).push_back('/');
    text.append(name);
    if (p.HasExtension()) {
        text.push_back('.');
        text.append(p.Extension());
    }
    return text;
}

}  // namespace

Result ResourcePath::InsertInfix(const char* text)
{
    if (text == nullptr) return ReportResult("ResourcePath::InsertInfix", nullptr, kBadArgument, kLevelError);
    const std::string rebuilt = Rebuild(*this, std::string(FileName()) + text);
    Assign(rebuilt.c_str());
    return kResultOk;
}

Result ResourcePath::RemoveInfix(const char* text)
{
    if (text == nullptr) return kBadArgument;
    std::string name(FileName(), m_nameLength > 255 ? 255 : m_nameLength);
    const size_t at = text[0] ? name.find(text) : std::string::npos;
    if (at != std::string::npos) name.erase(at, std::strlen(text));
    const std::string rebuilt = Rebuild(*this, name);
    Assign(rebuilt.c_str());
    return kResultOk;
}

Result ResourcePath::InsertQualityInfix(uint32_t low)
{
    if (low == 1) return InsertInfix(".l");
    if (low == 0) return InsertInfix(".h");
    return kResultOk;
}

const char* LanguageInfix(uint32_t language)
{
    return language < 14 ? kLanguageInfixes[language] : nullptr;
}

uint32_t GetLanguageIndex(const char* text)
{
    if (text == nullptr) return 14;
    for (uint32_t l = 0; l < 14; ++l) {
        char probe[5];
        std::memcpy(probe, kLanguageInfixes[l], 3);
        probe[3] = '.';
        probe[4] = '\0';
        if (std::strstr(text, probe)) return l;
    }
    return 14;
}

Result InsertBeforeExtension(char* destination, const char* source, const char* text, size_t textLength)
{
    const size_t n = source ? std::strlen(source) : 0;
    const char* dot = n >= 2 ? std::strrchr(source + 1, '.') : nullptr;
    if (destination == nullptr || text == nullptr || n < 2 || n > 255 || dot == nullptr ||
        n + textLength >= kVariantNameSize)
        return ReportResult("InsertBeforeExtension", nullptr, kBadArgument, kLevelError);
    char copy[kVariantNameSize];  // the destination may be the source
    std::memcpy(copy, source, n + 1);
    const size_t head = static_cast<size_t>(dot - source);
    std::memcpy(destination, copy, head);
    std::memcpy(destination + head, text, textLength);
    std::memcpy(destination + head + textLength, copy + head, n - head + 1);
    return kResultOk;
}

Result InsertQualityInfixText(char* destination, const char* source, uint32_t low)
{
    if (low == 1) return InsertBeforeExtension(destination, source, ".l", 2);
    if (low == 0) return InsertBeforeExtension(destination, source, ".h", 2);
    return kResultOk;
}
