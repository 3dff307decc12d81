#pragma once
// ScriptMessage: a typed message that game code offers to the scripts through
// ScriptSystem::SendMessage; the first handler of the script system's chain that accepts it ends
// the walk. Messages are built on the caller's stack and read only while they are offered.
#include <cstdint>

class ScriptMessage {
public:
    // The message's type number.
    virtual uint32_t GetType() const = 0;

protected:
    ~ScriptMessage() = default;
};

// A link of the script system's handler chain.
class ScriptMessageHandler {
public:
    // True when the handler accepts (consumes) the message.
    virtual bool OnScriptMessage(const ScriptMessage& message, uint32_t value) = 0;

protected:
    ~ScriptMessageHandler() = default;
};
