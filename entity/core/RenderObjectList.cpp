#include "entity/core/RenderObjectList.h"

#include "entity/core/FadeComponent.h"
#include "render/GraphicsParameterManager.h"

void RenderObjectList::KeepObject(RenderObjectHolder* holder, FadeComponent* fade)
{
    m_objects.Append(holder);
    if (fade != nullptr) {
        fade->AddRenderItem(holder, holder->GetRenderObject());
    }
}

void RenderObjectList::ReleaseObjects(FadeComponent* fade)
{
    while (RenderObjectHolder* holder = m_objects.PopFront()) {
        if (fade != nullptr) {
            fade->RemoveRenderItem(holder);
        }
        if (g_graphicsParameterManager != nullptr) {
            g_graphicsParameterManager->GiveBackHolder(holder);
        } else {
            delete holder;
        }
    }
}

void RenderObjectList::ReattachObjects(SceneNode* node, uint32_t required)
{
    if (node == nullptr) {
        return;
    }
    m_objects.ForEach([&](RenderObjectHolder* holder) {
        if ((holder->holderFlags & required) == required) {
            holder->AttachUnder(node);
        }
    });
}
