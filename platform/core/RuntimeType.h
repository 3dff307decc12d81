#pragma once
// Run-time class records: one static record per class that declares one, used in place of
// compiler type information. IsKindOf walks the base links; there is no lookup by name or id.
//
// Records are constant data except the two link fields (firstDerived, nextSibling), which
// RegisterRuntimeType fills once during static initialisation, on the single thread that runs
// it; afterwards they are read without locks from any thread.
//
// A class declares its record with TORVALE_DECLARE_RUNTIME_TYPE() in its body and
// TORVALE_DEFINE_RUNTIME_TYPE(Class, Base) in one .cpp file. A class without its own record
// answers with its nearest declaring ancestor's record.
#include <cstdint>

class RuntimeObject;

struct RuntimeType {
    const RuntimeType* base = nullptr;
    RuntimeType* nextSibling = nullptr;
    RuntimeType* firstDerived = nullptr;
    RuntimeObject* (*create)() = nullptr;
    uint32_t kind = 0;  // 0 for a class record
    uint32_t instanceSize = 0;
    const void* extension = nullptr;
};

// The creation function that every class record holds: classes are not created by record.
RuntimeObject* CreateNoInstance();

// Links `type` into its base's list of derived records (appended, so lists keep start-up order).
void RegisterRuntimeType(RuntimeType* type);

// The root of the record tree: a class with a virtual table and no data.
class RuntimeObject {
public:
    virtual ~RuntimeObject() = default;
    virtual const RuntimeType* GetRuntimeType() const;
    static RuntimeType s_runtimeType;
};

// The interface-only class beneath the root: destroy and GetRuntimeType.
class TypedObject : public RuntimeObject {
public:
    const RuntimeType* GetRuntimeType() const override;
    static RuntimeType s_runtimeType;
};

// True when `object` is of the class of `type` or derived from it; false for a null object.
bool IsKindOf(const RuntimeType* type, const RuntimeObject* object);

// Registers a record during static initialisation.
struct RuntimeTypeRegistrar {
    explicit RuntimeTypeRegistrar(RuntimeType* type) { RegisterRuntimeType(type); }
};

#define TORVALE_DECLARE_RUNTIME_TYPE()                              \
    const ::RuntimeType* GetRuntimeType() const override;           \
    static ::RuntimeType s_runtimeType

#define TORVALE_DEFINE_RUNTIME_TYPE(Class, Base)                                            \
    constinit ::RuntimeType Class::s_runtimeType{&Base::s_runtimeType, nullptr, nullptr,    \
                                                 &::CreateNoInstance, 0, sizeof(Class),     \
                                                 nullptr};                                  \
    const ::RuntimeType* Class::GetRuntimeType() const { return &s_runtimeType; }           \
    static ::RuntimeTypeRegistrar s_runtimeTypeRegistrar_##Class{&Class::s_runtimeType}
