#include "entity/core/EntityAnchor.h"

EntityAnchor* g_entityAnchor = nullptr;

EntityAnchor::~EntityAnchor()
{
    g_entityAnchor = nullptr;
}
