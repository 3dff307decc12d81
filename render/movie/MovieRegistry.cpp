#include "render/movie/MovieRegistry.h"

#include <algorithm>

#include "render/Renderer.h"

MovieRegistry* g_movieRegistry = nullptr;

MovieRegistry::~MovieRegistry()
{
    // A hook left behind would call into a registry that is gone.
    if (Renderer* renderer = Renderer::Get()) {
        renderer->RemoveFrameHook({&MovieRegistry::RenderHook, this});
    }
    host::CriticalSectionScope scope(m_lock);
    m_players.clear();
    g_movieRegistry = nullptr;
}

bool MovieRegistry::Add(MoviePlayer* player)
{
    host::CriticalSectionScope scope(m_lock);
    if (player == nullptr || std::find(m_players.begin(), m_players.end(), player) != m_players.end()) {
        return false;
    }
    m_players.push_back(player);
    return true;
}

bool MovieRegistry::Remove(MoviePlayer* player)
{
    host::CriticalSectionScope scope(m_lock);
    auto it = std::find(m_players.begin(), m_players.end(), player);
    if (it == m_players.end()) {
        return false;
    }
    m_players.erase(it);
    return true;
}

void MovieRegistry::PauseAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        if (player->GetState() == MoviePlayer::kStatePlaying) {
            player->Pause();
        }
    }
}

void MovieRegistry::ResumeAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        player->Resume();
    }
}

void MovieRegistry::AdvanceAll()
{
    host::CriticalSectionScope scope(m_lock);
    for (MoviePlayer* player : m_players) {
        player->Update();
    }
}

uint32_t MovieRegistry::Count()
{
    host::CriticalSectionScope scope(m_lock);
    return static_cast<uint32_t>(m_players.size());
}

bool MovieRegistry::RegisterRenderHook()
{
    Renderer* renderer = Renderer::Get();
    if (renderer == nullptr) {
        return false;
    }
    renderer->PushFrontFrameHook({&MovieRegistry::RenderHook, this});
    return true;
}

void MovieRegistry::RenderHook(void* registry)
{
    static_cast<MovieRegistry*>(registry)->RenderPlayers();
}

void MovieRegistry::RenderPlayers()
{
    Renderer* renderer = Renderer::Get();
    if (renderer == nullptr) {
        return;
    }
    for (MoviePlayer* player : m_players) {
        MovieVideoInfo info;
        if (player->GetState() < MoviePlayer::kStateReady || Failed(player->GetVideoInfo(&info))) {
            continue;
        }
        const RenderView* view = renderer->GetCurrentView();
        if (view == nullptr) {
            continue;
        }
        // A player that draws but has no output views renders nothing.
        if (player->DrawsOverTheView() &&
            (player->GetShaderResourceView() == nullptr || player->GetUnorderedAccessView() == nullptr)) {
            continue;
        }
        const bool converted = renderer->RunVideoPass(view->GetNumber(), player->GetFrameSet(), info, 0,
                                                      player->GetUnorderedAccessView());
        if (converted && player->DrawsOverTheView()) {
            uint32_t width = 0;
            uint32_t height = 0;
            view->GetSize(&width, &height);
            RendererTextureDraw draw;
            draw.right = static_cast<float>(width);
            draw.bottom = static_cast<float>(height);
            draw.shaderResourceView = player->GetShaderResourceView();
            draw.view = view->GetNumber();
            draw.opacity = 1.0f;
            renderer->QueueTextureDraw(draw);
        }
    }
}
