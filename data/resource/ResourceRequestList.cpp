#include "data/resource/ResourceRequestList.h"

ResourceRequestList* g_resourceRequestList = nullptr;

ResourceRequestList::~ResourceRequestList()
{
    g_resourceRequestList = nullptr;
}
