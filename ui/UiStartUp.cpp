#include "ui/UiStartUp.h"

UiStartUp* g_uiStartUp = nullptr;

UiStartUp::~UiStartUp()
{
    g_uiStartUp = nullptr;
}
