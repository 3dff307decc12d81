#include "entity/character/CharacterSide.h"

#include <atomic>

#include "entity/core/Entity.h"

namespace {

std::atomic<const CharacterSide*> g_characterSide{nullptr};

}  // namespace

void SetCharacterSide(const CharacterSide* side)
{
    g_characterSide.store(side, std::memory_order_release);
}

const CharacterSide* GetCharacterSide(const Entity& entity)
{
    return entity.GetCharacterComponent() != nullptr ? GetCharacterSide() : nullptr;
}

const CharacterSide* GetCharacterSide()
{
    return g_characterSide.load(std::memory_order_acquire);
}
