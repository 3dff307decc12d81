#include "entity/requests/CharacterPreparationList.h"

#include <mutex>

#include "game/jobs/GameJobSystem.h"

CharacterPreparationList* g_characterPreparationList = nullptr;

namespace {

bool QueueOnCharacterLane(BackgroundRequest* request, Job* job, uint32_t)
{
    if (g_gameJobSystem == nullptr) {
        // No background pool (tools, start-up): prepare at once on this thread.
        BackgroundRequestList::RunRequest(request);
        return true;
    }
    return g_gameJobSystem->QueueBackground(GameJobSystem::kLane2, job);
}

} // namespace

CharacterPreparationList::CharacterPreparationList()
    : BackgroundRequestList(kBackgroundLane, false, false)
{
    SetSubmitter(&QueueOnCharacterLane);
}

CharacterPreparationRequest* CharacterPreparationList::Find(uint32_t creationSerial)
{
    std::shared_lock lock(Lock());
    return static_cast<CharacterPreparationRequest*>(FindSerialLocked(creationSerial));
}

bool CharacterPreparationList::TakeOver(uint32_t creationSerial)
{
    std::unique_lock lock(Lock());
    BackgroundRequest* request = FindSerialLocked(creationSerial);
    if (request == nullptr || request->IsRunning()) {
        return false;
    }
    request->flags.fetch_or(BackgroundRequest::kTaken);
    return true;
}

void CharacterPreparationList::CloseAndWait()
{
    Close();
    WaitForAllJobs();
}
