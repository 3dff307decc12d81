#pragma once
// VebResource: a map's ".veb" file, read whole: its header and the name list of its name table
// (checked against the file's size; 0x96150023 otherwise).
#include <deque>

#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"

class VebResource final : public Resource {
public:
    VebResource() = default;
    ~VebResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    Result OnDataLoaded() override;
    void Unload() override;
    uint64_t GetMemorySize() override;

    const uint8_t* GetHeader() const { return m_header; }
    const std::deque<ResourcePath>& GetNames() const { return m_names; }

private:
    const uint8_t* m_header = nullptr;
    std::deque<ResourcePath> m_names;
};
