#pragma once
// ClipEffectBlockWriter: builds the effect parameter block of an effect clip (the bytes a
// ClipEffectPlayer reads): a 48-byte header, the parameter entries (88 bytes each), the extra
// settings (28 bytes each) and the resource path and effect name texts, with the header's
// offsets pointing at them. Used by tests and fuzz seeds; not thread-safe.
#include <cstdint>
#include <string>
#include <vector>

class ClipEffectBlockWriter {
public:
    struct Parameter {
        int32_t enabled = 1;
        uint32_t kind = 0;
        uint32_t id = 0;
        uint32_t alternativeId = 0;
        double vector[3] = {};
        float values[3] = {};
        uint32_t trailing = 0;
    };
    struct Setting {
        uint32_t targetIndex = 0;
        int32_t hasColour = 0;
        uint32_t kind = 0;  // 1 colour, 4 float
        float value = 0.0f;
        uint8_t rgba[4] = {};
    };

    uint32_t flags = 0;
    uint8_t endGroup = 0;      // byte 36
    uint8_t heldGroup = 0;     // byte 37
    uint8_t busyGroup = 0;     // byte 38
    uint8_t stopOutright = 0;  // byte 44
    uint32_t seed = 0;
    std::string path;
    std::string name;
    std::vector<Parameter> parameters;
    std::vector<Setting> settings;

    std::vector<uint8_t> Build() const;
};
