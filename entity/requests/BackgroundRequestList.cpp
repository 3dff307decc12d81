#include "entity/requests/BackgroundRequestList.h"

#include <mutex>
#include <thread>

#include "game/jobs/GameJobSystem.h"
#include "game/loop/GameFrameClock.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

bool SubmitToGamePool(BackgroundRequest* request, Job* job, uint32_t workerHint)
{
    JobWorkerPool* pool = g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr;
    if (pool == nullptr || pool->GetWorkerCount() == 0) {
        // No game pool (tools, start-up): build at once on this thread.
        BackgroundRequestList::RunRequest(request);
        return true;
    }
    return pool->PushToWorker(workerHint % pool->GetWorkerCount(), job);
}

} // namespace

BackgroundRequest::BackgroundRequest()
{
    m_job.SetFunction(Callable<void()>::FromFunctor([this] { BackgroundRequestList::RunRequest(this); }));
}

BackgroundRequestList::BackgroundRequestList(uint32_t workerHint, bool keepsCursor, bool deferWhileLimited)
    : m_cursor(m_requests.end()),
      m_workerHint(workerHint),
      m_keepsCursor(keepsCursor),
      m_deferWhileLimited(deferWhileLimited),
      m_submitter(&SubmitToGamePool)
{
}

BackgroundRequestList::~BackgroundRequestList()
{
    Clear(true);
}

void BackgroundRequestList::RunRequest(BackgroundRequest* request)
{
    BackgroundRequestList& list = *request->m_list;
    const uint32_t flags = request->flags.load(std::memory_order_acquire);
    if ((flags & BackgroundRequest::kCancelled) == 0) {
        if (list.IsBudgetLimited() && !list.MayContinue()) {
            request->flags.fetch_or(BackgroundRequest::kDeferred);
        } else {
            request->flags.fetch_and(~uint32_t(BackgroundRequest::kDeferred));
            if (!request->Build(list)) {
                request->flags.fetch_or(BackgroundRequest::kDeferred);
            }
        }
    }
    request->m_running.store(false, std::memory_order_release);
}

bool BackgroundRequestList::MayContinue() const
{
    return g_gameFrameClock == nullptr || g_gameFrameClock->HasFrameBudget();
}

