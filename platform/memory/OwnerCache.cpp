#include "platform/memory/OwnerCache.h"

// Only its address is used: it tells the owning thread of a heap's cache.
constinit thread_local uint16_t t_ownerToken = 0;

constinit OwnerCache g_noOwnerCache;
