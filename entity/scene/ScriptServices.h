#pragma once
// Gives the script system the shared services of this folder: the request flags (sub-manager 0),
// the event hold (sub-manager 4), the scene controller list and the scene-option list. The script
// system owns them from then on. Main thread, start-up only.
class AllocatorRef;
class ScriptSystem;

// False when any of them cannot be made (the script system keeps what it had).
bool InstallScriptServices(ScriptSystem& scripts, AllocatorRef* allocator);
