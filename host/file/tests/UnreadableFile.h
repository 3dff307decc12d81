#pragma once
// Makes a file that the calling thread cannot read, even when the tests run as root: the file
// loses every permission and, while the guard lives, the calling thread gives up the rights
// that let root read a file whatever its permissions. Threads started by the calling thread
// meanwhile are refused too; other threads are not touched. The rights come back at the end.
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host::test {

class UnreadableFile {
public:
    explicit UnreadableFile(std::string path) : m_path(std::move(path))
    {
        ::chmod(m_path.c_str(), 0);
        if (::syscall(SYS_capget, &m_header, m_saved) == 0) {
            __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
        }
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_refused = fd < 0 && errno == EACCES;
        if (fd >= 0)
            ::close(fd);
    }
    ~UnreadableFile()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
        ::chmod(m_path.c_str(), 0644);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // False when this process could still read it (a test then says why it skips).
    bool IsRefused() const { return m_refused; }

private:
    std::string m_path;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
    bool m_refused = false;
};

}  // namespace host::test
