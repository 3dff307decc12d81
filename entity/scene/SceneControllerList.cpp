#include "entity/scene/SceneControllerList.h"

#include <new>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "gameplay/PlayerController.h"

SceneControllerList* SceneControllerList::Get()
{
    if (g_scriptSystem == nullptr) {
        return nullptr;
    }
    return dynamic_cast<SceneControllerList*>(g_scriptSystem->GetSceneControllerList());
}

SceneControllerList::~SceneControllerList()
{
    DropBinding(m_busy);
    DropBinding(m_counted);
    for (SceneController* controller : m_controllers) {
        controller->SetList(nullptr);
        controller->Release();
    }
}

SceneController* SceneControllerList::Find(const SceneControllerRequest& request) const
{
    for (SceneController* controller : m_controllers) {
        if (controller->GetRequest().SameAs(request)) {
            return controller;
        }
    }
    return nullptr;
}

bool SceneControllerList::Register(SceneControllerBinding* binding, const SceneControllerRequest& request)
{
    if ((m_flags & kRegistrationAllowed) == 0 || binding == nullptr) {
        return false;
    }
    if (SceneController* listed = Find(request)) {
        binding->Bind(listed, this);
        return true;
    }
    SceneController* controller = CreateSceneController(request);
    if (controller == nullptr) {
        return false;
    }
    controller->SetList(this);
    controller->SetActiveMark((m_flags & kControllersActive) != 0);
    m_controllers.push_back(controller);  // the list keeps the creation reference
    m_flags &= ~kAllIdle;
    binding->Bind(controller, this);
    if ((m_flags & kSetOption) != 0) {
        controller->SetOption(true);
    }
    return true;
}

void SceneControllerList::Unregister(const SceneControllerRequest& request)
{
    for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
        SceneController* controller = *it;
        if (!controller->GetRequest().SameAs(request)) {
            continue;
        }
        m_flags &= ~kAllIdle;
        if (controller->ReferenceCount() == 1) {
            m_controllers.erase(it);
            controller->SetList(nullptr);
            controller->Release();
            RefreshBusyMark();
        }
        return;
    }
}

void SceneControllerList::DropBinding(SceneControllerBinding*& binding)
{
    if (binding == nullptr) {
        return;
    }
    SceneControllerBinding* dropped = binding;
    binding = nullptr;
    dropped->Unbind();
    dropped->Release();
}

bool SceneControllerList::MakeBinding(SceneControllerBinding*& binding, int32_t kind)
{
    auto* made = new (std::nothrow) SceneControllerBinding();
    if (made == nullptr) {
        return false;
    }
    SceneControllerRequest request;
    request.kind = kind;
    if (!Register(made, request)) {
        made->Release();
        return false;
    }
    binding = made;
    made->SetWantedState(3);
    return true;
}

void SceneControllerList::AddHoldRequest(bool on)
{
    m_holdRequests += on ? 1 : -1;
    if (m_holdRequests <= 0) {
        DropBinding(m_counted);
        return;
    }
    if (m_counted == nullptr) {
        MakeBinding(m_counted, SceneController::kFeatureRestriction18);
    }
}

void SceneControllerList::SetBusyHold(bool on)
{
    if (on == (m_busy != nullptr)) {
        return;
    }
    if (!on) {
        DropBinding(m_busy);
        return;
    }
    if (PlayerHasHoldModule()) {
        MakeBinding(m_busy, SceneController::kFeatureRestriction17);
    }
}

bool SceneControllerList::PlayerHasHoldModule()
{
    if (g_playerController == nullptr || g_entityManager == nullptr) {
        return false;
    }
    Entity* player = g_entityManager->FindEntity(g_playerController->controlledEntityId);
    const auto* modules = player != nullptr ? player->Get<BehaviourModuleComponent>() : nullptr;
    if (modules == nullptr) {
        return false;
    }
    const uint32_t top = modules->GetTopModuleId();
    return top == 45 || top == 46 || top == 47 || top == 56;
}

void SceneControllerList::RefreshActiveMarks()
{
    const bool active = (m_flags & kControllersActive) != 0;
    for (SceneController* controller : m_controllers) {
        controller->SetActiveMark(active);
    }
}

void SceneControllerList::RefreshBusyMark()
{
    bool busy = false;
    for (SceneController* controller : m_controllers) {
        busy = busy || controller->IsBusy();
    }
    m_flags = busy ? (m_flags | kBusyMark) : (m_flags & ~kBusyMark);
}

void SceneControllerList::FrameUpdate(DeltaTimer& timer)
{
    const bool runner = (m_flags & kRegistrationAllowed) != 0 && g_playerController != nullptr &&
                        g_playerController->eventRunnerHoldCount.load() > 0;
    if (runner && (m_flags & kRunnerSeen) == 0) {
        m_flags |= kBusyHoldPending;
    }
    m_flags = runner ? (m_flags | kRunnerSeen) : (m_flags & ~kRunnerSeen);
    bool foundBusy = false;
    if ((m_flags & kAllIdle) == 0) {
        bool anyState = false;
        for (SceneController* controller : m_controllers) {
            if (!controller->HasState()) {
                continue;
            }
            anyState = true;
            controller->Update(timer);
            const int32_t state = controller->GetState();
            if (state >= 1 && state <= 3 && !controller->Evaluate()) {
                SetBusyHold(true);
                m_flags |= kBusyHoldPending;
                foundBusy = true;
                break;
            }
        }
        if (!foundBusy) {
            m_flags = anyState ? (m_flags & ~kAllIdle) : (m_flags | kAllIdle);
        }
    }
    if ((m_flags & kBusyHoldPending) != 0 && !foundBusy) {
        if (!(m_busy != nullptr && PlayerHasHoldModule())) {
            SetBusyHold(false);
            m_flags &= ~kBusyHoldPending;
        }
    }
}

void SceneControllerList::Shutdown()
{
    m_flags &= ~(kRegistrationAllowed | kReactToEvent2016 | kSetOption);
    SetBusyHold(false);
}

void SceneControllerList::OnMapPrepared()
{
    m_flags |= kRegistrationAllowed | kReactToEvent2016;
    m_flags &= ~(kBusyHoldPending | kRunnerSeen);
}

void SceneControllerList::OnStageReady() { m_flags |= kRegistrationAllowed | kReactToEvent2016; }

void SceneControllerList::OnStageStart()
{
    m_flags |= kRegistrationAllowed | kReactToEvent2016 | kControllersActive;
    RefreshActiveMarks();
}

void SceneControllerList::OnStageStop()
{
    m_flags &= ~(kRegistrationAllowed | kReactToEvent2016 | kControllersActive | kBusyHoldPending | kRunnerSeen);
    RefreshActiveMarks();
}

void SceneControllerList::OnStageLeft()
{
    m_flags &= ~(kRegistrationAllowed | kReactToEvent2016 | kBusyHoldPending | kRunnerSeen);
    SetBusyHold(false);
}

void SceneControllerList::OnGameEvent2016()
{
    if ((m_flags & kReactToEvent2016) != 0 && m_busy != nullptr) {
        m_busy->SetWantedState(3);
    }
}

void SceneControllerList::ForwardRequest(uint32_t layoutId, uint32_t event, uint32_t entityId)
{
    if ((m_flags & kBusyMark) == 0) {
        return;
    }
    SceneControllerRequest request;
    request.key = SceneControllerKey::FromLayoutId(layoutId);
    request.kind = SceneController::kPlacedObjectHold;
    if (SceneController* controller = Find(request)) {
        controller->Deliver(event, entityId);
    }
}
