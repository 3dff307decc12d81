#include "host/window/WindowSystem.h"

#include "host/window/EventTranslation.h"
#include "host/window/VideoWindow.h"

#include <SDL.h>

#include <atomic>
#include <cassert>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace host {
namespace {

struct SubclassEntry {
    SubclassProcedure procedure;
    uintptr_t id;
    uintptr_t referenceData;
};

struct WindowRecord {
    WindowHandle handle = kNoWindow;
    SDL_Window* video = nullptr;
    WindowProcedure procedure = nullptr;
    std::vector<SubclassEntry> subclasses;  // bottom first
    uintptr_t userData = 0;
    int32_t x = 0;  // outer top-left, kept for windows without a video window
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = false;
    bool borderless = false;
    bool destroying = false;
    uint32_t sending = 0;  // SendWindowMessage calls running on this record
};

struct Timer {
    WindowHandle window;
    uintptr_t id;
    uint32_t interval;
    TimerProcedure procedure;
    std::chrono::steady_clock::time_point due;
};

// Where a dispatch stands in a window's chain: the entry that comes below the one being run
// (taken when it started), so that CallNextProcedure goes on there even when the running
// entry removed itself meanwhile. The record stays alive while its dispatch runs (the caller
// of the chain holds it).
struct ChainFrame {
    WindowRecord* record;
    SubclassProcedure below;  // null: the window's own procedure comes next (or ran already)
    uintptr_t belowId;
    size_t belowIndex;  // where `below` stood when the entry started
    bool inOwnProcedure;
};

struct WindowSystemState {
    std::map<WindowHandle, std::shared_ptr<WindowRecord>> windows;
    std::map<uint32_t, WindowHandle> byVideoId;
    std::vector<Timer> timers;
    WindowHandle nextHandle = 0x10000;
    WindowHandle active = kNoWindow;
    EventTranslator translator;
    WindowRecord* lastFound = nullptr;  // the record FindWindowRecord answered last
    // Windows destroyed while a message to them was being sent: freed when the send returns.
    std::vector<std::shared_ptr<WindowRecord>> retired;
    bool videoTried = false;
    bool videoRunning = false;
};

WindowSystemState& State()
{
    static WindowSystemState state;
    return state;
}

// Posted messages may come from any thread.
std::mutex g_queueLock;
std::deque<Message> g_queue;
bool g_quitPosted = false;
int32_t g_quitCode = 0;

std::atomic<bool> g_quitSignalled{false};
bool g_handlersInstalled = false;
struct sigaction g_previousInt;
struct sigaction g_previousTerm;
struct sigaction g_previousHup;

// The dispatches running on this thread, innermost last. A plain array: thread-local objects
// with constructors cost a guard on every access, and every message level touches this.
constexpr size_t kMaxChainDepth = 256;
struct ChainStack {
    ChainFrame frames[kMaxChainDepth];
    size_t depth;

    ChainFrame& Push()
    {
        assert(depth < kMaxChainDepth && "window procedures nested too deep");
        return frames[depth++];
    }
    void Pop() { --depth; }
};
thread_local ChainStack t_chain;

const auto g_pumpStart = std::chrono::steady_clock::now();

uint32_t PumpTime()
{
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - g_pumpStart)
                                     .count());
}

void OnQuitSignal(int)
{
    g_quitSignalled.store(true, std::memory_order_relaxed);
}

bool StartVideo()
{
    WindowSystemState& state = State();
    if (state.videoTried)
        return state.videoRunning;
    state.videoTried = true;
    // The program handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const bool hasDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if ((driverChosen || hasDisplay) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        state.videoRunning = true;
        return true;
    }
    // No display: the drivers that need none, unless the user chose a driver.
    if (!driverChosen) {
        for (const char* driver : {"offscreen", "dummy"}) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                state.videoRunning = true;
                return true;
            }
        }
    }
    return false;
}

// Without taking a reference: for the message path, which keeps the record alive itself.
WindowRecord* FindWindowRecord(WindowHandle window);