bool BackgroundRequestList::Submit(BackgroundRequest* request)
{
    if (request->m_job.GetState() == kJobDone) {
        request->m_job.Rearm();
    }
    request->m_running.store(true, std::memory_order_release);
    if (!m_submitter(request, &request->m_job, m_workerHint)) {
        request->m_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool BackgroundRequestList::AddRequest(BackgroundRequest* request)
{
    request->m_list = this;
    if (IsBudgetLimited() && m_deferWhileLimited) {
        request->flags.fetch_or(BackgroundRequest::kDeferred);
    } else if (!Submit(request)) {
        delete request;
        return false;
    }
    std::unique_lock lock(m_lock);
    m_index.emplace(request->key.serial, request);
    m_requests.push_back(request);
    if (m_cursor == m_requests.end()) {
        m_cursor = std::prev(m_requests.end());
    }
    return true;
}

bool BackgroundRequestList::IsPending(BackgroundRequestKey key) const
{
    std::shared_lock lock(m_lock);
    return m_completed.count(key.Packed()) == 0;
}

BackgroundRequest* BackgroundRequestList::TakeLocked(BackgroundRequestKey key)
{
    auto [first, last] = m_index.equal_range(key.serial);
    for (auto it = first; it != last; ++it) {
        BackgroundRequest* request = it->second;
        if (request->key.index != key.index) {
            continue;
        }
        m_index.erase(it);
        if (request->IsRunning()) {
            return nullptr;
        }
        request->flags.fetch_or(BackgroundRequest::kTaken);
        return request;
    }
    return nullptr;
}

void BackgroundRequestList::CancelSerial(uint32_t serial)
{
    std::unique_lock lock(m_lock);
    auto [first, last] = m_index.equal_range(serial);
    for (auto it = first; it != last; ++it) {
        it->second->flags.fetch_or(BackgroundRequest::kCancelled);
        it->second->flags.fetch_and(~uint32_t(BackgroundRequest::kDeferred));
    }
    m_index.erase(first, last);
}

std::list<BackgroundRequest*>::iterator BackgroundRequestList::CursorBegin()
{
    return m_keepsCursor ? m_cursor : m_requests.begin();
}

void BackgroundRequestList::Open()
{
    m_budgetLimited.exchange(0);
    std::shared_lock lock(m_lock);
    for (auto it = CursorBegin(); it != m_requests.end(); ++it) {
        BackgroundRequest* request = *it;
        const uint32_t flags = request->flags.load(std::memory_order_acquire);
        if ((flags & BackgroundRequest::kDeferred) != 0 &&
            (flags & (BackgroundRequest::kCancelled | BackgroundRequest::kTaken)) == 0 && !request->IsRunning()) {
            Submit(request);
        }
    }
}

void BackgroundRequestList::WaitForRunningJobs(std::list<BackgroundRequest*>::iterator from)
{
    for (auto it = from; it != m_requests.end(); ++it) {
        while ((*it)->IsRunning()) {
            std::this_thread::yield();
        }
    }
}

void BackgroundRequestList::Settle()
{
    {
        std::shared_lock lock(m_lock);
        WaitForRunningJobs(CursorBegin());
    }
    CleanUp();
}

void BackgroundRequestList::FreeRequest(BackgroundRequest* request)
{
    m_completed.erase(request->key.Packed());
    delete request; // the job's own destructor waits for it to finish
}

void BackgroundRequestList::CleanUp()
{
    for (;;) {
        if (IsBudgetLimited() && g_gameFrameClock != nullptr && !g_gameFrameClock->HasStepBudget()) {
            return;
        }
        std::unique_lock lock(m_lock);
        if (m_requests.empty()) {
            return;
        }
        BackgroundRequest* head = m_requests.front();
        const uint32_t flags = head->flags.load(std::memory_order_acquire);
        if ((flags & BackgroundRequest::kDeferred) != 0 || head->IsRunning()) {
            return;
        }
        if ((flags & (BackgroundRequest::kCancelled | BackgroundRequest::kTaken)) != 0) {
            if (m_cursor == m_requests.begin()) {
                ++m_cursor;
            }
            m_requests.pop_front();
            FreeRequest(head);
            continue;
        }
        // Enter the finished keys from the cursor on, up to the first request still at work.
        auto it = CursorBegin();
        for (; it != m_requests.end(); ++it) {
            if (((*it)->flags.load(std::memory_order_acquire) & BackgroundRequest::kDeferred) != 0 ||
                (*it)->IsRunning()) {
                break;
            }
            m_completed.insert((*it)->key.Packed());
        }
        if (m_keepsCursor) {
            m_cursor = it;
        }
        return;
    }
}

void BackgroundRequestList::Clear(bool closed)
{
    m_closed = closed;
    m_budgetLimited.exchange(1);
    std::unique_lock lock(m_lock);
    WaitForRunningJobs(m_requests.begin());
    for (BackgroundRequest* request : m_requests) {
        delete request;
    }
    m_requests.clear();
    m_index.clear();
    m_completed.clear();
    m_cursor = m_requests.end();
}

uint32_t BackgroundRequestList::GetRequestCount() const
{
    std::shared_lock lock(m_lock);
    return static_cast<uint32_t>(m_requests.size());
}

uint32_t BackgroundRequestList::GetIndexedCount() const
{
    std::shared_lock lock(m_lock);
    return static_cast<uint32_t>(m_index.size());
}

void BackgroundRequestList::FreeTakenRequests()
{
    std::unique_lock lock(m_lock);
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        BackgroundRequest* request = *it;
        const uint32_t flags = request->flags.load(std::memory_order_acquire);
        if ((flags & (BackgroundRequest::kTaken | BackgroundRequest::kCancelled)) == 0 || request->IsRunning()) {
            ++it;
            continue;
        }
        if (m_cursor == it) {
            ++m_cursor;
        }
        for (auto [first, last] = m_index.equal_range(request->key.serial); first != last; ++first) {
            if (first->second == request) {
                m_index.erase(first);
                break;
            }
        }
        it = m_requests.erase(it);
        FreeRequest(request);
    }
}

void BackgroundRequestList::WaitForAllJobs()
{
    std::shared_lock lock(m_lock);
    WaitForRunningJobs(m_requests.begin());
}

BackgroundRequest* BackgroundRequestList::FindSerialLocked(uint32_t serial) const
{
    auto it = m_index.find(serial);
    return it != m_index.end() ? it->second : nullptr;
}
