#include "entity/core/EntityManager.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityPreparationStep.h"
#include "game/loop/GameFrameClock.h"
#include "platform/scene/SceneNode.h"

namespace {

// The frame clock's hold flags that keep queued activations waiting.
constexpr int kActivationHoldFlags[] = {0, 1, 2, 3, 6, 7};

bool StepStarted(const EntityPreparationStep* step)
{
    return step != nullptr && step->started != 0 && step->failed == 0;
}

bool StepToStart(const EntityPreparationStep* step)
{
    return step != nullptr && step->started == 0 && step->failed == 0;
}

}  // namespace

void EntityManager::Update(DeltaTimer&)
{
    const FrameBudget budget = FrameBudget::Begin(1000, 1000000, 1000);
    m_currentBudget = &budget;

    m_activationsHeld = false;
    if (g_gameFrameClock != nullptr) {
        for (int flag : kActivationHoldFlags) {
            if (g_gameFrameClock->IsHeld(flag)) {
                m_activationsHeld = true;
                break;
            }
        }
    }
    if (!m_activationsHeld) {
        std::deque<EntityId> activations;
        {
            host::CriticalSectionScope scope(m_activationLock);
            activations.swap(m_activations);
        }
        for (EntityId id : activations) {
            if (Entity* entity = m_map.Find(id)) {
                entity->Activate();
            }
        }
    }

    if (RunDestructions(budget)) {
        RunCreationWalk(budget);
    }
    m_preparations.FreeTakenOver();
    m_currentBudget = nullptr;
}

bool EntityManager::RunDestructions(const FrameBudget& budget)
{
    bool destroyedOne = false;
    for (;;) {
        EntityId id;
        {
            host::CriticalSectionScope scope(m_destructionLock);
            if (m_destructions.empty()) {
                return true;
            }
            if (destroyedOne && budget.IsExceeded()) {
                return false;
            }
            id = m_destructions.front();
            m_destructions.pop_front();
        }
        Entity* entity = m_map.Find(id);
        if (entity == nullptr) {
            continue;  // destroyed already or never known: no work
        }
        DestroyEntityNow(entity);
        m_recycledIds.push_back(id);
        destroyedOne = true;
    }
}

void EntityManager::RunCreationWalk(const FrameBudget& budget)
{
    {
        host::CriticalSectionScope scope(m_creationLock);
        m_creating = true;
        m_walkCursor = m_creationA.begin();
    }
    bool workDone = false;
    bool earlierWaitsForFirst = false;
    bool earlierWaitsForSecond = false;
    for (;;) {
        EntityCreateInfo* request;
        {
            host::CriticalSectionScope scope(m_creationLock);
            if (m_walkCursor == m_creationA.end()) {
                break;
            }
            request = *m_walkCursor;
        }
        // Moves past the request unless something (a cancellation run by a step) already did.
        auto passOver = [&] {
            host::CriticalSectionScope scope(m_creationLock);
            if (m_walkCursor != m_creationA.end() && *m_walkCursor == request) {
                ++m_walkCursor;
            }
        };
        auto stillCurrent = [&] {
            host::CriticalSectionScope scope(m_creationLock);
            return m_walkCursor != m_creationA.end() && *m_walkCursor == request;
        };

        if (request->HasFlag(kCreatePrepareOnly) && request->HasFlag(kCreatePreparedOnly)) {
            passOver();
            continue;
        }
        if (workDone && budget.IsExceeded()) {
            break;
        }
        if (request->GetKind() != 0 && !PassesReadiness(*request)) {
            passOver();
            continue;
        }
        if (UsesPreparationRequest(*request) && !request->HasFlag(kCreatePreparationRequestMade)) {
            const CharacterResourceKey key{request->originId, request->resourceVariant,
                                           static_cast<uint8_t>(request->HasFlag(kCreateUseOptionVariant) ? 1 : 0)};
            StartCharacterPreparation(request->creationRequestId, key, *request);
            request->creationFlags |= kCreatePreparationRequestMade;
            workDone = true;
        }
        if (StepToStart(request->firstStep)) {
            const int32_t answer = request->firstStep->Start(&m_renderModels, *request);
            workDone = true;
            if (!stillCurrent()) {
                continue;
            }
            if (answer == EntityPreparationStep::kTryAgain) {
                continue;  // the same request again, until it answers otherwise or time runs out
            }
            if (answer == EntityPreparationStep::kStarted) {
                request->firstStep->started = 1;
            } else {
                request->firstStep->failed = 1;
            }
        }
        if (StepToStart(request->secondStep)) {
            workDone = true;
            if (StepStarted(request->firstStep) && request->firstStep->IsPending(&m_renderModels, *request)) {
                passOver();
                continue;
            }
            const int32_t answer = request->secondStep->Start(&m_modelSets, *request);
            if (!stillCurrent()) {
                continue;
            }
            if (answer != EntityPreparationStep::kFailed) {
                request->secondStep->started = 1;
            } else {
                request->secondStep->failed = 1;
            }
        }
        if (request->HasFlag(kCreatePrepareOnly)) {
            request->creationFlags |= kCreatePreparedOnly;
            passOver();
            continue;
        }
        bool waits = PreparationHoldsCreation(*request);
        if (request->firstStep != nullptr) {
            if (earlierWaitsForFirst) {
                waits = true;
            } else if (StepStarted(request->firstStep) && request->firstStep->IsPending(&m_renderModels, *request)) {
                earlierWaitsForFirst = true;
                waits = true;
            }
        }
        if (request->secondStep != nullptr) {
            if (earlierWaitsForSecond) {
                waits = true;
            } else if (StepStarted(request->secondStep) && request->secondStep->IsPending(&m_modelSets, *request)) {
                earlierWaitsForSecond = true;
                waits = true;
            }
        }
        if (!stillCurrent()) {
            continue;
        }
        if (waits) {
            passOver();
            continue;
        }
        EntityBuilder builder;
        builder.manager = this;
        {
            host::CriticalSectionScope scope(m_creationLock);
            builder.request = *request;
            delete request;
            m_walkCursor = m_creationA.erase(m_walkCursor);
        }
        ConstructEntity(builder);
        // The character's components take the prepared results over once they have payloads;
        // until then the request is let go as soon as its creation is built.
        if (UsesPreparationRequest(builder.request)) {
            m_preparations.TakeOver(builder.request.creationRequestId);
        }
        workDone = true;
    }
    host::CriticalSectionScope scope(m_creationLock);
    m_creating = false;
    m_creationA.splice(m_creationA.end(), m_creationB);
    m_walkCursor = m_creationA.end();
}

void EntityManager::ApplyDeferredTransforms(DeltaTimer&)
{
    for (Entity* entity : m_deferredTransforms) {
        if (entity->HasFlag(kEntityTransformPending)) {
            // Characters are moved through their body components once those have payloads;
            // until then the pending transform goes to the scene node.
            entity->SetWorldPosition(entity->pendingPosition);
            if (SceneNode* node = entity->GetSceneNode()) {
                node->SetRotation(entity->pendingRotation);
            }
            entity->ClearFlags(kEntityTransformPending);
        }
    }
}

void EntityManager::UpdateEntitySectors(DeltaTimer&)
{
    // Re-sectoring asks the sector grid for the sector that now holds each entity; the grid's
    // lookup joins here once the grid keeps its sectors.
}
