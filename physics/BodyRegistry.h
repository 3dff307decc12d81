#pragma once
// BodyRegistry: ties an owner's 64-bit BodyKeys to kit bodies in the two physics worlds. It
// creates and destroys kit bodies through the worlds' writers, keeps one key map per world and
// records every body's owner in the world system's body-owner map of that world, so that a hit
// on a body can be traced back to its owner and key.
//
// Owned by one body interface (or character controller). CreateBody, Register, Find and Forget
// take no lock: the caller holds the world's exclusive lock or owns the registry alone.
// DestroyBody takes each world's exclusive lock itself, one world at a time.
#include "physics/BodyKeyMap.h"
#include "physics/BodyOwnerRecord.h"

#include <cstdint>

namespace kit {
struct BodyDesc;
class Reader;
class Writer;
}  // namespace kit
class PhysicsWorldSystem;

class BodyRegistry {
public:
    static constexpr int64_t kNoBody = -1;

    // `system` keeps the worlds and the owner maps; `descriptor` goes into every owner record.
    BodyRegistry(PhysicsWorldSystem* system, const BodyOwnerDescriptor& descriptor);
    BodyRegistry(const BodyRegistry&) = delete;
    BodyRegistry& operator=(const BodyRegistry&) = delete;

    // Creates the kit body in the world and registers it; *outBody = the new id, or -1 on any
    // failure (a bad world index, no world, the kit refusing, a key already registered). A body
    // the kit made but that could not be registered is destroyed again, so no owner-less body
    // stays in the world.
    bool CreateBody(int64_t* outBody, BodyKey key, int32_t world, const kit::BodyDesc& desc, bool addToWorld,
                    uint64_t userValue);
    // Records an existing kit body under the key; adds it to its world when asked. False when
    // the key is already in that world's map or the owner record cannot be stored.
    bool Register(BodyKey key, int32_t world, int64_t body, kit::Writer& writer, bool addToWorld, uint64_t userValue);
    // World 0's map first, then world 1's; outputs untouched when absent.
    bool Find(BodyKey key, int64_t* outBody, int32_t* outWorld) const;
    // Drops the key and its owner record; the kit body stays.
    bool Forget(BodyKey key);
    // Destroys the key's kit body (clearing its user data first, handing a resource's shape
    // back) and forgets the key. False when no world holds a valid body under the key.
    bool DestroyBody(BodyKey key);
    // Hands the compound shape of a body made from a collision resource back to the resource.
    void ReleaseResourceInstance(int64_t body, int32_t world, const kit::Reader& reader);

    BodyKeyMap& Map(int32_t world) { return m_maps[world]; }
    const BodyKeyMap& Map(int32_t world) const { return m_maps[world]; }
    PhysicsWorldSystem* System() const { return m_system; }
    const BodyOwnerDescriptor& Descriptor() const { return m_descriptor; }

private:
    PhysicsWorldSystem* m_system;
    BodyKeyMap m_maps[2];
    BodyOwnerDescriptor m_descriptor;
};
