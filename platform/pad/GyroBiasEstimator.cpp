#include "platform/pad/GyroBiasEstimator.h"

#include <algorithm>
#include <cmath>

#include "platform/pad/PadMotion.h"

void GyroBiasEstimator::Configure(const PadCalibration& c)
{
    Disable();
    if (c.ratePlus == 0 || c.rateMinus == 0)
        return;
    for (int i = 0; i < 3; ++i) {
        m_bias[i] = c.gyroBias[i];
        const float sensitivity = std::fabs(static_cast<float>(c.gyroPlus[i] - c.gyroBias[i])) / static_cast<float>(c.ratePlus);
        m_sensitivity[i] = sensitivity;
        m_quickLimit[i] = 6.0f * sensitivity;
        m_slowLimit[i] = 0.5f * sensitivity;
        m_stillThreshold[i] = 2.0f * sensitivity * sensitivity;
        m_steadyThreshold[i] = 2.0f * (3.0f * sensitivity) * (3.0f * sensitivity);
    }
    m_windowLength = 250;
    m_mode = 3;
    m_enabled = 1;
}

void GyroBiasEstimator::ClearWindow()
{
    m_count = 0;
    for (int i = 0; i < 3; ++i)
        m_sum[i] = m_min[i] = m_max[i] = 0;
}

bool GyroBiasEstimator::Accept(const float (&next)[3], float (&bias)[3])
{
    for (int i = 0; i < 3; ++i) {
        m_bias[i] = bias[i] = next[i];
        m_accumulated[i] = 0;
    }
    m_accumulatedWindows = 0;
    m_windowsSinceDecision = 0;
    ClearWindow();
    return true;
}

bool GyroBiasEstimator::AddSample(int32_t x, int32_t y, int32_t z, float (&bias)[3])
{
    if (m_enabled == 0)
        return false;
    const int32_t sample[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        m_sum[i] += sample[i];
        m_min[i] = m_count == 0 ? sample[i] : std::min(m_min[i], sample[i]);
        m_max[i] = m_count == 0 ? sample[i] : std::max(m_max[i], sample[i]);
    }
    if (++m_count < m_windowLength)
        return false;
    float mean[3];
    float spread[3];
    for (int i = 0; i < 3; ++i) {
        mean[i] = static_cast<float>(m_sum[i]) / static_cast<float>(m_windowLength);
        const float low = mean[i] - static_cast<float>(m_min[i]);
        const float high = static_cast<float>(m_max[i]) - mean[i];
        spread[i] = low * low + high * high;
    }
    ++m_windowsSinceDecision;
    const auto below = [&](const float (&threshold)[3]) {
        return spread[0] < threshold[0] && spread[1] < threshold[1] && spread[2] < threshold[2];
    };
    if ((m_mode & 1) != 0 && below(m_stillThreshold)) {
        float next[3];
        for (int i = 0; i < 3; ++i)
            next[i] = m_bias[i] - std::clamp(m_bias[i] - mean[i], -m_quickLimit[i], m_quickLimit[i]);
        return Accept(next, bias);
    }
    if ((m_mode & 2) != 0) {
        if (below(m_steadyThreshold)) {
            for (int i = 0; i < 3; ++i)
                m_accumulated[i] += m_sum[i];
            ++m_accumulatedWindows;
        }
        if (m_windowsSinceDecision >= 6) {
            if (m_accumulatedWindows >= 4) {
                float next[3];
                for (int i = 0; i < 3; ++i) {
                    const float accumulatedMean = static_cast<float>(m_accumulated[i]) / (250.0f * static_cast<float>(m_accumulatedWindows));
                    next[i] = m_bias[i] - std::clamp(m_bias[i] - accumulatedMean, -m_slowLimit[i], m_slowLimit[i]);
                }
                return Accept(next, bias);
            }
            for (int i = 0; i < 3; ++i)
                m_accumulated[i] = 0;
            m_accumulatedWindows = 0;
            m_windowsSinceDecision = 0;
        }
    }
    ClearWindow();
    return false;
}
