#pragma once
// MaterialParameterObject: the material parameters of a model instance, shared by reference
// between the instance and any instance that stands in for it. GetMaterialParameterObject
// makes an instance's object on first use. Main thread.
#include "platform/core/RefCountedObject.h"

class ModelInstance;

class MaterialParameterObject : public RefCountedObject {
public:
    MaterialParameterObject() = default;
};

// The instance's material-parameter object, made (and kept by the instance) on first use; null
// for a null instance or when it cannot be made.
MaterialParameterObject* GetMaterialParameterObject(ModelInstance* instance);
