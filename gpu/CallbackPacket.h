#pragma once
// The device's own packet of type 15: a function the translating worker calls with the packet's
// user data, the body that follows the packet, the worker's CallbackRecord and the packet's extra
// pointer. With the reset flag set the worker's cached state is forgotten afterwards, so the next
// draw sets every state again (the function may have changed the native list's state).
#include "gpu/CommandContext.h"

#include <cstdint>

constexpr uint32_t kCallbackPacketType = 15;

struct CallbackPacket {
    using Function = void (*)(void* user, const void* body, const CallbackRecord& record, void* extra);

    uint32_t type = kCallbackPacketType;
    uint8_t resetFlag = 0;
    uint8_t reserved[3] = {};
    Function function = nullptr;
    void* user = nullptr;
    void* extra = nullptr;

    const void* Body() const { return this + 1; }
};
static_assert(sizeof(CallbackPacket) == 32);
