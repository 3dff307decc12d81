#include "platform/input/InputActionManager.h"

#include <new>
#include <utility>

namespace {
InputActionManager* g_manager = nullptr;
constexpr uint32_t kSouthFaceButton = 14;
}  // namespace

InputActionManager* InputActionManager::Create()
{
    if (g_manager != nullptr)
        return nullptr;
    g_manager = new (std::nothrow) InputActionManager();
    return g_manager;
}

void InputActionManager::Destroy()
{
    delete g_manager;
}

InputActionManager* InputActionManager::Get()
{
    return g_manager;
}

InputActionManager::InputActionManager() = default;

InputActionManager::~InputActionManager()
{
    if (g_manager == this)
        g_manager = nullptr;
}

void InputActionManager::Initialize()
{
    InputBinding& first = state.Action(1).bindings[InputAction::kPad];
    InputBinding& second = state.Action(2).bindings[InputAction::kPad];
    // Action 1 belongs on the south face button; when the table put it elsewhere, actions 1
    // and 2 trade their pad sources.
    if ((first.source & kBindingCodeMask) != kSouthFaceButton)
        std::swap(first.source, second.source);
    state.rebindRequest = 1;
    enabled = true;
}

void InputActionManager::Update(const RawInputSnapshot& snapshot, uint32_t now, uint32_t frameMs)
{
    if (enabled)
        state.Update(snapshot, now, frameMs);
}
