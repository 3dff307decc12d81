#include "game/app/GameApplication.h"

#include <new>

#include "game/app/GameCursors.h"
#include "game/app/GameLoop.h"
#include "game/app/GameLoopHooks.h"
#include "game/app/WorldSystemBuilder.h"
#include "data/tables/DataTableManager.h"
#include "gameplay/FeatureRestrictions.h"
#include "platform/app/CrashRecord.h"
#include "story/EventDirector.h"
#include "story/QuestManager.h"
#include "world/MapManager.h"
#include "gpu/GpuDeviceDesc.h"
#include "online/Storefront.h"
#include "save/GameData.h"
#include "save/SaveDataBlock.h"
#include "save/SystemConfiguration.h"
#include "platform/app/PlatformApplication.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/StartupOptions.h"
#include "platform/scene/SceneNodePool.h"
#include "entity/model/ExtendedModelResource.h"
#include "render/Renderer.h"
#include "render/core/RendererSettings.h"

namespace {
constexpr uint32_t kCommandMemorySize = 0x6000000;
constexpr uint32_t kUploadMemorySize = 0x3000000;
constexpr uint32_t kDeviceFlags = 0x81450;
constexpr uint32_t kIconResource = 108;
// The program's number with the GPU vendors' libraries (none is registered).
constexpr uint32_t kFrameworkApplicationValue = 0;
// Takes WS_VISIBLE, WS_THICKFRAME and WS_MAXIMIZEBOX away from the overlapped window.
constexpr uint32_t kRemovedStyleBits = 0x10050000;
constexpr int32_t kMinimisedPositionBelow = -32000;
constexpr uint32_t kHandheldWidth = 1280;
constexpr uint32_t kHandheldHeight = 800;
}  // namespace

Result GameApplication::Initialize()
{
    LoadGameCursors();
    // The graphics module wrapping the game made the data-table manager before this start-up;
    // a game started on its own makes (and later releases) its own.
    if (DataTableManager::Get() == nullptr)
        m_ownsTables = DataTableManager::Create() != nullptr;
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
    // The renderer's update submits the game's render-side frame job through its frame hook.
    if (Renderer* renderer = Renderer::Get()) {
        renderer->AddFrameHook({&GameApplication::RunRendererFrameHook, this});
        m_rendererHook = true;
    }
    return kResultOk;
}

void GameApplication::RunRendererFrameHook(void* user)
{
    auto* game = static_cast<GameApplication*>(user);
    if (game->m_loop != nullptr)
        game->m_loop->SubmitRendererFrameJob();
}

void GameApplication::ConfigureRenderer(RendererSettings& settings)
{
    settings.renderObjectCapacity = kRenderObjectCapacity;
    settings.modelFactory = ResourceFactory::Make(&CreateExtendedModelResource);
    settings.shadowValueE = 4;
    settings.streamingBudgets[0] = kGpuMemoryReserve;
}

void GameApplication::ReadStartupConfig(GpuDeviceDesc& description)
{
    SystemConfiguration configuration;
    configuration.ResetToDefaults();
    const PlatformApplication* application = GetPlatformApplication();
    StartupOptions defaults;
    const StartupOptions& options = application != nullptr ? application->options : defaults;
    // The system save ("SYSTEM": "system-save-data", then "config.xml") is read here, unless the
    // options say "/ignore_config", once the save manager can read containers; until then the
    // settings stay at their defaults.
    const bool settingsAreDefaults = true;
    FillDeviceDescription(configuration, options, IsSteamRunningOnSteamDeck() && settingsAreDefaults, description);
}

