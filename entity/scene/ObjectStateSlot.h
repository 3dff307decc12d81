#pragma once
// ObjectStateSlot: where an object script's persistent state record lives: in script messages
// (kind 1), in the 512-slot state table by id (kinds 2 to 4; 3 reads only), in the game data's
// sorted 160-entry table by the owner's id (kind 5), in its 256-entry array by the owner's id
// (kind 6), or nowhere (kind 0). Embedded in the object's access gate; main thread only.
#include <cstdint>

#include "story/ScriptMessage.h"
#include "story/ScriptStateRegistry.h"

// The state message (kind 8) that carries a held record: the registration handle and the record.
class ObjectStateMessage final : public ScriptMessage {
public:
    static constexpr uint32_t kType = 8;
    ObjectStateMessage(uint64_t handle, const ObjectStateRecord& record) : handle(handle), record(record) {}
    uint32_t GetType() const override { return kType; }
    uint64_t handle;
    ObjectStateRecord record;
};

struct ObjectStateSlotDesc {
    uint32_t ownerId = 0;
    int32_t ownerSubId = 0;
    ObjectStateRecord defaultRecord;
    int32_t kind = 0;
    uint32_t id = 0;
    bool registerHandler = false;
};

class ObjectStateSlot final : public ScriptMessageHandler {
public:
    ObjectStateSlot() = default;
    ~ObjectStateSlot() { Release(); }
    ObjectStateSlot(const ObjectStateSlot&) = delete;
    ObjectStateSlot& operator=(const ObjectStateSlot&) = delete;

    void Setup(const ObjectStateSlotDesc& desc);
    void Release();
    ObjectStateRecord Read() const;
    void Write(const ObjectStateRecord& record);
    // A state message of this slot that the registry confirms sets the held record.
    bool OnScriptMessage(const ScriptMessage& message, uint32_t value) override;
    // Stored messages replayed: the 8-byte entry after a kind-8 message becomes the held record.
    void VisitStoredMessages(const uint32_t* types, const ObjectStateRecord* following, uint32_t count);

    int32_t GetKind() const { return m_kind; }
    bool IsHeld() const { return m_held; }

private:
    static ScriptStateRegistry* Registry();
    uint32_t m_ownerId = 0;
    ObjectStateRecord m_default;
    uint64_t m_handle = 0;
    ObjectStateRecord m_heldRecord;
    bool m_held = false;
    bool m_registered = false;
    uint32_t m_id = 0;
    int32_t m_kind = 0;
};
