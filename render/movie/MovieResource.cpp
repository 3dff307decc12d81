#include "render/movie/MovieResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(MovieResource, Resource);

namespace {

// The opening turn: taken by one movie from its first step until its player is ready or has
// failed. A flag rather than a lock, since the steps of one load may run on different threads.
std::atomic<bool> g_movieOpening{false};

bool TakeOpeningTurn()
{
    bool expected = false;
    return g_movieOpening.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
}

}  // namespace

bool MovieResource::IsAMovieOpening()
{
    return g_movieOpening.load(std::memory_order_acquire);
}

Resource* MovieResource::Create(void*, void* userData)
{
    auto* resource = new (std::nothrow) MovieResource();
    const char* audioPath = static_cast<const char*>(userData);
    if (resource != nullptr && audioPath != nullptr)
        resource->m_audioPath = audioPath;
    return resource;
}

MovieResource::~MovieResource()
{
    delete m_player;
    if (m_openState.load(std::memory_order_acquire) == kOpening) {
        g_movieOpening.store(false, std::memory_order_release);
    }
}

int32_t MovieResource::Update()
{
    switch (m_openState.load(std::memory_order_acquire)) {
    case kNotStarted:
        if (!TakeOpeningTurn()) {
            return kStepRetry;  // another movie is opening: again later
        }
        if (m_player == nullptr) {
            m_player = new (std::nothrow) MoviePlayer();
            if (m_player != nullptr && m_player->Create(true)) {
                m_player->Open(GetPath(), m_audioPath.empty() ? nullptr : m_audioPath.c_str());
            }
        }
        m_openState.store(kOpening, std::memory_order_release);
        return kStepRetry;
    case kOpening:
        if (m_player != nullptr) {
            m_player->Update();
            const int32_t state = m_player->GetState();
            if (state != MoviePlayer::kStateReady && state != MoviePlayer::kStateFailed) {
                return kStepRetry;
            }
        }
        SetLoadState(kLoadDataReady);
        m_openState.store(kDone, std::memory_order_release);
        g_movieOpening.store(false, std::memory_order_release);
        return kStepNext;
    default: return kStepIdle;
    }
}
