#include "physics/PhysicsStartup.h"

#include "data/resource/ResourceManager.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsResourceKinds.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/PhysicsWorldSystem.h"

Result StartPhysics(JobWorkerPool* pool)
{
    if (PhysicsWorldSystem::Get() != nullptr)
        return kResultOk;
    if (PhysicsModule::Get() == nullptr && !PhysicsModule::Start())
        return kResultPhysicsModuleFailed;
    PhysicsWorldSystem* system = PhysicsWorldSystem::Create();
    if (system == nullptr || !system->InitializeSystem() ||
        !PhysicsTaskRunner::Create(GetPhysicsHeap(PhysicsHeap::WorldSystem), pool)) {
        PhysicsWorldSystem::DestroyInstance();
        return kResultPhysicsSystemFailed;
    }
    // A kind registered twice (a second start-up) is reported by the resource manager and
    // stops nothing.
    system->Initialize();
    RegisterPhysicsResourceKinds(ResourceManager::Get());
    return kResultOk;
}

void StopPhysics()
{
    PhysicsTaskRunner::Shutdown();
    PhysicsWorldSystem::DestroyInstance();
    PhysicsModule::Stop();
}
