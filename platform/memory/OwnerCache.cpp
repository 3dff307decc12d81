#include "platform/memory/OwnerCache.h"

#if !__has_builtin(__builtin_thread_pointer)
// Only its address is used: it tells the owning thread of a heap's cache.
constinit thread_local uint16_t t_ownerToken = 0;
#endif
