#pragma once
// Writes small test movies with FFmpeg's own encoders: frames of a gradient whose luma rises by
// 8 a frame, so a reader can tell roughly which frame it shows.
#include <cstdint>
#include <string>

// An MPEG-4 Part 2 movie in an AVI file; false when it could not be written.
bool WriteTestMovie(const std::string& fileName, int32_t width, int32_t height, int32_t frameCount,
                    int32_t framesPerSecond);
