#include "render/geometry/ShadowSystem.h"

void ShadowSystem::MoveCascades(uint32_t world, uint8_t below, uint8_t state)
{
    WorldRecord& record = World(world);
    for (Cascade& cascade : record.cascades) {
        if (cascade.state < below) {
            cascade.state = state;
            cascade.slot = 0xFF;
        }
    }
    record.dirty = 1;
}

void ShadowSystem::MoveCascadesInState(uint8_t from, uint8_t to)
{
    for (uint32_t world = 0; world < kWorldRecords - 1; ++world) {
        WorldRecord& record = m_worlds[world];
        for (Cascade& cascade : record.cascades) {
            if (cascade.state == from) {
                cascade.state = to;
                cascade.slot = 0xFF;
            }
        }
        record.dirty = 1;
    }
}
