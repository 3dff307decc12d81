#include "entity/character/CharacterAiSide.h"

#include <atomic>

namespace {

std::atomic<const CharacterAiSide*> g_characterAiSide{nullptr};

}  // namespace

void SetCharacterAiSide(const CharacterAiSide* side)
{
    g_characterAiSide.store(side, std::memory_order_release);
}

const CharacterAiSide* GetCharacterAiSide()
{
    return g_characterAiSide.load(std::memory_order_acquire);
}
