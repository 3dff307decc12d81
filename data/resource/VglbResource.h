#pragma once
// VglbResource: a map's ".vglb" file, read whole. Only files of the current version load; any
// other first value (or a file shorter than it) fails the load with 0x96150023.
#include "data/resource/Resource.h"

class VglbResource final : public Resource {
public:
    static constexpr uint32_t kVersion = 0x20190208;

    TORVALE_DECLARE_RUNTIME_TYPE();

    Result OnStateChanged(int32_t resultState) override;
    void Unload() override { m_header = nullptr; }
    uint64_t GetMemorySize() override;

    const uint8_t* GetHeader() const { return m_header; }

private:
    const uint8_t* m_header = nullptr;
};