void FillDeviceDescription(const SystemConfiguration& configuration, const StartupOptions& options, bool handheldDefaults,
                           GpuDeviceDesc& description)
{
    const DisplaySettings& display = configuration.display;
    description.adapterKey = display.adapterId;
    description.fullscreenOutput = display.fullscreenOutputId;
    description.commandMemorySize = kCommandMemorySize;
    description.uploadMemorySize = kUploadMemorySize;
    description.deviceFlags = kDeviceFlags;
    switch (display.windowType) {
    case kWindowTypeWindowed: description.windowMode = 0; break;
    case kWindowTypeBorderless: description.windowMode = 1; break;
    case kWindowTypeFullscreen: description.windowMode = 2; break;
    default: description.windowMode = 0; break;
    }
    description.vsync = display.isDisableVSync ? 0 : 1;
    description.frameRateNumerator = configuration.graphics.frameRateNumerator;
    description.frameRateDenominator = configuration.graphics.frameRateDenominator;
    description.windowClassName = "MAROVGame";
    description.windowTitle = "TORVALE DEMO";
    description.icon = kIconResource;
    description.applicationName = "TORVALE";
    description.applicationVersion = 1;
    description.frameworkApplicationValue = kFrameworkApplicationValue;

    uint32_t style = kWindowStyleOverlappedVisible ^ kRemovedStyleBits;
    // The game window stays visible from its creation: the loading and title screens that would
    // show it (by closing the splash) do not exist yet.
    style |= kWindowStyleVisible;
    const bool positionGiven = options.windowX != StartupOptions::kNotSet && options.windowY != StartupOptions::kNotSet;
    if (positionGiven) {
        if (options.windowX > kMinimisedPositionBelow && options.windowY > kMinimisedPositionBelow) {
            description.x = options.windowX;
            description.y = options.windowY;
        } else {
            style |= kWindowStyleMinimize;
        }
    }
    if (options.windowWidth != StartupOptions::kNotSet)
        description.width = static_cast<uint32_t>(options.windowWidth);
    if (options.windowHeight != StartupOptions::kNotSet)
        description.height = static_cast<uint32_t>(options.windowHeight);
    if (display.width != 0 && display.height != 0) {
        description.width = display.width;
        description.height = display.height;
        description.displayMode.width = display.width;
        description.displayMode.height = display.height;
        description.displayMode.refreshNumerator = display.refreshRateNumerator;
        description.displayMode.refreshDenominator = display.refreshRateDenominator;
        description.displayMode.hdr = display.isFullscreenHdr ? 1 : 0;
        description.displayMode.stereo = display.isFullscreenStereo ? 1 : 0;
    }
    if (options.windowTopmost != 0)
        description.extendedStyle |= kWindowExStyleTopmost;
    description.windowStyle = style;

    if (handheldDefaults) {
        description.width = kHandheldWidth;
        description.height = kHandheldHeight;
        description.windowMode = 0;
        description.windowStyle = kWindowStylePopup | kWindowStyleVisible;
    }
}

void GameApplication::ConfigureSceneNodePool(SceneNodePoolParameters& parameters)
{
    parameters.capacity = kSceneNodeCapacity;
}

void GameApplication::Shutdown()
{
    if (m_rendererHook) {
        if (Renderer* renderer = Renderer::Get())
            renderer->RemoveFrameHook({&GameApplication::RunRendererFrameHook, this});
        m_rendererHook = false;
    }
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
    if (m_ownsTables) {
        delete DataTableManager::Get();
        m_ownsTables = false;
    }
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
    if (!m_rendererHook || Renderer::Get() == nullptr)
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

void GameApplication::WriteCrashReport(CrashRecord* record)
{
    if (record == nullptr || g_mapManager == nullptr)
        return;
    const DataTableManager* tables = DataTableManager::Get();
    const bool tablesFailed = tables != nullptr && tables->HasFailed();
    ReportText& out = record->gameSections[0];
    out.AppendFormat("シーン : %s (%s @%u)", "-", "-", 0u);
    out.AppendFormat("マップ : %s (%s @%u-%u)", "-", "-", 0u, 0u);
    out.AppendFormat("レイアウト : %s", "-");
    out.AppendFormat("プレイヤー : %s", "-");
    out.AppendFormat("ツールモード : %s (%s)", "-", "-");
    out.AppendFormat("DataTable : %s", tablesFailed ? "Failed" : "Success");
    if (g_questManager != nullptr)
        out.AppendFormat("MainQuestSequence: %u", g_questManager->MainQuestSequence());
    uint32_t timelineId = 0;
    if (g_eventDirector != nullptr && g_eventDirector->CurrentEventTimelineId(&timelineId))
        out.AppendFormat("EventTimelineId : %u", timelineId);
    if (g_featureRestrictions != nullptr) {
        // Bit 63 first, a blank before every group of eight.
        const uint64_t bits = g_featureRestrictions->Bits();
        char text[73];
        uint32_t length = 0;
        for (int bit = 63; bit >= 0; --bit) {
            if ((bit & 7) == 7)
                text[length++] = ' ';
            text[length++] = ((bits >> bit) & 1) != 0 ? '1' : '0';
        }
        text[length] = '\0';
        out.AppendFormat("UserCondition : %s", text);
    }
    if (g_gameData == nullptr)
        return;
    g_gameData->WriteReportBlocks(record->dataBlocks, GameDataReportBlocks::GameSave);
    g_gameData->WriteReportBlocks(record->dataBlocks, GameDataReportBlocks::Configuration);
    WriteSystemConfigurationBlock(record->dataBlocks, g_gameData->SystemConfig());
}
