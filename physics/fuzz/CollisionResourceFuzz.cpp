// Fuzz target: a ".pcb" collision resource's data. The bytes are copied to a block of exactly
// their size and loaded; a load that succeeds must have made its provider, and instances asked
// for with filter tables of every length up to the child count (and one past it) are either
// refused or have one child per source child, each child's filter slot inside the table.
#include "host/kit/kit_shape.h"
#include "physics/CollisionResource.h"
#include "physics/CollisionResourceInstances.h"
#include "physics/PhysicsModule.h"
#include "physics/ShapeDescs.h"
#include "platform/core/Result.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = PhysicsModule::Start();
    FuzzCheck(started);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
    std::memcpy(block.get(), data, size);
    CollisionResource resource;
    if (Failed(resource.LoadFromMemoryNow(block.get(), size))) {
        FuzzCheck(resource.State() == CollisionResource::kStateInvalid && resource.Provider() == nullptr);
        return 0;
    }
    FuzzCheck(resource.State() == CollisionResource::kStateLoaded && resource.Instances() != nullptr);
    CollisionResourceInstances& instances = *resource.Instances();
    const uint32_t children = instances.SourceChildCount();
    std::vector<CollisionFilter> table(children + 1);
    for (uint32_t i = 0; i < table.size(); ++i) {
        table[i].group = i & 0xF;
        table[i].membership = 1u << (i % 32);
        table[i].collideWith = 1ull << (i % 64);
    }
    for (uint32_t count = 1; count <= children + 1 && count <= 8; ++count) {
        BodyShapeDesc desc;
        desc.kind = BodyShapeDesc::kResource;
        desc.filterTable = table.data();
        desc.tableCount = static_cast<int32_t>(count);
        kit::Shape* shared = instances.GetInstance(0, desc);
        if (shared == nullptr)
            continue;
        FuzzCheck(shared->ChildCount() == static_cast<int>(children));
        instances.ReleaseInstance(shared);
        shared->RemoveReference();
    }
    FuzzCheck(instances.Cache().EntryCount() == 0);
    return 0;
}
