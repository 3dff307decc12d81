#include "entity/scene/SceneControllerRequestList.h"

#include <new>

#include "entity/scene/SceneControllerList.h"

SceneControllerRequestList::~SceneControllerRequestList() { Destroy(); }

void SceneControllerRequestList::Add(const SceneControllerRequest& request)
{
    auto* binding = new (std::nothrow) SceneControllerBinding();
    if (binding == nullptr) {
        return;
    }
    if (m_count < kCapacity) {
        Entry& entry = m_entries[m_count++];
        entry.binding = binding;
        entry.request = request;
        binding->AddRef();
        if (binding->GetController() == nullptr) {
            if (SceneControllerList* list = SceneControllerList::Get()) {
                list->Register(binding, entry.request);
            }
        }
    }
    binding->Release();
}

void SceneControllerRequestList::OnPlacedObjectNotice(uint32_t type, const PlacedObjectNotice& notice)
{
    if ((type != 0 && type != 2) || notice.part == nullptr || notice.part->placementRecord == nullptr) {
        return;
    }
    const PlacedObjectPart& part = *notice.part;
    int32_t kind = 0;
    uint32_t id = part.GetLayoutId();
    switch (part.GetKind()) {
    case 2013:
    case 2028:
        kind = SceneController::kPlacedObjectHold;
        break;
    case 3003:
        if (part.GetSubKind() == 20) {
            kind = SceneController::kInteractiveGate;
        } else if (part.GetSubKind() == 21) {
            kind = SceneController::kModelVariant;
            id = part.GetLinkedObjectId();
        }
        break;
    case 2012:
        kind = part.GetSubKind() == 5 ? SceneController::kComponentFlag : 0;
        break;
    case 1015:
        // The option word of these records is the first word of the parameter block.
        kind = part.GetSubKind() == 0 ? SceneController::kModelVariant : 0;
        break;
    default:
        break;
    }
    if (kind == 0) {
        return;
    }
    SceneControllerRequest request;
    request.key = SceneControllerKey::FromLayoutId(id);
    request.kind = kind;
    Add(request);
}

bool SceneControllerRequestList::AddPendingKey(const SceneControllerKey& key)
{
    if (m_pendingCount == kCapacity) {
        return false;
    }
    m_pendingKeys[m_pendingCount++] = key;
    return true;
}

void SceneControllerRequestList::FlushPendingMarks()
{
    uint32_t seen[kCapacity];
    uint32_t seenCount = 0;
    const uint32_t entries = m_count;  // requests added below are not walked
    for (uint32_t i = 0; i < entries; ++i) {
        if (m_entries[i].request.kind != SceneController::kPlacedObjectHold || g_placedObjectRegistry == nullptr) {
            continue;
        }
        const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(m_entries[i].request.key.LayoutId());
        if (part == nullptr || (part->GetKind() != 2013 && part->GetKind() != 2028) ||
            (part->GetSubKind() != 4 && part->GetSubKind() != 8)) {
            continue;
        }
        const uint32_t group = part->groupValue;
        bool known = false;
        for (uint32_t s = 0; s < seenCount && !known; ++s) {
            known = seen[s] == group;
        }
        if (known) {
            continue;
        }
        if (seenCount < kCapacity) {
            seen[seenCount++] = group;
        }
        SceneControllerKey lastKey;
        for (uint32_t k = 0; k < m_pendingCount; ++k) {
            lastKey = m_pendingKeys[k];
            Add(SceneControllerRequest{lastKey, group, SceneController::kScriptMessage});
        }
        if (m_partyMarkPending) {
            Add(SceneControllerRequest{lastKey, group, SceneController::kPartyMarks});
        }
    }
    m_pendingCount = 0;
    m_partyMarkPending = false;
}

void SceneControllerRequestList::SetWantedStateAll(int32_t state)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        m_entries[i].binding->SetWantedState(state);
    }
}

bool SceneControllerRequestList::AreAllCompleteIn(int32_t state) const
{
    for (uint32_t i = 0; i < m_count; ++i) {
        SceneController* controller = m_entries[i].binding->GetController();
        if (controller == nullptr || !controller->CompleteIfState(state)) {
            return false;
        }
    }
    return true;
}

bool SceneControllerRequestList::SetBindingKey(int32_t kind, uint32_t layoutId, const SceneControllerKey& key)
{
    const SceneControllerKey wanted = SceneControllerKey::FromLayoutId(layoutId);
    for (uint32_t i = 0; i < m_count; ++i) {
        const SceneControllerRequest& request = m_entries[i].request;
        if (request.kind == kind && request.key == wanted && request.value == 0) {
            m_entries[i].binding->SetKey(key);
            return true;
        }
    }
    return false;
}

void SceneControllerRequestList::ReleaseAll()
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].binding->GetWantedState() != 0) {
            m_entries[i].binding->SetWantedState(0);
        }
    }
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].binding->GetController() != nullptr) {
            m_entries[i].binding->Unbind();
        }
    }
    for (uint32_t i = m_count; i-- > 0;) {
        m_entries[i].binding->Release();
        m_entries[i].binding = nullptr;
    }
    m_count = 0;
    pendingWord = 0;
}

void SceneControllerRequestList::Destroy()
{
    m_pendingCount = 0;
    for (uint32_t i = m_count; i-- > 0;) {
        m_entries[i].binding->Release();
        m_entries[i].binding = nullptr;
    }
    m_count = 0;
}
