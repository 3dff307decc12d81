#include "render/MaterialParameterObject.h"

#include <new>

#include "render/ModelInstance.h"

MaterialParameterObject* GetMaterialParameterObject(ModelInstance* instance)
{
    if (instance == nullptr) {
        return nullptr;
    }
    if (instance->GetMaterialParameterObject() == nullptr) {
        auto* object = new (std::nothrow) MaterialParameterObject();
        if (object == nullptr) {
            return nullptr;
        }
        instance->SetMaterialParameterObject(object);
        object->Release();  // the instance holds it
    }
    return instance->GetMaterialParameterObject();
}
