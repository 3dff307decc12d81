#include "world/DetailLevelRecord.h"

void DetailLevelRecord::Release()
{
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}
