#pragma once
// CharacterPreparationList: the character preparation requests of the entity manager. Before a
// queued creation of a character (origin kind 1 or 2) is built, a background job on lane 2 looks
// up the character's file plan and requests its files, so the main thread does not stall; the
// creation waits while its request runs or is deferred. The game loop opens the list (phase 108:
// jobs run freely, deferred ones are re-submitted) and closes it (phase 215: running jobs are
// waited for), so a job that starts outside that window and finds the 6000-microsecond frame
// budget spent only marks itself deferred. A member of the EntityManager, reached through
// g_characterPreparationList while the manager lives.
//
// Threads: requests are started, found and freed on the main thread; a job touches only its own
// request.
#include <cstdint>

#include "data/resource/CharacterResourceKey.h"
#include "entity/requests/BackgroundRequestList.h"

// One request; the entity manager derives its own, which carries the creation's copy and its
// resources and whose Build requests the character's files.
class CharacterPreparationRequest : public BackgroundRequest {
public:
    CharacterResourceKey resourceKey;
    bool TakenOver() const { return (flags.load() & kTaken) != 0; }
    bool IsDeferred() const { return (flags.load() & kDeferred) != 0; }
};

class CharacterPreparationList : public BackgroundRequestList {
public:
    static constexpr uint32_t kBackgroundLane = 2;

    CharacterPreparationList();

    // Takes ownership and starts the request's job; false (request destroyed) on failure.
    bool Start(CharacterPreparationRequest* request) { return AddRequest(request); }
    // The request of a queued creation, or null.
    CharacterPreparationRequest* Find(uint32_t creationSerial);
    // Marks the request of the serial taken (its results were taken over) unless its job runs.
    bool TakeOver(uint32_t creationSerial);
    // Phase 215: limited again, and every running job waited for.
    void CloseAndWait();
    // End of the creation step: taken or cancelled requests whose jobs are done are freed.
    void FreeTakenOver() { FreeTakenRequests(); }
};

extern CharacterPreparationList* g_characterPreparationList;
