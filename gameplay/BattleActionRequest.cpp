#include "gameplay/BattleActionRequest.h"

#include <cstring>

#include "platform/core/RefCountedObject.h"

BattleActionRequest::BattleActionRequest(const BattleActionRequest& other)
{
    Assign(other);
}

BattleActionRequest& BattleActionRequest::operator=(const BattleActionRequest& other)
{
    Assign(other);
    return *this;
}

BattleActionRequest::~BattleActionRequest()
{
    SetTarget(nullptr);
}

void BattleActionRequest::SetTarget(RefCountedObject* target)
{
    AssignCounted(m_target, target);
}

void BattleActionRequest::Assign(const BattleActionRequest& other)
{
    if (this == &other) {
        return;
    }
    SetTarget(other.m_target);
    actionRowId = other.actionRowId;
    variantId = other.variantId;
    word = other.word;
    std::memcpy(parameters, other.parameters, sizeof(parameters));
    flags = other.flags;
    flagByte = other.flagByte;
    std::memcpy(positionData, other.positionData, sizeof(positionData));
    lastValue = other.lastValue;
}

void BattleActionRequest::Clear()
{
    SetTarget(nullptr);
    actionRowId = 0;
    variantId = 0;
    word = 0;
    std::memset(parameters, 0, sizeof(parameters));
    flags = 0;
    flagByte = 0;
    std::memset(positionData, 0, sizeof(positionData));
    lastValue = 0.0f;
}