std::shared_ptr<WindowRecord> FindWindow(WindowHandle window)
{
    WindowSystemState& state = State();
    auto found = state.windows.find(window);
    return found != state.windows.end() ? found->second : nullptr;
}

WindowRecord* FindWindowRecord(WindowHandle window)
{
    // Messages mostly go to the window of the message before.
    WindowSystemState& state = State();
    if (state.lastFound != nullptr && state.lastFound->handle == window)
        return state.lastFound;
    auto found = state.windows.find(window);
    state.lastFound = found != state.windows.end() ? found->second.get() : nullptr;
    return state.lastFound;
}

// Runs the chain of `record` from entry `index` (counted from the bottom; the number of
// entries means the window's own procedure).
int64_t RunChainFrom(WindowRecord& record, size_t index, uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (index < record.subclasses.size()) {
        const SubclassEntry entry = record.subclasses[index];
        // Built in place: the frame is written once per message and level.
        ChainFrame& frame = t_chain.Push();
        frame.record = &record;
        frame.inOwnProcedure = false;
        if (index > 0) {
            frame.below = record.subclasses[index - 1].procedure;
            frame.belowId = record.subclasses[index - 1].id;
            frame.belowIndex = index - 1;
        } else {
            frame.below = nullptr;
            frame.belowId = 0;
            frame.belowIndex = 0;
        }
        const int64_t result = entry.procedure(record.handle, message, wParam, lParam, entry.id, entry.referenceData);
        t_chain.Pop();
        return result;
    }
    t_chain.Push() = ChainFrame{&record, nullptr, 0, 0, true};
    const int64_t result = record.procedure != nullptr ? record.procedure(record.handle, message, wParam, lParam)
                                                       : DefaultWindowProcedure(record.handle, message, wParam, lParam);
    t_chain.Pop();
    return result;
}

int64_t RunChainTop(const std::shared_ptr<WindowRecord>& record, uint32_t message, uint64_t wParam, int64_t lParam)
{
    const size_t size = record->subclasses.size();
    return RunChainFrom(*record, size == 0 ? 0 : size - 1, message, wParam, lParam);
}

void QueueMessage(const Message& message)
{
    std::lock_guard<std::mutex> guard(g_queueLock);
    g_queue.push_back(message);
}

void PumpVideoEvents()
{
    WindowSystemState& state = State();
    if (!state.videoRunning)
        return;
    SDL_PumpEvents();
    const uint32_t time = PumpTime();
    // The messages of one pass go into the queue under one taking of its lock, translated
    // through a scratch area made once.
    static Message scratch[EventTranslator::kMaxMessages];
    std::lock_guard<std::mutex> guard(g_queueLock);
    // Taken in batches: every take locks SDL's queue.
    SDL_Event batch[32];
    int batchCount = 0;
    int batchNext = 0;
    for (;;) {
        if (batchNext == batchCount) {
            batchCount = SDL_PeepEvents(batch, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            batchNext = 0;
            if (batchCount <= 0)
                break;
        }
        const SDL_Event& event = batch[batchNext++];
        if (event.type == SDL_QUIT) {
            g_quitSignalled.store(true, std::memory_order_relaxed);
            continue;
        }
        if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED) {
            // A pad came or went: every window hears that the device nodes changed.
            for (const auto& entry : state.windows)
                g_queue.push_back(Message{entry.first, kMsgDeviceChange, kDeviceNodesChanged, 0, time});
            continue;
        }
        uint32_t videoId = 0;
        switch (event.type) {
        case SDL_WINDOWEVENT: videoId = event.window.windowID; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: videoId = event.key.windowID; break;
        case SDL_TEXTINPUT: videoId = event.text.windowID; break;
        case SDL_MOUSEMOTION: videoId = event.motion.windowID; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: videoId = event.button.windowID; break;
        case SDL_MOUSEWHEEL: videoId = event.wheel.windowID; break;
        default: continue;
        }
        auto found = state.byVideoId.find(videoId);
        if (found == state.byVideoId.end())
            continue;
        const WindowHandle window = found->second;
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                state.active = window;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && state.active == window)
                state.active = kNoWindow;
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                if (auto record = FindWindow(window)) {
                    record->width = event.window.data1;
                    record->height = event.window.data2;
                }
            }
        }
        if (event.type == SDL_MOUSEMOTION)
            NoteCursorMoved(window, event.motion.x, event.motion.y);
        const int count = state.translator.Translate(event, window, time, scratch);
        g_queue.insert(g_queue.end(), scratch, scratch + count);
    }
}

