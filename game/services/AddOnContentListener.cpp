#include "game/services/AddOnContentListener.h"

namespace {

AddOnContentHub* g_addOnContentHub = nullptr;

}  // namespace

AddOnContentHub* GetAddOnContentHub()
{
    return g_addOnContentHub;
}

void SetAddOnContentHub(AddOnContentHub* hub)
{
    g_addOnContentHub = hub;
}
