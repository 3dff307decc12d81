#include "ui/UiFrameUpdate.h"

#include "ui/UiStartUp.h"

void UiFrameUpdate(float seconds)
{
    if (g_uiStartUp != nullptr) {
        g_uiStartUp->OnFrameUpdate(seconds);
    }
}
