#include "entity/components/CharacterComponentManagers.h"

#include <new>

#include "entity/components/CharacterCalls.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/OriginRows.h"

namespace {

constexpr uint32_t kBodyCategory = 7;
constexpr uint32_t kBodyRow = 9;
constexpr uint32_t kCharacterRow = 13;

ComponentManager* MakeCharacterBodyManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) CharacterBodyComponentManager(info);
}

ComponentManager* MakeCharacterManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) CharacterComponentManager(info);
}

}  // namespace

void CharacterBodyComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                          const OriginRows& rows)
{
    if (request.GetKind() == kBodyCategory || rows.Get(kRowTable28) != nullptr || rows.Get(kRowTable368) != nullptr) {
        mask.Set(g_componentTypeIndex<CharacterBodyComponent>);
    }
}

void CharacterBodyComponentManager::SyncFromEntityPhase(const DeltaTimer& timer)
{
    DispatchPostedCall<CharacterBodySyncCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size(), timer);
}

void CharacterBodyComponentManager::PrePhysicsPhase(const DeltaTimer& timer)
{
    DispatchPostedCall<CharacterBodyPrePhysicsCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size(),
                                                    timer);
}

void CharacterBodyComponentManager::PostPhysicsPhase(const DeltaTimer& timer)
{
    DispatchPostedCall<CharacterBodyPostPhysicsCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size(),
                                                     timer);
}

void RegisterCharacterComponentClasses()
{
    BindComponentClass(kBodyRow, &MakeCharacterBodyManager);
    BindComponentClass(kCharacterRow, &MakeCharacterManager);
}
