#include "entity/scene/SceneController.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/EntityReference.h"
#include "entity/scene/InteractiveGateController.h"
#include "entity/scene/ModelVariantController.h"
#include "entity/scene/SceneControllerKinds.h"
#include "entity/scene/SceneControllerList.h"

SceneController::SceneController(const SceneControllerRequest& request) : m_request(request) {}

SceneController::~SceneController() = default;

bool SceneController::Hold(bool add)
{
    if (add) {
        return ++m_holdCount == 1;
    }
    if (m_holdCount <= 0) {
        return false;
    }
    return --m_holdCount == 0;
}

bool SceneController::CompleteIfState(int32_t state)
{
    return state != 0 && state == GetState() && IsComplete();
}

void SceneController::SetActiveMark(bool active)
{
    const bool wasActive = m_active;
    m_active = active;
    if (wasActive && !active) {
        Finish();
    }
}

void SceneController::RefreshListBusyMark()
{
    if (m_list != nullptr) {
        m_list->RefreshBusyMark();
    }
}

void SceneController::Apply(const Requester& requester)
{
    SceneControllerRequest configured = m_request;
    configured.key = requester.key;
    Configure(configured);
    SetState(requester.wanted);
}

void SceneController::MergeRequesterState(const SceneControllerBinding* binding, const SceneControllerKey& key,
                                          int32_t wanted)
{
    uint32_t found = m_requesterCount;
    for (uint32_t i = 0; i < m_requesterCount; ++i) {
        if (m_requesters[i].binding == binding) {
            found = i;
            break;
        }
    }
    const bool listed = found < m_requesterCount;
    const int32_t current = GetState();
    if (wanted > current) {
        if (!listed) {
            if (m_requesterCount == kMaxRequesters) {
                return;  // a fifth requester is not entered
            }
            found = m_requesterCount++;
        }
        m_requesters[found] = Requester{binding, key, wanted};
        Apply(m_requesters[found]);
        return;
    }
    if (!listed) {
        if (wanted != 0 && m_requesterCount < kMaxRequesters) {
            m_requesters[m_requesterCount++] = Requester{binding, key, wanted};
        }
        return;
    }
    if (wanted == 0) {
        for (uint32_t i = found; i + 1 < m_requesterCount; ++i) {
            m_requesters[i] = m_requesters[i + 1];
        }
        --m_requesterCount;
    } else {
        m_requesters[found] = Requester{binding, key, wanted};
    }
    if (wanted == current) {
        return;
    }
    if (m_requesterCount == 0) {
        Apply(Requester{binding, key, wanted});
        return;
    }
    uint32_t highest = 0;
    for (uint32_t i = 1; i < m_requesterCount; ++i) {
        if (m_requesters[i].wanted > m_requesters[highest].wanted) {
            highest = i;
        }
    }
    if (m_requesters[highest].wanted != current && m_active) {
        Apply(m_requesters[highest]);
    }
}

SceneController* CreateSceneController(const SceneControllerRequest& request)
{
    switch (request.kind) {
    case SceneController::kPlacedObjectHold:
    case SceneController::kComponentFlag:
        return new PlacedObjectHoldController(request);
    case SceneController::kFeatureRestriction17:
    case SceneController::kFeatureRestriction18:
        return new FeatureRestrictionController(request);
    case SceneController::kScriptMessage:
        return new ScriptMessageController(request);
    case SceneController::kPartyMarks:
        return new PartyMarkController(request);
    case SceneController::kModelVariant:
        return new ModelVariantController(request);
    case SceneController::kInteractiveGate:
        return new InteractiveGateController(request);
    default:
        return nullptr;
    }
}

SceneControllerBinding::~SceneControllerBinding()
{
    if (m_controller != nullptr) {
        m_controller->Release();
    }
}

void SceneControllerBinding::Bind(SceneController* controller, SceneControllerList* list)
{
    Unbind();
    if (controller == nullptr) {
        return;
    }
    controller->AddRef();
    m_controller = controller;
    m_list = list;
    HoldController();
}

void SceneControllerBinding::Unbind()
{
    SceneController* controller = m_controller;
    if (controller == nullptr) {
        return;
    }
    if (m_wanted != 0) {
        SetWantedState(0);
    }
    ReleaseController();
    m_controller = nullptr;
    const SceneControllerRequest request = controller->GetRequest();
    controller->Release();
    if (m_list != nullptr) {
        m_list->Unregister(request);
    }
}

void SceneControllerBinding::SetWantedState(int32_t state)
{
    if (state == m_wanted) {
        return;
    }
    m_wanted = state;
    if (m_controller != nullptr) {
        m_controller->MergeRequesterState(this, m_key, state);
    }
    if (m_list != nullptr) {
        m_list->ClearIdleMark();
    }
}

void SceneControllerBinding::HoldController()
{
    if (m_controller != nullptr && m_controller->Hold(true)) {
        m_controller->Start();
    }
}

void SceneControllerBinding::ReleaseController()
{
    if (m_controller != nullptr && m_controller->Hold(false)) {
        m_controller->Stop();
    }
}
