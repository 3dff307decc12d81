#include "render/GraphicsParameters.h"

#include "render/GraphicsParameterManager.h"
#include "render/Renderer.h"

void GraphicsParameters::SetCurrentViewValue(float value)
{
    Renderer* renderer = Renderer::Get();
    const GraphicsParameterManager* manager = g_graphicsParameterManager;
    if (renderer == nullptr || manager == nullptr) {
        return;
    }
    const int32_t entry = manager->FindViewEntry(manager->GetCurrentViewId());
    if (entry < 0) {
        return;
    }
    renderer->SetViewParameter(kCurrentViewValueSlot + static_cast<unsigned>(entry), value);
}
