#pragma once
// PhysicsWorldContext: the physics integration's object bound to world 0: the world, its
// writer, the configured context size and three step values (1/30 s each). Made by
// CreateWorlds from the feature heap and current until DestroyWorlds frees it. Main thread.
#include <cstdint>

namespace kit {
class World;
class Writer;
}  // namespace kit

class PhysicsWorldContext {
public:
    // Null when the feature heap cannot give the memory. The new context becomes current.
    static PhysicsWorldContext* Create(kit::World* world, int32_t contextSize);
    static void Destroy(PhysicsWorldContext* context);
    // The current context, or null.
    static PhysicsWorldContext* Current();

    kit::World* World() const { return m_world; }
    kit::Writer* Writer() const { return m_writer; }
    int32_t ContextSize() const { return m_contextSize; }
    float StepValue(int i) const { return m_stepValues[i]; }

private:
    PhysicsWorldContext() = default;
    kit::World* m_world = nullptr;
    kit::Writer* m_writer = nullptr;
    int32_t m_contextSize = 0;
    float m_stepValues[3] = {1.0f / 30.0f, 1.0f / 30.0f, 1.0f / 30.0f};
};
