#include "story/CharacterEffectClipFactory.h"

CharacterEffectClipFactory* g_characterEffectClipFactory = nullptr;

CharacterEffectClipFactory::~CharacterEffectClipFactory()
{
    g_characterEffectClipFactory = nullptr;
}
