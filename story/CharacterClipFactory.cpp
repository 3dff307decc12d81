#include "story/CharacterClipFactory.h"

CharacterClipFactory* g_characterClipFactory = nullptr;

CharacterClipFactory::~CharacterClipFactory()
{
    g_characterClipFactory = nullptr;
}
