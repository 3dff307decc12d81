#include "story/ReservedGameDataListener.h"

ReservedGameDataListener* g_reservedGameDataListener = nullptr;

ReservedGameDataListener::~ReservedGameDataListener()
{
    g_reservedGameDataListener = nullptr;
}
