#include "data/resource/CharacterFileDescriptionCache.h"

CharacterFileDescriptionCache* g_characterFileDescriptionCache = nullptr;

CharacterFileDescriptionCache::~CharacterFileDescriptionCache()
{
    g_characterFileDescriptionCache = nullptr;
}
