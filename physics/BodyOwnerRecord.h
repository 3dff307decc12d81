#pragma once
// BodyOwnerRecord: what the world system keeps per kit body: the owner every hit on the body
// reports, the body interface that made it and the body's index there.
#include <cstdint>

struct BodyOwnerRecord {
    void* owner = nullptr;
    void* bodyInterface = nullptr;
    uint32_t index = 0;
};
