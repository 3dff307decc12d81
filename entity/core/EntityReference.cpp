#include "entity/core/EntityReference.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityHandleRegistry.h"
#include "world/PlacedObjectRegistry.h"

namespace {

PartyMemberLookup g_partyMemberLookup = nullptr;

constexpr uint32_t kPartyMemberKind = 0x01000000u;
constexpr uint32_t kRowIdMask = 0xFFFFFFu;

bool FindPartyMember(uint32_t rowId, uint32_t* entityId)
{
    *entityId = 0;
    return g_partyMemberLookup != nullptr && g_partyMemberLookup(kPartyMemberKind | (rowId & kRowIdMask), entityId);
}

void AcquireEntityHandle(EntityHandleRef* out, uint32_t entityId)
{
    out->Reset();
    if (g_entityHandleRegistry != nullptr) {
        *out = g_entityHandleRegistry->AcquireHandle(entityId);
    }
}

} // namespace

void SetPartyMemberLookup(PartyMemberLookup lookup)
{
    g_partyMemberLookup = lookup;
}

void ResolvePlacedObject(EntityHandleRef* out, uint64_t placedObjectHandle)
{
    const uint32_t id = g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindEntityIdByHandle(placedObjectHandle) : 0;
    AcquireEntityHandle(out, id);
}

void ResolveLayoutId(EntityHandleRef* out, uint32_t layoutId)
{
    const uint32_t id = g_placedObjectRegistry != nullptr
                            ? g_placedObjectRegistry->FindEntityId(PlacedObjectRegistry::kMainLayer, layoutId)
                            : 0;
    AcquireEntityHandle(out, id);
}

void EntityReference::FromPlacedObject(EntityReference* out, uint64_t placedObjectHandle)
{
    *out = EntityReference{};
    if (placedObjectHandle == 0) {
        return;
    }
    const PlacedObjectPart* part = g_placedObjectRegistry != nullptr
                                       ? g_placedObjectRegistry->FindPartChecked(static_cast<uint32_t>(placedObjectHandle))
                                       : nullptr;
    if (part != nullptr) {
        out->kind = kKindLayoutId;
        out->id = static_cast<int32_t>(part->GetLayoutId());
    } else {
        out->handle = placedObjectHandle;
    }
}

void EntityReference::FromEntity(EntityReference* out, const Entity& entity)
{
    *out = EntityReference{};
    if (entity.layoutId != 0) {
        out->kind = kKindLayoutId;
        out->id = static_cast<int32_t>(entity.layoutId);
        return;
    }
    if (entity.placedObjectHandle != 0) {
        FromPlacedObject(out, entity.placedObjectHandle);
        return;
    }
    const uint32_t rowId = entity.GetOriginId() & kRowIdMask;
    uint32_t memberEntity;
    if (entity.GetCategory() == 1 && rowId != 0 && FindPartyMember(rowId, &memberEntity)) {
        out->kind = kKindPartyCharacter;
        out->id = static_cast<int32_t>(rowId);
    }
}

void EntityReference::Resolve(const EntityReference& reference, EntityHandleRef* out)
{
    out->Reset();
    EntityHandleRef found;
    switch (reference.kind) {
    case kKindLayoutId:
        ResolveLayoutId(&found, static_cast<uint32_t>(reference.id));
        break;
    case kKindPartyCharacter: {
        uint32_t memberEntity;
        if (reference.id != 0 && FindPartyMember(static_cast<uint32_t>(reference.id), &memberEntity)) {
            AcquireEntityHandle(&found, memberEntity);
        }
        break;
    }
    case kKindPlacedObject:
        if (reference.handle != 0) {
            ResolvePlacedObject(&found, reference.handle);
        }
        break;
    default:
        break;
    }
    if (found.IsValid()) {
        *out = std::move(found);
    }
}

Entity* EntityReference::ResolveEntity(const EntityReference& reference)
{
    EntityHandleRef resolved;
    Resolve(reference, &resolved);
    return resolved ? resolved->GetEntity() : nullptr;
}
