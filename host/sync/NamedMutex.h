#pragma once
// A mutex shared between processes by name. Here it is a lock file in the runtime folder
// ($XDG_RUNTIME_DIR, else /tmp): creating or opening it opens the file, Wait takes an exclusive
// lock on it, Release gives the lock back. The lock is not recursive and belongs to the open
// object, so two objects of one process exclude each other as two processes would.
// One object is used by one thread at a time; the file stays behind (it holds nothing).
#include <cstdint>
#include <string>

namespace host {

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates (or opens when it exists) the mutex of `name`; false when the lock file cannot be
    // made. Characters that cannot stand in a file name ('\\', '/') become '_'.
    bool Create(const char* name);
    // Opens an existing mutex of `name`; false when none was created.
    bool Open(const char* name);
    // Waits up to timeoutMs (0xFFFFFFFF: no limit) for the lock; true when it is held.
    bool Wait(uint32_t timeoutMs = 0xFFFFFFFFu);
    // Gives the lock back; false when this object does not hold it.
    bool Release();
    // Releases a held lock and closes the file.
    void Close();
    bool IsOpen() const { return m_file >= 0; }

    // The lock file of `name` (exposed for tests).
    static std::string PathOf(const char* name);

private:
    bool OpenFile(const char* name, bool create);

    int m_file = -1;
    bool m_held = false;
};

}  // namespace host
