#include "gameplay/CharacterStatePool.h"

CharacterStatePool* g_characterStatePool = nullptr;

CharacterStatePool::~CharacterStatePool()
{
    g_characterStatePool = nullptr;
}