void HandleQuitSignal()
{
    if (!g_quitSignalled.exchange(false, std::memory_order_relaxed))
        return;
    WindowSystemState& state = State();
    if (state.windows.empty()) {
        PostQuit(0);
        return;
    }
    for (const auto& entry : state.windows)
        QueueMessage(Message{entry.first, kMsgClose, 0, 0, PumpTime()});
}

void QueueDueTimers()
{
    WindowSystemState& state = State();
    if (state.timers.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    for (Timer& timer : state.timers) {
        if (now < timer.due)
            continue;
        timer.due = now + std::chrono::milliseconds(timer.interval);
        QueueMessage(Message{timer.window, kMsgTimer, timer.id,
                             static_cast<int64_t>(reinterpret_cast<uintptr_t>(timer.procedure)), PumpTime()});
    }
}

// A window larger than the desktop is centred by the driver with its title bar above the top
// of the screen, out of reach of the mouse: its top-left corner, borders included, is moved
// back onto the display's usable area. Only for a position left to the driver.
void KeepTitleBarOnScreen(SDL_Window* video)
{
    const int display = SDL_GetWindowDisplayIndex(video);
    SDL_Rect usable;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return;
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(video, &top, &left, nullptr, nullptr) != 0)
        top = left = 0;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(video, &x, &y);
    const int lowestX = usable.x + left;
    const int lowestY = usable.y + top;
    if (x < lowestX || y < lowestY)
        SDL_SetWindowPosition(video, x < lowestX ? lowestX : x, y < lowestY ? lowestY : y);
}

}  // namespace

WindowHandle CreateHostWindow(const WindowCreateInfo& info)
{
    WindowSystemState& state = State();
    auto record = std::make_shared<WindowRecord>();
    record->handle = state.nextHandle++;
    record->procedure = info.procedure;
    record->userData = info.userData;
    record->width = info.width;
    record->height = info.height;
    record->visible = info.visible;
    record->borderless = info.borderless;
    record->x = info.x == WindowCreateInfo::kWindowPositionDefault ? 0 : info.x;
    record->y = info.y == WindowCreateInfo::kWindowPositionDefault ? 0 : info.y;

    if (StartVideo()) {
        uint32_t flags = info.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (info.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        if (info.borderless)
            flags |= SDL_WINDOW_BORDERLESS;
        if (info.toolWindow)
            flags |= SDL_WINDOW_SKIP_TASKBAR;
        const int x = info.x == WindowCreateInfo::kWindowPositionDefault ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : info.x;
        const int y = info.y == WindowCreateInfo::kWindowPositionDefault ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : info.y;
        record->video = SDL_CreateWindow(info.title != nullptr ? info.title : "", x, y, info.width, info.height, flags);
        if (record->video != nullptr) {
            state.byVideoId[SDL_GetWindowID(record->video)] = record->handle;
            if (info.x == WindowCreateInfo::kWindowPositionDefault || info.y == WindowCreateInfo::kWindowPositionDefault)
                KeepTitleBarOnScreen(record->video);
        }
    }
    state.windows[record->handle] = record;
    if (RunChainTop(record, kMsgCreate, 0, 0) == -1) {
        DestroyHostWindow(record->handle);
        return kNoWindow;
    }
    return record->handle;
}

bool DestroyHostWindow(WindowHandle window)
{
    WindowSystemState& state = State();
    std::shared_ptr<WindowRecord> record = FindWindow(window);
    if (record == nullptr || record->destroying)
        return record != nullptr;
    record->destroying = true;
    RunChainTop(record, kMsgDestroy, 0, 0);
    RunChainTop(record, kMsgNcDestroy, 0, 0);
    for (auto it = state.timers.begin(); it != state.timers.end();) {
        it = it->window == window ? state.timers.erase(it) : it + 1;
    }
    if (record->video != nullptr) {
        state.byVideoId.erase(SDL_GetWindowID(record->video));
        SDL_DestroyWindow(record->video);
        record->video = nullptr;
    }
    if (state.active == window)
        state.active = kNoWindow;
    if (record->sending > 0)
        state.retired.push_back(record);
    if (state.lastFound == record.get())
        state.lastFound = nullptr;
    state.windows.erase(window);
    return true;
}

bool IsHostWindow(WindowHandle window)
{
    return FindWindow(window) != nullptr;
}

bool HasVideoWindow(WindowHandle window)
{
    auto record = FindWindow(window);
    return record != nullptr && record->video != nullptr;
}

uint32_t WindowCount()
{
    return static_cast<uint32_t>(State().windows.size());
}

bool ShowHostWindow(WindowHandle window, bool visible)
{
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    record->visible = visible;
    if (record->video != nullptr) {
        if (visible)
            SDL_ShowWindow(record->video);
        else
            SDL_HideWindow(record->video);
    }
    return true;
}

bool IsHostWindowVisible(WindowHandle window)
{
    auto record = FindWindow(window);
    return record != nullptr && record->visible;
}

void GetPrimaryScreenSize(int32_t* width, int32_t* height)
{
    *width = 1920;
    *height = 1080;
    SDL_DisplayMode mode;
    if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

bool PaintWindowImage(WindowHandle window, const uint8_t* rgb, int32_t width, int32_t height, int32_t pitch)
{
    auto record = FindWindow(window);
    if (record == nullptr || record->video == nullptr || rgb == nullptr || width <= 0 || height <= 0)
        return false;
    SDL_Surface* target = SDL_GetWindowSurface(record->video);
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgb), width, height, 24, pitch,
                                                            SDL_PIXELFORMAT_RGB24);
    const bool painted = target != nullptr && image != nullptr && SDL_BlitSurface(image, nullptr, target, nullptr) == 0 &&
                         SDL_UpdateWindowSurface(record->video) == 0;
    if (image != nullptr)
        SDL_FreeSurface(image);
    return painted;
}

