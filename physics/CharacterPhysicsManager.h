#pragma once
// CharacterPhysicsManager: makes and frees the physics characters of animated characters and
// model-set skeletons. One instance, made at start-up (Create) and reached through
// g_characterPhysicsManager until Destroy; it makes the CharacterPhysicsScheduler with it. Create
// and Destroy on the main thread; characters may be made and freed from any one thread at a time
// per character (the count is atomic).
#include <atomic>
#include <cstdint>

class ModelPhysicsObject;
class PhysicsCharacter;

class CharacterPhysicsManager {
public:
    // False when a manager exists already or memory lacks; makes the scheduler too.
    static bool Create();
    static void Destroy();

    // A new physics character, or null when memory lacks.
    PhysicsCharacter* CreatePhysicsCharacter();
    // Frees one made here; null is ignored.
    void ReleasePhysicsCharacter(PhysicsCharacter* character);
    uint32_t GetLiveCount() const { return m_live.load(std::memory_order_relaxed); }
    // A new model physics object (model-set nodes with a skeleton), or null when memory lacks.
    ModelPhysicsObject* CreateModelPhysicsObject();
    // Frees one made here and clears the caller's pointer; null is ignored.
    void ReleaseModelPhysicsObject(ModelPhysicsObject** object);
    uint32_t GetLiveModelObjectCount() const { return m_liveModelObjects.load(std::memory_order_relaxed); }

private:
    CharacterPhysicsManager() = default;
    ~CharacterPhysicsManager() = default;
    std::atomic<uint32_t> m_live{0};
    std::atomic<uint32_t> m_liveModelObjects{0};
};

extern CharacterPhysicsManager* g_characterPhysicsManager;
