#include "gameplay/DamageReceiver.h"

#include <atomic>

namespace {

std::atomic<HitRules*> g_hitRules{nullptr};

}  // namespace

void SetHitRules(HitRules* rules)
{
    g_hitRules.store(rules, std::memory_order_release);
}

void DamageReceiver::Bind(Entity* entity, CharacterCombatComponent* combat, CharacterComponent* character,
                          CharacterStatusComponent* status, EffectComponent* effect)
{
    m_entity = entity;
    m_combat = combat;
    m_character = character;
    m_status = status;
    m_effect = effect;
}

void DamageReceiver::Clear()
{
    SetPendingReaction(nullptr);
    Bind(nullptr, nullptr, nullptr, nullptr, nullptr);
    m_rowId = 0;
    Step();
}

HitRecord* DamageReceiver::MakeHit(const AttackVolume& attack, const DataRow* governingRow, uint32_t resultCode)
{
    HitRules* rules = g_hitRules.load(std::memory_order_acquire);
    HitRecord hit;
    hit.resultCode = resultCode;
    hit.governingRow = governingRow;
    if (rules == nullptr || !rules->MakeHit(attack, governingRow, resultCode, &hit)) {
        return nullptr;
    }
    m_hits.push_back(hit);
    ++m_frameHits;
    return &m_hits.back();
}

void DamageReceiver::ApplyRequest(const DamageRequest& request)
{
    if (m_reaction != nullptr) {
        m_reaction->OnRequest(request);
        SetPendingReaction(nullptr);
    }
    m_lastRequest = request;
    ++m_requestCount;
}

void DamageReceiver::HandleReceiverOnlyAttack(const AttackVolume&)
{
    ++m_receiverOnly;
}

void DamageReceiver::SetPendingReaction(PendingReaction* reaction)
{
    if (m_reaction != reaction) {
        delete m_reaction;
    }
    m_reaction = reaction;
}
