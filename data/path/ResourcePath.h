#pragma once
// A resource path: a path relative to the content root, normalised (lower case, '/'
// separators, no doubled separators), held in one buffer with a split copy so that its folder,
// file name and extension are available without copying. Also carries the path's language
// and variant flags. Not thread-safe: changed by its owner only.
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>

class Allocator;

constexpr uint8_t kPathLanguageMask = 0x0F;
constexpr uint8_t kPathLocalised = 0x10;       // the path has language variants
constexpr uint8_t kPathQualityVariants = 0x20; // the path has ".h"/".l" variants
constexpr uint8_t kPathCopiedLanguage = 0x40;  // copied along with the language

class ResourcePath {
public:
    ResourcePath() = default;
    explicit ResourcePath(const char* text) { Assign(text); }
    ~ResourcePath() { Clear(); }
    ResourcePath(const ResourcePath&) = delete;
    ResourcePath& operator=(const ResourcePath&) = delete;

    // Sets the path; null or empty clears it. A failed allocation leaves it empty. The text
    // must not point into this path's own buffer.
    void Assign(const char* text);
    // Frees the buffer; language 14, flags 0.
    void Clear();
    // Takes over the other's buffer and fields; the other is left empty.
    void MoveFrom(ResourcePath& other);

    // Rebuilds "folder/name<text>.ext"; null gives 0x96000002 (reported).
    Result InsertInfix(const char* text);
    // Removes the first occurrence of `text` from the file name; null gives 0x96000002.
    Result RemoveInfix(const char* text);
    // ".l" for low 1, ".h" for low 0, nothing otherwise.
    Result InsertQualityInfix(uint32_t low);

    bool IsEmpty() const { return m_length == 0; }
    const char* Text() const { return m_buffer ? m_buffer : ""; }
    size_t Length() const { return m_length; }
    // The text before the last '/', or empty.
    const char* Folder() const;
    // The text between the last '/' and the last '.' of the name.
    const char* FileName() const;
    size_t FileNameLength() const { return m_nameLength; }
    // The text after the file name's '.', or empty.
    const char* Extension() const;
    bool HasExtension() const { return m_hasExtension; }

    uint8_t Flags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }
    uint32_t Language() const { return m_flags & kPathLanguageMask; }
    void SetLanguage(uint32_t language)
    {
        m_flags = static_cast<uint8_t>((m_flags & ~kPathLanguageMask) | (language & kPathLanguageMask));
    }

private:
    Allocator* m_allocator = nullptr;
    char* m_buffer = nullptr;
    uint16_t m_length = 0;
    uint16_t m_capacity = 0;
    uint16_t m_nameOffset = 0;
    uint16_t m_nameLength = 0;
    bool m_hasFolder = false;
    bool m_hasExtension = false;
    uint8_t m_flags = 14;
};

// Language infixes: 0 ".ja" ... 13 ".ru"; null for other values.
const char* LanguageInfix(uint32_t language);
// The smallest language whose infix followed by '.' occurs in the text; 14 when none or null.
uint32_t GetLanguageIndex(const char* text);

constexpr size_t kVariantNameSize = 256;
// Copies a source of 2 to 255 characters that has a '.' after its first character with `text`
// inserted before its last '.'; otherwise (or when the result does not fit) 0x96000002.
Result InsertBeforeExtension(char* destination, const char* source, const char* text, size_t textLength);
// The same with ".l" (low 1) or ".h" (low 0); other values answer 0 and write nothing.
Result InsertQualityInfixText(char* destination, const char* source, uint32_t low);
