#include "game/loop/PhaseNode.h"

#include "game/loop/FatalError.h"

PhaseNode::~PhaseNode() { Unbind(); }

void PhaseNode::Unbind()
{
    m_delegate.Clear();
    Unlink();
}

void PhaseNode::Unlink()
{
    if (m_previous != nullptr) {
        m_previous->m_next = m_next;
    }
    if (m_next != nullptr) {
        m_next->m_previous = m_previous;
    }
    m_previous = nullptr;
    m_next = nullptr;
}

void PhaseNode::LinkAfter(PhaseNode* previous)
{
    Unlink();
    m_previous = previous;
    m_next = previous->m_next;
    if (m_next != nullptr) {
        m_next->m_previous = this;
    }
    previous->m_next = this;
}

PhaseNode& PhaseNode::AddChannel(int channel)
{
    if (channel == -1) {
        return *this;
    }
    if (channel < 0 || channel > 7) {
        FatalRangeError("time-scale channel", channel);
    }
    m_channelMask |= 1u << channel;
    return *this;
}

PhaseNode& PhaseNode::AddChannelMask(uint32_t mask)
{
    m_channelMask |= mask;
    return *this;
}

PhaseNode& PhaseNode::AddHoldFlag(int flag)
{
    if (flag < 0 || flag > 16) {
        FatalRangeError("hold flag", flag);
    }
    m_holdMask |= 1u << flag;
    return *this;
}

PhaseNode& PhaseNode::AddHoldMask(uint32_t mask)
{
    m_holdMask |= mask;
    return *this;
}

PhaseNode& PhaseNode::SetRunsWhileHeld()
{
    m_runsWhileHeld = true;
    return *this;
}
