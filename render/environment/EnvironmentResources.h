#pragma once
// The path of the environment texture the renderer waits for before its first frame. The
// environment renderer names its own; until then the content (or a test) sets it. Empty: no
// texture, nothing to wait for. Main thread, before the renderer starts.
void SetEnvironmentTexturePath(const char* path);
const char* GetEnvironmentTexturePath();
