#pragma once
// The paths of the two resources the scene-wide bindings wait for before the renderer's first
// frame (the first one's texture is bound in slot 0). The lighting renderer names its own; until
// then the content (or a test) sets them. Empty: nothing to wait for. Main thread, before the
// renderer starts.
void SetSceneBindingResourcePaths(const char* first, const char* second);
const char* GetSceneBindingResourcePath(unsigned index);
