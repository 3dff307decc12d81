#include "entity/scene/ModelVariantController.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityHandle.h"
#include "entity/core/EntityReference.h"

ModelVariantController::ModelVariantController(const SceneControllerRequest& request) : SceneController(request)
{
    m_machine.Start(this, &ModelVariantController::Lookup);
}

ModelVariantController::~ModelVariantController() { StopListening(); }

SimpleStateMachine::Handler ModelVariantController::Lookup(int32_t) { return &ModelVariantController::Handler; }

ModelSetComponent* ModelVariantController::FindModelSet()
{
    if (!m_handle.IsValid()) {
        ResolveLayoutId(&m_handle, m_request.key.LayoutId());
    }
    return m_handle.IsValid() ? m_handle->GetEntity()->Get<ModelSetComponent>() : nullptr;
}

void ModelVariantController::RefreshModelMode()
{
    const ModelSetComponent* modelSet = FindModelSet();
    if (modelSet == nullptr) {
        m_mode = kMissing;
    } else if (modelSet->kind == ModelSetComponent::kSpecialKind) {
        m_mode = kSpecial;
        m_a = 1;
        m_b = 2;
    } else {
        m_mode = kNormal;
    }
}

void ModelVariantController::Configure(const SceneControllerRequest& request)
{
    const uint32_t mode = request.key.words[1];
    switch (mode) {
    case 0:
    case 4:
        m_a = 2;
        m_b = 1;
        break;
    case 2:
        m_a = int32_t(request.key.words[2]);
        m_b = int32_t(request.key.words[3]);
        break;
    case 3:
        m_a = 1;
        m_b = 2;
        break;
    default:
        m_a = 0;
        m_b = 0;
        break;
    }
    RefreshModelMode();
}

void ModelVariantController::SetState(int32_t state)
{
    m_state = state;
    const bool selective = m_mode == kSpecial || m_mode == kMissing;
    int32_t mapped = 0;
    switch (state) {
    case 1: mapped = selective ? 2 : 4; break;
    case 2: mapped = selective ? 3 : 4; break;
    case 3: mapped = 4; break;
    case 5: mapped = 6; break;
    case 6: mapped = 5; break;
    default: break;
    }
    if (mapped == 0 && m_machine.GetState() == 1) {
        return;
    }
    m_machine.ChangeStateIfDifferent(mapped);
}

bool ModelVariantController::Evaluate() { return m_mode == kSpecial ? true : SceneController::Evaluate(); }

void ModelVariantController::Update(DeltaTimer& timer) { m_machine.Send(StateMachine::kEventUpdate, &timer); }

void ModelVariantController::AllowComplete()
{
    if (m_completeAllowed) {
        m_done = true;
    }
}

void ModelVariantController::SetOption(bool flag)
{
    m_option = !flag;
    if (m_mode == kSpecial && m_handle.IsValid()) {
        // State bit 0 takes the stored value (SetStateFlag sets a bit when not enabling).
        m_handle->GetEntity()->SetStateFlag(0, !m_option);
    }
}

void ModelVariantController::Finish()
{
    ModelSetComponent* modelSet = FindModelSet();
    if (modelSet == nullptr || modelSet->pendingChanges != 0) {
        return;
    }
    const int32_t index = modelSet->FindVariantIndex(m_wanted);
    if (index >= 0) {
        modelSet->ApplyVariant(index);
    }
}

void ModelVariantController::StopListening()
{
    if (m_listeningTo != nullptr) {
        // The model set may be gone with its entity; only a live one is told.
        if (FindModelSet() == m_listeningTo) {
            m_listeningTo->RemoveListener(this);
        }
        m_listeningTo = nullptr;
    }
}

void ModelVariantController::Select(int32_t value)
{
    m_wanted = value;
    ModelSetComponent* modelSet = FindModelSet();
    const int32_t index = modelSet != nullptr ? modelSet->FindVariantIndex(value) : -1;
    if (index < 0 || modelSet->GetCurrentValue() == value) {
        m_done = true;
        return;
    }
    m_done = false;
    if (m_listeningTo != modelSet) {
        StopListening();
        if (modelSet->AddListener(this)) {
            m_listeningTo = modelSet;
        }
    }
    modelSet->StartVariantChange(index, 1.0f);
}

void ModelVariantController::OnVariantChanged(int32_t, int32_t value)
{
    if (value == m_wanted) {
        m_done = true;
    }
}

void ModelVariantController::Handler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<ModelVariantController*>(owner);
    const int32_t state = self->m_machine.GetState();
    if (event == StateMachine::kEventLeave) {
        self->m_done = true;
        self->StopListening();
        return;
    }
    if (event == StateMachine::kEventEnter) {
        switch (state) {
        case 0:
            if (self->m_mode == kSpecial) {
                self->m_mode = kMissing;
                self->m_machine.ChangeState(1);
            }
            break;
        case 1: self->Select(self->m_a); break;
        case 2:
            self->m_completeAllowed = false;
            self->Select(3);
            break;
        case 3:
            self->m_completeAllowed = false;
            self->Select(self->m_a);
            break;
        case 4:
            self->m_completeAllowed = true;
            self->Select(self->m_b);
            break;
        case 5: self->Select(self->m_a); break;
        case 6: self->Select(self->m_b); break;
        default: break;
        }
        return;
    }
    if (event != StateMachine::kEventUpdate) {
        return;
    }
    if (state == 1 && self->m_done) {
        self->m_machine.ChangeState(0);
    } else if (state >= 2 && state <= 5 && self->m_mode == kMissing) {
        self->RefreshModelMode();
        if (self->m_mode != kSpecial) {
            self->m_machine.ChangeStateIfDifferent(4);
        } else {
            self->m_machine.ChangeState(state);
        }
    }
}