bool GetHostWindowPosition(WindowHandle window, int32_t* x, int32_t* y)
{
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    *x = record->x;
    *y = record->y;
    if (record->video != nullptr) {
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(record->video, &left, &top);
        *x = left;
        *y = top;
    }
    return true;
}

bool SetHostWindowPosition(WindowHandle window, int32_t x, int32_t y)
{
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    record->x = x;
    record->y = y;
    if (record->video != nullptr)
        SDL_SetWindowPosition(record->video, x, y);
    return true;
}

bool SetHostWindowSize(WindowHandle window, int32_t width, int32_t height)
{
    auto record = FindWindow(window);
    if (record == nullptr || width <= 0 || height <= 0)
        return false;
    record->width = width;
    record->height = height;
    if (record->video != nullptr)
        SDL_SetWindowSize(record->video, width, height);
    const int64_t packed = static_cast<int64_t>((static_cast<uint32_t>(height) & 0xFFFF) << 16 |
                                                (static_cast<uint32_t>(width) & 0xFFFF));
    RunChainTop(record, kMsgSize, kSizeRestored, packed);
    return true;
}

bool SetHostWindowBorderless(WindowHandle window, bool borderless)
{
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    record->borderless = borderless;
    if (record->video != nullptr)
        SDL_SetWindowBordered(record->video, borderless ? SDL_FALSE : SDL_TRUE);
    return true;
}

bool IsHostWindowBorderless(WindowHandle window)
{
    auto record = FindWindow(window);
    return record != nullptr && record->borderless;
}

bool GetWindowClientSize(WindowHandle window, int32_t* width, int32_t* height)
{
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    *width = record->width;
    *height = record->height;
    if (record->video != nullptr) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(record->video, &w, &h);
        *width = w;
        *height = h;
    }
    return true;
}

bool SetWindowUserData(WindowHandle window, uintptr_t data)
{
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    record->userData = data;
    return true;
}

