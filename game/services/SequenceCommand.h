#pragma once
// The pieces of a command sequence that every command sees: the script's context given at start,
// the step record built from one table row, and the command interface. A command is made for one
// step from its runner's pool, begun, continued every frame while it keeps running and destroyed
// when it stops (at once for instant commands) or when its runner is reset. Main thread only.
#include <cstdint>

// What the script gives a runner when it starts it.
struct SequenceContext {
    uint32_t defaultTarget = 0;  // entity id
    int32_t scriptKind = 0;
    int32_t scriptId = 0;
    uint8_t filterA = 0;  // with it, only steps whose command type is marked for it run
    uint8_t filterB = 0;  // with it (and filter A clear), only the steps that are not marked run
    uint8_t spare[2] = {};
};

// One step of a sequence: its command type, at most one target and up to three parameters.
struct SequenceStep {
    static constexpr uint32_t kMaxParameters = 3;
    // Target kinds of a step row.
    static constexpr uint16_t kTargetCharacter = 23;
    static constexpr uint16_t kTargetLayoutId = 55;
    static constexpr uint16_t kTargetGroup = 236;

    int32_t type = 0;
    int32_t characterId = 0;  // character by definition row id
    int32_t layoutId = 0;     // placed object by layout id
    int32_t groupId = 0;      // group of placed objects
    int32_t parameters[kMaxParameters] = {};
    uint32_t parameterCount = 0;

    int32_t P1() const { return parameters[0]; }
    int32_t P2() const { return parameters[1]; }
    int32_t P3() const { return parameters[2]; }
};

// What a command may ask of the runner that made it.
class SequenceRunnerContext {
public:
    virtual uint32_t GetDefaultTarget() const = 0;
    virtual uint8_t GetFilterA() const = 0;
    virtual int32_t GetScriptKind() const = 0;
    virtual int32_t GetScriptId() const = 0;

protected:
    ~SequenceRunnerContext() = default;
};

class SequenceCommand {
public:
    virtual ~SequenceCommand() = default;

    // Starts the command; answers it when it keeps running, else null.
    SequenceCommand* Begin(const SequenceStep& step) { return Start(step) ? this : nullptr; }
    // One frame of a running command; false once it has stopped.
    bool Continue(float seconds) { return Update(seconds); }

    void SetContext(const SequenceRunnerContext* context) { m_context = context; }
    const SequenceRunnerContext* GetContext() const { return m_context; }

protected:
    // True when the command keeps running after its start.
    virtual bool Start(const SequenceStep& step) = 0;
    // True while it still runs; instant commands never get here.
    virtual bool Update(float seconds)
    {
        (void)seconds;
        return false;
    }

private:
    const SequenceRunnerContext* m_context = nullptr;
};
