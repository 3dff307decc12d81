#pragma once
// EmcbResource: a map's ".emcb" file, read whole and read by the map side through its header.
// An empty file fails with 0x96150023.
#include "data/resource/Resource.h"

class EmcbResource final : public Resource {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    Result OnDataLoaded() override;
    void Unload() override { m_header = nullptr; }
    uint64_t GetMemorySize() override;

    const uint8_t* GetHeader() const { return m_header; }

private:
    const uint8_t* m_header = nullptr;
};
