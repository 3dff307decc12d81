#include "entity/core/ModelComponent.h"

#include <new>

#include "render/ModelInstance.h"

ModelInstance* ModelComponent::MakeSubstitute(const ModelInstance& of)
{
    auto* substitute = new (std::nothrow) ModelInstance(of.GetResource());
    if (substitute == nullptr) {
        return nullptr;
    }
    substitute->parent = of.parent;
    substitute->modelData = of.modelData;
    ++m_substitutes;
    return substitute;
}

void ModelComponent::ReturnSubstitute(ModelInstance* substitute)
{
    if (substitute == nullptr) {
        return;
    }
    delete substitute;
    --m_substitutes;
}

void ModelComponent::HandMaterialState(const ModelInstance& from, ModelInstance* to)
{
    if (to == nullptr) {
        return;
    }
    to->SetMaterialSet(from.GetMaterialSet());
    to->SetMaterialParameterObject(from.GetMaterialParameterObject());
}
