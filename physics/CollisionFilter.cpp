#include "physics/CollisionFilter.h"

CollisionFilterWord CollisionFilter::ToFilterWord() const
{
    const uint64_t layers = (collideWith & 0xFFFF) != 0 ? collideWith << 10 : collideWith >> 16;
    const uint64_t bits = (((membership >> 1) & 0x3FF) | layers) & 0x3FFFFFF;
    return (group & kFilterGroupMask) | static_cast<CollisionFilterWord>(bits << 4);
}

bool FilterWordsCollide(CollisionFilterWord a, CollisionFilterWord b)
{
    if (((a | b) & (kFilterNoPairs | kFilterDisabled)) != 0)
        return false;
    const uint32_t groupA = a & kFilterGroupMask;
    const uint32_t groupB = b & kFilterGroupMask;
    if (groupA != 0 && groupB != 0)
        return ((b >> 4) >> (groupA - 1) & 1) != 0 && ((a >> 4) >> (groupB - 1) & 1) != 0;
    return true;
}
