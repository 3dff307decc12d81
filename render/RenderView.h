#pragma once
// RenderView: one view the renderer draws (a screen or an off-screen target), known here by its
// number and size. Owned by the renderer's view table.
#include <cstdint>

class RenderView {
public:
    RenderView(uint8_t number, uint32_t width, uint32_t height) : m_number(number), m_width(width), m_height(height) {}

    uint8_t GetNumber() const { return m_number; }
    void GetSize(uint32_t* width, uint32_t* height) const
    {
        *width = m_width;
        *height = m_height;
    }

private:
    uint8_t m_number;
    uint32_t m_width;
    uint32_t m_height;
};
