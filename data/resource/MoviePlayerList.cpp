#include "data/resource/MoviePlayerList.h"

MoviePlayerList* g_moviePlayerList = nullptr;

MoviePlayerList::~MoviePlayerList()
{
    g_moviePlayerList = nullptr;
}