uintptr_t GetWindowUserData(WindowHandle window)
{
    auto record = FindWindow(window);
    return record != nullptr ? record->userData : 0;
}

WindowHandle GetActiveHostWindow()
{
    return State().active;
}

bool SetActiveHostWindow(WindowHandle window)
{
    if (window == kNoWindow) {
        State().active = kNoWindow;
        return true;
    }
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    if (record->video != nullptr)
        SDL_RaiseWindow(record->video);
    State().active = window;
    return true;
}

bool AttachSubclassProcedure(WindowHandle window, SubclassProcedure procedure, uintptr_t subclassId, uintptr_t referenceData)
{
    auto record = FindWindow(window);
    if (record == nullptr || procedure == nullptr)
        return false;
    for (SubclassEntry& entry : record->subclasses) {
        if (entry.procedure == procedure && entry.id == subclassId) {
            entry.referenceData = referenceData;  // installing again updates the data
            return true;
        }
    }
    record->subclasses.push_back(SubclassEntry{procedure, subclassId, referenceData});
    return true;
}

bool DetachSubclassProcedure(WindowHandle window, SubclassProcedure procedure, uintptr_t subclassId)
{
    auto record = FindWindow(window);
    if (record == nullptr)
        return false;
    for (auto it = record->subclasses.begin(); it != record->subclasses.end(); ++it) {
        if (it->procedure == procedure && it->id == subclassId) {
            record->subclasses.erase(it);
            return true;
        }
    }
    return false;
}

int64_t CallNextProcedure(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    // The innermost frame of this window says what comes below the running entry.
    for (size_t level = t_chain.depth; level-- > 0;) {
        ChainFrame* frame = &t_chain.frames[level];
        if (frame->record->handle != window)
            continue;
        WindowRecord& record = *frame->record;
        if (frame->inOwnProcedure)
            return DefaultWindowProcedure(window, message, wParam, lParam);
        if (frame->below != nullptr) {
            const std::vector<SubclassEntry>& entries = record.subclasses;
            const size_t at = frame->belowIndex;
            // Usually the chain is unchanged and the entry is where it was.
            if (at < entries.size() && entries[at].procedure == frame->below && entries[at].id == frame->belowId)
                return RunChainFrom(record, at, message, wParam, lParam);
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].procedure == frame->below && entries[i].id == frame->belowId)
                    return RunChainFrom(record, i, message, wParam, lParam);
            }
        }
        return RunChainFrom(record, record.subclasses.size(), message, wParam, lParam);
    }
    // Called outside a dispatch of this window: its own procedure.
    auto record = FindWindow(window);
    return record != nullptr ? RunChainFrom(*record, record->subclasses.size(), message, wParam, lParam) : 0;
}

int64_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uint64_t, int64_t)
{
    if (message == kMsgClose)
        DestroyHostWindow(window);
    return 0;
}

int64_t SendWindowMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    // The hot path of every message: no reference is taken; a window destroyed meanwhile is
    // kept (retired) until this send returns.
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return 0;
    ++record->sending;
    const size_t size = record->subclasses.size();
    const int64_t result = RunChainFrom(*record, size == 0 ? 0 : size - 1, message, wParam, lParam);
    if (--record->sending == 0 && record->destroying) {
        std::vector<std::shared_ptr<WindowRecord>>& retired = State().retired;
        for (auto it = retired.begin(); it != retired.end(); ++it) {
            if (it->get() == record) {
                retired.erase(it);
                break;
            }
        }
    }
    return result;
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    QueueMessage(Message{window, message, wParam, lParam, PumpTime()});
    return true;
}

void PostQuit(int32_t exitCode)
{
    std::lock_guard<std::mutex> guard(g_queueLock);
    g_quitPosted = true;
    g_quitCode = exitCode;
}

