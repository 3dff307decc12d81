#include "tools/content/ClipEffectBlockWriter.h"

#include <cstring>

namespace {

template <class T>
void PutClipField(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace

std::vector<uint8_t> ClipEffectBlockWriter::Build() const
{
    constexpr size_t kHeader = 48;
    const size_t parameterOffset = kHeader;
    const size_t settingOffset = parameterOffset + parameters.size() * 88;
    const size_t pathOffset = settingOffset + settings.size() * 28;
    const size_t nameOffset = pathOffset + path.size() + 1;
    std::vector<uint8_t> bytes(nameOffset + name.size() + 1, 0);
    PutClipField<uint32_t>(bytes, 0, static_cast<uint32_t>(parameterOffset));
    PutClipField<uint32_t>(bytes, 4, static_cast<uint32_t>(parameters.size()));
    // The settings' offset counts from its own word, the texts' from bytes 16 and 24.
    PutClipField<uint32_t>(bytes, 8, static_cast<uint32_t>(settingOffset - 8));
    PutClipField<uint32_t>(bytes, 12, static_cast<uint32_t>(settings.size()));
    PutClipField<uint32_t>(bytes, 20, static_cast<uint32_t>(pathOffset - 16));
    PutClipField<uint32_t>(bytes, 28, static_cast<uint32_t>(nameOffset - 24));
    PutClipField<uint32_t>(bytes, 32, flags);
    bytes[36] = endGroup;
    bytes[37] = heldGroup;
    bytes[38] = busyGroup;
    PutClipField<uint32_t>(bytes, 40, seed);
    bytes[44] = stopOutright;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const Parameter& p = parameters[i];
        const size_t at = parameterOffset + i * 88;
        PutClipField(bytes, at, p.enabled);
        PutClipField(bytes, at + 4, p.kind);
        PutClipField(bytes, at + 8, p.id);
        PutClipField(bytes, at + 12, p.alternativeId);
        for (int c = 0; c < 3; ++c) {
            PutClipField(bytes, at + 16 + 8 * c, p.vector[c]);
            PutClipField(bytes, at + 40 + 4 * c, p.values[c]);
        }
        PutClipField(bytes, at + 52, p.trailing);
    }
    for (size_t i = 0; i < settings.size(); ++i) {
        const Setting& s = settings[i];
        const size_t at = settingOffset + i * 28;
        PutClipField(bytes, at, s.targetIndex);
        PutClipField(bytes, at + 4, s.hasColour);
        PutClipField(bytes, at + 8, s.kind);
        PutClipField(bytes, at + 12, s.value);
        std::memcpy(bytes.data() + at + 16, s.rgba, 4);
    }
    std::memcpy(bytes.data() + pathOffset, path.c_str(), path.size() + 1);
    std::memcpy(bytes.data() + nameOffset, name.c_str(), name.size() + 1);
    return bytes;
}
