#include "game/services/CharacterSkinSystem.h"

CharacterSkinSystem* g_characterSkinSystem = nullptr;

CharacterSkinSystem::~CharacterSkinSystem()
{
    g_characterSkinSystem = nullptr;
}
