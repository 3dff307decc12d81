#include "data/resource/ResourceCache.h"

ResourceCache* g_resourceCache = nullptr;

ResourceCache::~ResourceCache()
{
    g_resourceCache = nullptr;
}
