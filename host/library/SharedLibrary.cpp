#include "host/library/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

SharedLibrary::~SharedLibrary()
{
    Close();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

bool SharedLibrary::Open(std::initializer_list<const char*> names)
{
    Close();
    for (const char* name : names) {
        m_handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr) {
            return true;
        }
    }
    return false;
}

void* SharedLibrary::Symbol(const char* name) const
{
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

void SharedLibrary::Close()
{
    if (m_handle != nullptr) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}
