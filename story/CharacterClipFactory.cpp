#include "story/CharacterClipFactory.h"

#include "story/TimelineTypeContext.h"

CharacterClipFactory* g_characterClipFactory = nullptr;

CharacterClipFactory::~CharacterClipFactory()
{
    g_characterClipFactory = nullptr;
}

bool CharacterClipFactory::Initialize()
{
    if (g_characterTimelineContext != nullptr) {
        g_characterTimelineContext->Attach(this, this);
    }
    return true;
}

void CharacterClipFactory::Shutdown()
{
    if (g_characterTimelineContext != nullptr) {
        g_characterTimelineContext->Detach();
    }
}
