#pragma once
// PhysicsWorldPair: the program's two kit worlds. World 0 holds the world's bodies with the
// broad-phase layer configuration and may step on several threads; world 1 holds the bodies
// of attached parts and steps as one task beside world 0. Each world has its own reader/writer
// lock (taken through the access objects of PhysicsWorldAccess.h, world 0 before world 1).
// The pair also keeps world 0's optional body modifier and the origin shift the last SetOrigin
// left for the next step. Made and destroyed by the PhysicsWorldSystem on the main thread,
// stepped by one thread at a time.
#include "host/kit/kit_math.h"
#include "host/sync/ReaderWriterLock.h"
#include "physics/BroadPhaseLayerConfig.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kit {
class World;
}
class PhysicsShapeTagCodec;
class PhysicsTaskRunner;
class WorldFilter;

// What CreateWorlds builds the two worlds from.
struct PhysicsWorldConfig {
    float worldExtent = 12800.0f;  // carried only
    float gravityY = -9.81f;
    int32_t bodyCapacity = 327680;
    int32_t constraintCapacity = 16384;
    int32_t motionCapacity = 16384;
    int32_t contextSize = 16;  // stored in each world's description and the world context
};

// The program's modifier of world 0: for bodies with the kit's modifier flag it writes a zero
// vector into its output.
class BodyModifier {
public:
    static constexpr uint32_t kFunctionBits = 512;
    static constexpr uint32_t kBodyFlag = 0x100;
    uint32_t EnabledFunctions() const { return kFunctionBits; }
    void Modify(float out[4]) const { out[0] = out[1] = out[2] = out[3] = 0.0f; }
};

class PhysicsWorldPair {
public:
    static constexpr int kWorldCount = 2;

    struct WorldEntry {
        void* bodyBuffer = nullptr;
        size_t bodyBufferSize = 0;
        int32_t bodyCapacity = 0;
        int32_t motionCapacity = 0;
        int32_t constraintCapacity = 0;
        uint32_t contextSize = 0;
        std::unique_ptr<kit::World> world;
        host::ReaderWriterLock lock;
        uint16_t materialA = 0;
        uint16_t materialB = 0;
        uint16_t motionProperties = 0;
        PhysicsShapeTagCodec* codec = nullptr;
        WorldFilter* filter = nullptr;
    };

    // Both worlds from the configuration, from the physics world allocator; null when the pair
    // cannot be allocated or a world cannot be made. A body buffer that cannot be allocated
    // leaves that world with capacity 0.
    static PhysicsWorldPair* Create(const PhysicsWorldConfig& config);
    static void Destroy(PhysicsWorldPair* pair);

    // Steps both worlds once by dt (see PhysicsWorldSystem::Step); no world lock is held while
    // the kit steps.
    void Step(float dt, PhysicsTaskRunner& runner);

    // Kind 1 only, and only one modifier at a time.
    bool InstallBodyModifier(int kind);
    bool RemoveBodyModifier(int kind);
    const BodyModifier* GetBodyModifier() const { return m_modifier; }

    kit::World* GetWorld(int index) const;
    host::ReaderWriterLock* GetLock(int index);
    WorldEntry& Entry(int index) { return m_entries[index]; }
    BroadPhaseLayerConfig& Layers() { return m_layers; }

    kit::Vec4 pendingOriginShift;

    // Made and freed only through Create and Destroy.
    PhysicsWorldPair() = default;
    ~PhysicsWorldPair();

private:
    bool BuildWorld(int index, const PhysicsWorldConfig& config);
    static uint32_t AssignLayer(void* context, int64_t body, uint32_t filterWord, uint8_t defaultLayer);

    WorldEntry m_entries[kWorldCount];
    BodyModifier* m_modifier = nullptr;
    BroadPhaseLayerConfig m_layers;
};