bool PeekNextMessage(Message* out, bool remove)
{
    // What is queued comes first: the machine's events are fetched only when the queue has run
    // dry (fetching once per message would cost more than the messages).
    {
        std::lock_guard<std::mutex> guard(g_queueLock);
        if (!g_queue.empty() && !g_quitSignalled.load(std::memory_order_relaxed) && State().timers.empty()) {
            *out = g_queue.front();
            if (remove)
                g_queue.pop_front();
            return true;
        }
    }
    PumpVideoEvents();
    HandleQuitSignal();
    QueueDueTimers();
    std::lock_guard<std::mutex> guard(g_queueLock);
    if (!g_queue.empty()) {
        *out = g_queue.front();
        if (remove)
            g_queue.pop_front();
        return true;
    }
    if (g_quitPosted) {
        *out = Message{kNoWindow, kMsgQuit, static_cast<uint64_t>(static_cast<uint32_t>(g_quitCode)), 0, PumpTime()};
        if (remove)
            g_quitPosted = false;
        return true;
    }
    return false;
}

void TranslateKeyMessage(const Message&)
{
}

int64_t DispatchWindowMessage(const Message& message)
{
    if (message.message == kMsgTimer && message.lParam != 0) {
        auto procedure = reinterpret_cast<TimerProcedure>(static_cast<uintptr_t>(message.lParam));
        procedure(message.window, kMsgTimer, static_cast<uintptr_t>(message.wParam), message.time);
        return 0;
    }
    return SendWindowMessage(message.window, message.message, message.wParam, message.lParam);
}

uintptr_t SetWindowTimer(WindowHandle window, uintptr_t timerId, uint32_t milliseconds, TimerProcedure procedure)
{
    WindowSystemState& state = State();
    if (window != kNoWindow && FindWindow(window) == nullptr)
        return 0;
    if (timerId == 0)
        timerId = 1;
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (Timer& timer : state.timers) {
        if (timer.window == window && timer.id == timerId) {
            timer = Timer{window, timerId, milliseconds, procedure, due};
            return timerId;
        }
    }
    state.timers.push_back(Timer{window, timerId, milliseconds, procedure, due});
    return timerId;
}

bool KillWindowTimer(WindowHandle window, uintptr_t timerId)
{
    WindowSystemState& state = State();
    for (auto it = state.timers.begin(); it != state.timers.end(); ++it) {
        if (it->window == window && it->id == timerId) {
            state.timers.erase(it);
            std::lock_guard<std::mutex> guard(g_queueLock);
            for (auto q = g_queue.begin(); q != g_queue.end();)
                q = (q->message == kMsgTimer && q->window == window && q->wParam == timerId) ? g_queue.erase(q) : q + 1;
            return true;
        }
    }
    return false;
}

void InstallQuitSignalHandlers()
{
    if (g_handlersInstalled)
        return;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
    // A closed terminal ends the run through the same shutdown path.
    sigaction(SIGHUP, &action, &g_previousHup);
    g_handlersInstalled = true;
}

bool HasVideoSurface(WindowHandle window)
{
    auto record = FindWindow(window);
    return record != nullptr && record->video != nullptr;
}

const char* GetVideoDriverName()
{
    return State().videoRunning ? SDL_GetCurrentVideoDriver() : nullptr;
}

bool IsHeadlessVideoDriver(const char* name)
{
    return name != nullptr && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

bool IsQuitSignalPending()
{
    return g_quitSignalled.load(std::memory_order_relaxed);
}

void RemoveQuitSignalHandlers()
{
    if (!g_handlersInstalled)
        return;
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    sigaction(SIGHUP, &g_previousHup, nullptr);
    g_handlersInstalled = false;
}

SDL_Window* VideoWindowOf(WindowHandle window)
{
    auto record = FindWindow(window);
    return record != nullptr ? record->video : nullptr;
}

void ShutdownWindowing()
{
    WindowSystemState& state = State();
    while (!state.windows.empty())
        DestroyHostWindow(state.windows.begin()->first);
    ResetCursorState();
    state.timers.clear();
    state.translator = EventTranslator{};
    {
        std::lock_guard<std::mutex> guard(g_queueLock);
        g_queue.clear();
        g_quitPosted = false;
        g_quitCode = 0;
    }
    g_quitSignalled.store(false, std::memory_order_relaxed);
    if (state.videoRunning)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.videoRunning = false;
    state.videoTried = false;
}

}  // namespace host
