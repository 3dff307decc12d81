#pragma once
// WeatherService: screen water drops, roof occlusion of rain, cloud noise and the wind.
// So far the least the renderer needs: its steps succeed and do nothing until its own
// code fills them in place. Owned by the Renderer; main thread. Holds the WindSystem.
#include <cstdint>

#include "render/environment/WindSystem.h"

class WeatherService {
public:
    bool Initialize() { return m_wind.Initialize(); }
    void Shutdown() {}
    // The two frame steps of the renderer's update.
    void FrameStep() {}
    void UpdateStep() {}
    WindSystem& GetWindSystem() { return m_wind; }

private:
    WindSystem m_wind;
};
