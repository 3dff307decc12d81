#pragma once
// EntityCreateInfo: the request from which an entity is built: its origin (a data row), where it
// stands, how it is made and whom to tell. Owned by the requester; the entity manager keeps its
// own copy while the request is queued. Fields marked "read by other systems" are carried
// unchanged. A plain record: copy it whole.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

class Entity;
class EntityPreparationStep;
struct EntityCreateInfo;

// Called when construction ends: with the entity, or with null when it failed.
using EntityCreatedCallback = void (*)(void* target, const void* boundData, Entity* entity, const EntityCreateInfo& request);

// Creation flag bits.
enum EntityCreationFlag : uint32_t {
    kCreateCopyFlag0 = 1u << 0,        // copied into entity flag 0x1
    kCreateUseOptionVariant = 1u << 1, // option byte of the resource key; light component set
    kCreateSetStateBit0 = 1u << 2,     // state bit 0 set when finished
    kCreateActivate = 1u << 3,         // activate when finished
    kCreateBuiltAtOnce = 1u << 4,      // set by the immediate creation operations
    kCreateDeferredTransform = 1u << 5,
    kCreateCopyFlag6 = 1u << 6,
    kCreateCopyFlag7 = 1u << 7,
    kCreateAllowAttachedObjectInWorld1 = 1u << 23,
    kCreateUsePreparationRequest = 1u << 24,   // origin kinds 1 and 2
    kCreatePreparationRequestMade = 1u << 25,  // set by the update
    kCreatePrepareOnly = 1u << 26,
    kCreateCopyFlag27 = 1u << 27,
    kCreatePreparedOnly = 1u << 28,            // a prepare-only request ran its steps
};

constexpr uint32_t kDefaultCreationFlags = 0x010600E8u;

// Origin kinds: the top byte of an origin id.
constexpr uint32_t OriginKind(uint32_t originId) { return originId >> 24; }
constexpr uint32_t OriginRowId(uint32_t originId) { return originId & 0x00FFFFFFu; }

struct EntityCreateInfo {
    uint32_t originId = 0;
    uint32_t layoutId = 0;
    uint64_t placedObjectHandle = 0;
    EntityCreatedCallback callback = nullptr;
    void* callbackTarget = nullptr;  // the callback runs only when this is set
    uint8_t callbackData[32] = {};
    WorldPosition position;
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    uint32_t creationRequestId = 0;     // set by the entity manager
    uint32_t activationDeferral = 0;    // non-zero: the activation waits while activations are held
    uint8_t worldIndex = 0;             // 0 to 3
    uint8_t markers[2] = {0xFF, 0xFF};  // read by other systems
    uint8_t markerByte = 0;             // read by other systems
    uint32_t resourceVariant = 0;       // second part of the character resource key
    uint32_t managerWords[19] = {};     // read by component managers
    uint8_t managerBytes[8] = {};
    int32_t managerValues[5] = {0, 0, 0, 0, -1};
    uint32_t managerPair[2] = {0, 0};
    uint32_t creationFlags = kDefaultCreationFlags;
    uint32_t managerWord = 0;
    EntityPreparationStep* firstStep = nullptr;
    EntityPreparationStep* secondStep = nullptr;

    // Back to the defaults above.
    void Reset() { *this = EntityCreateInfo(); }
    bool HasFlag(uint32_t flag) const { return (creationFlags & flag) != 0; }
    uint32_t GetKind() const { return OriginKind(originId); }
};
