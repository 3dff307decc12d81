#pragma once
// BackgroundRequestList: the mechanics shared by the entity manager's background build lists
// (render models, model sets): requests keyed by (creation serial, sub-index) are built by jobs on
// the game job pool; an open phase lets the jobs run freely and re-submits deferred ones, a close
// phase makes them stop once the frame budget is spent, and a settle phase waits for the running
// jobs and starts a cleanup pass. The cleanup records finished keys (so IsPending turns false)
// and frees taken or cancelled requests from the head of the list only, so a deferred or running
// request at the head holds back everything behind it for that pass.
//
// Threads: Add, Take, CancelSerial and IsPending from the main thread or game jobs; the list, the
// cursor, the index and the completed set are guarded by one reader/writer lock; a request's job
// touches only its own request.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <shared_mutex>

#include "platform/jobs/CallableJobs.h"

struct BackgroundRequestKey {
    uint32_t serial = 0;
    uint32_t index = 0;

    uint64_t Packed() const { return (uint64_t(index) << 32) | serial; }
};

class BackgroundRequestList;

// One request: the list owns it from Add until the cleanup frees it.
class BackgroundRequest {
public:
    enum Flag : uint32_t {
        kDeferred = 1,   // the job found no budget (or none was allowed yet); the open phase resubmits
        kCancelled = 2,
        kTaken = 4,
    };

    BackgroundRequest();
    virtual ~BackgroundRequest() = default;

    BackgroundRequestKey key;
    std::atomic<uint32_t> flags{0};
    // Queued or running.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }

protected:
    // One unit of building; false when the request stopped for the budget and must continue later
    // (the list then marks it deferred). Runs on a game worker.
    virtual bool Build(BackgroundRequestList& list) = 0;

private:
    friend class BackgroundRequestList;

    ScopedJob m_job;
    std::atomic<bool> m_running{false};
    BackgroundRequestList* m_list = nullptr;
};

class BackgroundRequestList {
public:
    // Starts a request's job; false when it could not be queued. Tests install their own.
    using Submitter = bool (*)(BackgroundRequest* request, Job* job, uint32_t workerHint);

    // `keepsCursor`: the finished-key walk goes on from where the last one stopped (otherwise from
    // the head). `deferWhileLimited`: a request added while limited waits for the open phase
    // (otherwise its job starts and defers itself when the budget is spent).
    BackgroundRequestList(uint32_t workerHint, bool keepsCursor, bool deferWhileLimited = true);
    virtual ~BackgroundRequestList();
    BackgroundRequestList(const BackgroundRequestList&) = delete;
    BackgroundRequestList& operator=(const BackgroundRequestList&) = delete;

    void SetSubmitter(Submitter submitter) { m_submitter = submitter; }

    // True while the key has not been entered in the completed set (also for a key never added).
    bool IsPending(BackgroundRequestKey key) const;
    // Every request of the serial is cancelled and leaves the index at once; its storage goes
    // when the cleanup reaches it at the head.
    void CancelSerial(uint32_t serial);

    // Frame phases.
    void Open();
    void Close() { m_budgetLimited.exchange(1); }
    void Settle();
    // Destroys every request (closed: 1 at shutdown, 0 when a stage is left).
    void Clear(bool closed);

    bool IsBudgetLimited() const { return m_budgetLimited.load(std::memory_order_acquire) != 0; }
    bool IsClosed() const { return m_closed; }
    // While limited, whether a job may go on (the frame clock's frame budget).
    bool MayContinue() const;
    uint32_t GetRequestCount() const;
    uint32_t GetIndexedCount() const;

    // The cleanup pass (normally the settle phase's job); public for the frame step and tests.
    void CleanUp();
    // Runs the request's build (the body of its job).
    static void RunRequest(BackgroundRequest* request);

protected:
    // Takes ownership; false (request destroyed) when its job could not be started.
    bool AddRequest(BackgroundRequest* request);
    // The request under the key taken out of the index and marked taken; null for no match and
    // while its job runs (the request then stays unmarked). Exclusive lock held by the caller.
    BackgroundRequest* TakeLocked(BackgroundRequestKey key);
    std::shared_mutex& Lock() { return m_lock; }
    // Frees every taken or cancelled request whose job is not running, wherever it is in the list.
    void FreeTakenRequests();
    // Waits for every running job.
    void WaitForAllJobs();
    // The request of a serial (first match), or null. Lock held by the caller.
    BackgroundRequest* FindSerialLocked(uint32_t serial) const;

private:
    bool Submit(BackgroundRequest* request);
    void WaitForRunningJobs(std::list<BackgroundRequest*>::iterator from);
    void FreeRequest(BackgroundRequest* request);
    std::list<BackgroundRequest*>::iterator CursorBegin();

    mutable std::shared_mutex m_lock;
    std::list<BackgroundRequest*> m_requests;
    std::multimap<uint32_t, BackgroundRequest*> m_index;
    std::set<uint64_t> m_completed;
    // The first request not yet entered in the completed set (lists that keep a cursor).
    std::list<BackgroundRequest*>::iterator m_cursor;
    std::atomic<uint8_t> m_budgetLimited{1};
    bool m_closed = false;
    uint32_t m_workerHint;
    bool m_keepsCursor;
    bool m_deferWhileLimited;
    Submitter m_submitter;
};
