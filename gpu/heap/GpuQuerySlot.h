#pragma once
// GpuQuerySlot: the device object of one query: its index in the query manager (pool in bits
// 28-31), given back when the object is destroyed.
#include "gpu/object/GpuObject.h"

#include <cstdint>

class QueryManager;

class GpuQuerySlot : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    GpuQuerySlot(QueryManager* manager, int32_t index) : GpuObject(GpuObjectKind::kOther, 0), m_manager(manager), m_index(index) {}
    int32_t Index() const { return m_index; }
    void ReleaseContents() override;

private:
    QueryManager* m_manager;
    int32_t m_index;
};
