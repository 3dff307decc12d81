#pragma once
// SmokeLightWriter: builds a smoke-light resource's data block: the 32-byte header (colour flag at
// +20, record array offset at +24, record count at +28), the 84-byte records and their effect
// paths after them. Used by tests and fuzz seeds; not thread-safe.
#include <cstdint>
#include <string>
#include <vector>

class SmokeLightWriter {
public:
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kRecordSize = 84;

    struct Record {
        float temperature[2] = {1800.0f, 2400.0f};
        float parameter[2] = {0.0f, 1.0f};
        float offsetA[3] = {};
        float offsetB[3] = {0.0f, 1.0f, 0.0f};
        uint8_t colour[4] = {255, 200, 120, 255};
        int32_t passMode = 0;
        float intensity[2] = {500.0f, 1500.0f};
        float endScale = 2.0f;
        std::string effectPath = "fx/smoke.efx";
    };

    bool colourFollowsTemperature = true;
    std::vector<Record> records;

    std::vector<uint8_t> Build() const;
    // The byte offset of record i in the built block.
    static uint32_t RecordOffset(uint32_t i) { return kHeaderSize + i * kRecordSize; }
};
