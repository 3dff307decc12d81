#include "platform/core/RuntimeType.h"

RuntimeObject* CreateNoInstance()
{
    return nullptr;
}

void RegisterRuntimeType(RuntimeType* type)
{
    RuntimeType* base = const_cast<RuntimeType*>(type->base);
    if (base == nullptr)
        return;
    if (base->firstDerived == nullptr) {
        base->firstDerived = type;
        return;
    }
    RuntimeType* last = base->firstDerived;
    while (last->nextSibling != nullptr)
        last = last->nextSibling;
    last->nextSibling = type;
}

constinit RuntimeType RuntimeObject::s_runtimeType{nullptr, nullptr, nullptr, nullptr, 0,
                                                   sizeof(RuntimeObject), nullptr};

const RuntimeType* RuntimeObject::GetRuntimeType() const
{
    return &s_runtimeType;
}

TORVALE_DEFINE_RUNTIME_TYPE(TypedObject, RuntimeObject);

bool IsKindOf(const RuntimeType* type, const RuntimeObject* object)
{
    if (object == nullptr)
        return false;
    for (const RuntimeType* t = object->GetRuntimeType(); t != nullptr; t = t->base) {
        if (t == type)
            return true;
    }
    return false;
}
