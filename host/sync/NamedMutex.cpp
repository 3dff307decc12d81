#include "host/sync/NamedMutex.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace host {

NamedMutex::~NamedMutex()
{
    Close();
}

std::string NamedMutex::PathOf(const char* name)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    std::string path = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    path += "/torvale-mutex-";
    for (const char* c = name; *c != '\0'; ++c)
        path += (*c == '\\' || *c == '/') ? '_' : *c;
    return path;
}

bool NamedMutex::OpenFile(const char* name, bool create)
{
    Close();
    if (name == nullptr || name[0] == '\0')
        return false;
    const std::string path = PathOf(name);
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
    m_file = ::open(path.c_str(), flags, 0666);
    return m_file >= 0;
}

bool NamedMutex::Create(const char* name)
{
    return OpenFile(name, true);
}

bool NamedMutex::Open(const char* name)
{
    return OpenFile(name, false);
}

bool NamedMutex::Wait(uint32_t timeoutMs)
{
    if (m_file < 0)
        return false;
    if (m_held)
        return true;
    if (timeoutMs == 0xFFFFFFFFu) {
        while (::flock(m_file, LOCK_EX) != 0) {
            if (errno != EINTR)
                return false;
        }
        m_held = true;
        return true;
    }
    // flock has no time-out: poll without blocking until the time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(m_file, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool NamedMutex::Release()
{
    if (m_file < 0 || !m_held)
        return false;
    ::flock(m_file, LOCK_UN);
    m_held = false;
    return true;
}

void NamedMutex::Close()
{
    if (m_file < 0)
        return;
    Release();
    ::close(m_file);
    m_file = -1;
}

}  // namespace host
