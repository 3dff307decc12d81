#include "game/app/GameCursors.h"

#include "host/window/Cursor.h"
#include "platform/input/InputSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kSize = 32;

// A pointer drawn in code (there is no resource file): a light arrowhead with a dark rim;
// `busy` adds a ring beside it.
std::vector<uint8_t> DrawCursor(bool busy)
{
    std::vector<uint8_t> rgba(kSize * kSize * 4, 0);
    auto put = [&rgba](int32_t x, int32_t y, uint8_t shade) {
        uint8_t* pixel = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        pixel[0] = pixel[1] = pixel[2] = shade;
        pixel[3] = 255;
    };
    for (int32_t y = 0; y < 20; ++y) {
        const int32_t width = y < 14 ? y / 2 + 1 : 14 - y + 7;
        for (int32_t x = 0; x <= width && x < kSize; ++x)
            put(x, y, x == 0 || x == width || y == 19 ? 16 : 240);
    }
    if (busy) {
        for (int32_t y = 16; y < kSize; ++y) {
            for (int32_t x = 16; x < kSize; ++x) {
                const int32_t dx = x - 24;
                const int32_t dy = y - 24;
                const int32_t d = dx * dx + dy * dy;
                if (d >= 20 && d <= 49)
                    put(x, y, d <= 30 ? 60 : 220);
            }
        }
    }
    return rgba;
}

}  // namespace

void LoadGameCursors()
{
    InputSystem* input = InputSystem::Get();
    if (input == nullptr)
        return;
    CursorState& cursor = input->GetCursorState();
    const struct {
        uint32_t slot;
        bool busy;
    } cursors[] = {{0, false}, {1, true}};
    for (const auto& entry : cursors) {
        if (entry.slot >= CursorState::kShapeCount || cursor.shapes[entry.slot] != host::kNoCursor)
            return;
        const std::vector<uint8_t> pixels = DrawCursor(entry.busy);
        cursor.shapes[entry.slot] = host::CreateCursorFromImage(pixels.data(), kSize, kSize, 0, 0);
    }
    cursor.shape = 0;
    cursor.ApplyCursor();
    cursor.flags |= CursorState::kVisible;
    cursor.ApplyCursor();
}
