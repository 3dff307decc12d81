#include "gameplay/HitReceiver.h"

#include <algorithm>

#include "gameplay/AttackVolume.h"

bool HitReceiver::Test(const AttackVolume& attack, const DataRow** row, bool evaluateOnly)
{
    if (std::find(m_taken.begin(), m_taken.end(), &attack) != m_taken.end()) {
        return false;
    }
    if (row != nullptr) {
        *row = attack.data.GetRow();
    }
    if (!evaluateOnly) {
        m_taken.push_back(&attack);
    }
    return true;
}
