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
    kCreateWeaponDrawn = 1u << 8,
    kCreateCharacterFlag18 = 1u << 11,     // sets flag bit 18 of the character component
    kCreateCharacterFlagByState = 1u << 12, // ... when the scripted state of the state key is set
    kCreateVariationFromLink = 1u << 13,
    kCreateNoSpawnHeightAdjust = 1u << 19,
    kCreateModelsTakeOwnerId = 1u << 22,
    kCreateAllowAttachedObjectInWorld1 = 1u << 23,
    kCreateUsePreparationRequest = 1u << 24,   // origin kinds 1 and 2
    kCreatePreparationRequestMade = 1u << 25,  // set by the update
    kCreatePrepareOnly = 1u << 26,
    kCreateCopyFlag27 = 1u << 27,
    kCreatePreparedOnly = 1u << 28,            // a prepare-only request ran its steps
    kCreateRigidBodyFlag = 1u << 29,
};

constexpr uint32_t kDefaultCreationFlags = 0x010600E8u;

// Origin kinds: the top byte of an origin id.
constexpr uint32_t OriginKind(uint32_t originId) { return originId >> 24; }
constexpr uint32_t OriginRowId(uint32_t originId) { return originId & 0x00FFFFFFu; }

struct EntityCreateInfo {
    uint32_t originId = 0;
    uint32_t layoutId = 0;              // the state key: a placed object's key of its scripted state
    uint64_t placedObjectHandle = 0;
    EntityCreatedCallback callback = nullptr;
    void* callbackTarget = nullptr;  // the callback runs only when this is set
    uint8_t callbackData[32] = {};
    uint64_t callerWords[2] = {};       // set by the callers that use them; Reset leaves them alone
    WorldPosition position;
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    uint32_t creationRequestId = 0;     // names a creation prepared ahead of the entity
    uint32_t activationDeferral = 0;    // non-zero: the activation waits while activations are held
    uint32_t sourceEntityId = 0;        // the entity this one is made from or for
    uint8_t worldIndex = 0;             // the sub-kind, 0 to 3
    uint8_t nameIndex = 0xFF;           // 0xFF: none
    uint8_t voiceByte = 0xFF;           // 0xFF: none
    uint8_t markerByte = 0;             // read by other systems
    uint32_t resourceVariant = 0;       // timeline set override: second part of the character resource key
    uint32_t variationId = 0;
    float spawnHeightOffset = 0.0f;
    uint32_t modelSourceRow = 0;        // 0: the entity's own model
    uint32_t startTimelineId = 0;       // 0: the timeline of the character's timeline set row
    uint32_t managerWords[14] = {};     // read by component managers
    uint8_t managerBytes[8] = {};
    int32_t managerValues[4] = {0, 0, 0, 0};
    int32_t ownerIdOverride = -1;       // -1: none
    uint32_t ownerId = 0;
    uint32_t managerWord0 = 0;
    uint32_t creationFlags = kDefaultCreationFlags;
    uint32_t managerWord = 0;
    EntityPreparationStep* firstStep = nullptr;
    EntityPreparationStep* secondStep = nullptr;

    // Back to the defaults above; the two caller words are kept.
    void Reset()
    {
        const uint64_t kept[2] = {callerWords[0], callerWords[1]};
        *this = EntityCreateInfo();
        callerWords[0] = kept[0];
        callerWords[1] = kept[1];
    }
    static void Reset(EntityCreateInfo* info) { info->Reset(); }
    bool HasFlag(uint32_t flag) const { return (creationFlags & flag) != 0; }
    uint32_t GetKind() const { return OriginKind(originId); }
};
