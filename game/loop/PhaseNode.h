#pragma once
// One node of a frame phase: a bound frame target (FrameDelegate) with the masks that tie it to
// the GameFrameClock: the time-scale channels that scale its time (bits 0 to 7), the hold flags
// that suspend it (bits 0 to 16) and whether it still runs, with a zero delta, while held.
// Nodes are linked in their phase's list behind the phase head (a sentinel node without a
// target). Built once on the main thread, never changed while the game runs.
#include <cstdint>

#include "game/jobs/FrameDelegate.h"

class PhaseNode {
public:
    PhaseNode() = default;
    virtual ~PhaseNode();
    PhaseNode(const PhaseNode&) = delete;
    PhaseNode& operator=(const PhaseNode&) = delete;

    virtual void Invoke(DeltaTimer& timer) { m_delegate.Invoke(timer); }
    virtual bool IsBound() const { return m_delegate.IsBound(); }
    // Clears the target and takes the node out of its phase.
    virtual void Unbind();

    // Setters; a channel above 7 or a hold flag above 16 is a programming error that stops
    // the program. AddChannel(-1) adds nothing.
    PhaseNode& AddChannel(int channel);
    PhaseNode& AddChannelMask(uint32_t mask);
    PhaseNode& AddHoldFlag(int flag);
    PhaseNode& AddHoldMask(uint32_t mask);
    PhaseNode& SetRunsWhileHeld();
    // Several bits at once, stopping at the first one out of range.
    template <class... Bits>
    PhaseNode& AddChannels(Bits... channels) { (AddChannel(channels), ...); return *this; }
    template <class... Bits>
    PhaseNode& AddHoldFlags(Bits... flags) { (AddHoldFlag(flags), ...); return *this; }

    FrameDelegate& Delegate() { return m_delegate; }
    const FrameDelegate& Delegate() const { return m_delegate; }
    uint32_t ChannelMask() const { return m_channelMask; }
    uint32_t HoldMask() const { return m_holdMask; }
    bool RunsWhileHeld() const { return m_runsWhileHeld; }
    PhaseNode* Next() const { return m_next; }
    PhaseNode* Previous() const { return m_previous; }

    // Links this node after `previous` (the phase head or the phase's last node).
    void LinkAfter(PhaseNode* previous);

private:
    void Unlink();

    FrameDelegate m_delegate;
    PhaseNode* m_previous = nullptr;
    PhaseNode* m_next = nullptr;
    uint32_t m_channelMask = 0;
    uint32_t m_holdMask = 0;
    bool m_runsWhileHeld = false;
};
