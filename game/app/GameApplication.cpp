#include "game/app/GameApplication.h"

#include <new>

#include "game/app/GameLoop.h"
#include "game/app/GameLoopHooks.h"
#include "game/app/WorldSystemBuilder.h"
#include "gpu/WindowDescription.h"
#include "platform/app/PlatformApplication.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/StartupOptions.h"
#include "platform/scene/SceneNodePool.h"
#include "render/GraphicsModule.h"

namespace {
constexpr uint32_t kTopmostExtendedStyle = 0x00000008;
constexpr uint32_t kFixedCaptionedStyle = 0x10CA0000;  // visible, captioned, system menu, minimise box
constexpr int32_t kMinimisedPositionBelow = -31999;
}  // namespace

Result GameApplication::Initialize()
{
    // The graphics module's start-up creates the data-table manager before any world system.
    const Result graphics = GraphicsModule::Initialize();
    if (graphics < 0)
        return graphics;
    m_loop = new (std::nothrow) GameLoop();
    m_hooks = new (std::nothrow) GameLoopHooks();
    m_worldBuilder = new (std::nothrow) WorldSystemBuilder();
    if (m_loop != nullptr && m_worldBuilder != nullptr) {
        if (PlatformApplication* platform = GetPlatformApplication()) {
            AddOnPlatformState state;
            state.demoMode = platform->demoBuild;
            state.steamActive = platform->steamInUse;
            m_worldBuilder->SetAddOnPlatformState(state);
        }
        m_loop->SetWorldObjectBuilder(m_worldBuilder);
    }
    if (m_loop == nullptr || m_hooks == nullptr || m_worldBuilder == nullptr ||
        !m_loop->BuildWorldSystems(m_hooks, m_gameWorkers)) {
        // Any failure ends the start-up with a failure code, also when the part that failed
        // reported nothing: carrying on would run the frame without its world.
        return ReportResult("GameApplication::Initialize", nullptr, kResultGameWorldNotBuilt, kLevelError);
    }
    return kResultOk;
}

void GameApplication::ReadStartupConfig(WindowDescription& description)
{
    // The system save's configuration (unless the options ask to ignore it) is read here with
    // the save data; until then the window keeps its defaults.
    description.className = "MAROVGame";
    description.windowName = "TORVALE DEMO";
    description.title = "TORVALE";
    description.iconResource = 108;

    const PlatformApplication* application = GetPlatformApplication();
    if (application == nullptr)
        return;
    const StartupOptions& options = application->options;
    if (options.windowWidth != StartupOptions::kNotSet)
        description.clientWidth = options.windowWidth;
    if (options.windowHeight != StartupOptions::kNotSet)
        description.clientHeight = options.windowHeight;
    if (options.windowX != StartupOptions::kNotSet)
        description.x = options.windowX;
    if (options.windowY != StartupOptions::kNotSet)
        description.y = options.windowY;
    description.minimised = (options.windowX != StartupOptions::kNotSet && options.windowX < kMinimisedPositionBelow) ||
                            (options.windowY != StartupOptions::kNotSet && options.windowY < kMinimisedPositionBelow);
    if (options.windowTopmost != 0)
        description.extendedStyle |= kTopmostExtendedStyle;
    description.style = kFixedCaptionedStyle;
}

void GameApplication::ConfigureSceneNodePool(SceneNodePoolParameters& parameters)
{
    parameters.capacity = kSceneNodeCapacity;
}

void GameApplication::Shutdown()
{
    if (m_loop != nullptr) {
        m_loop->Shutdown();
    }
    delete m_hooks;
    m_hooks = nullptr;
    delete m_worldBuilder;
    m_worldBuilder = nullptr;
    if (m_loop != nullptr) {
        m_loop->SetWorldObjectBuilder(nullptr);
        m_loop->Phases().DestroyNodes();
        delete m_loop;
        m_loop = nullptr;
    }
    // The start-up made the data-table manager; nothing of the game reads tables any more.
    GraphicsModule::Shutdown();
}

void GameApplication::Update()
{
    if (m_loop == nullptr) {
        return;
    }
    PlatformApplication* application = GetPlatformApplication();
    DeltaTimer* frameTimer = application != nullptr ? application->frameTimer.get() : nullptr;
    if (frameTimer != nullptr) {
        m_loop->Update(*frameTimer);
    } else {
        DeltaTimer timer;
        timer.Start();
        m_loop->Update(timer);
    }
    ++m_frames;
}

void GameApplication::RenderUpdate()
{
    if (m_loop == nullptr) {
        return;
    }
    if (m_hooks != nullptr) {
        m_hooks->BeginRenderFrame(0, 0, 0);
    }
    // The renderer's frame update calls the game's frame hook, which submits the render-side
    // frame job; without a renderer the render-side update calls it itself.
    m_loop->SubmitRendererFrameJob();
}

void GameApplication::Stop(uint64_t a, uint64_t b, uint64_t c)
{
    if (m_loop != nullptr && m_hooks != nullptr) {
        m_hooks->RequestStop(a, b, c);
    }
}

bool GameApplication::IsBusy()
{
    return m_loop != nullptr && m_hooks != nullptr && m_hooks->IsStopping();
}

void GameApplication::OnOverlayChanged(uint64_t minimised, bool inactive, uint64_t activityText)
{
    OnFocusChanged(minimised != 0, inactive, reinterpret_cast<const char*>(activityText));
}

void GameApplication::OnFocusChanged(bool minimised, bool inactive, const char* activityText)
{
    if (m_loop != nullptr) {
        m_loop->OnFocusChanged(minimised, inactive, activityText);
    }
}
