#include "story/CharacterEffectClipFactory.h"

#include "story/TimelineTypeContext.h"

CharacterEffectClipFactory* g_characterEffectClipFactory = nullptr;

CharacterEffectClipFactory::~CharacterEffectClipFactory()
{
    g_characterEffectClipFactory = nullptr;
}

bool CharacterEffectClipFactory::Initialize()
{
    if (g_characterEffectTimelineContext != nullptr) {
        g_characterEffectTimelineContext->Attach(this, this);
    }
    return true;
}

void CharacterEffectClipFactory::Shutdown()
{
    if (g_characterEffectTimelineContext != nullptr) {
        g_characterEffectTimelineContext->Detach();
    }
}
