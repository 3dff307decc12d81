// The locators a model brings with it.
#include "entity/core/ModelComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"

void ModelComponent::AddModelLocators(const RenderModelComponent* model, const LocatorSkeletonSource* source)
{
    const ModelResource* resource = model != nullptr ? model->GetResource() : nullptr;
    Entity* entity = GetEntity();
    LocatorComponent* locators = entity != nullptr ? entity->Get<LocatorComponent>() : nullptr;
    const uint32_t count = resource != nullptr ? resource->GetLocatorCount() : 0;
    if (locators == nullptr || count == 0) {
        return;
    }
    LocatorSet& set = locators->GetSet();
    set.Reserve(set.GetCount() + count);
    for (uint32_t i = 0; i < count; ++i) {
        ModelResource::Locator locator;
        if (resource->GetLocator(i, &locator)) {
            set.Add(locator.id, source, locator.boneName, locator.offset, locator.rotation);
        }
    }
}
