#include "sound/SoundDirector.h"

SoundDirector* g_soundDirector = nullptr;

SoundDirector::~SoundDirector()
{
    g_soundDirector = nullptr;
}
