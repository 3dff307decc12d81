#pragma once
// A shared library opened at run time (for codecs the program can live without). Move-only;
// closes the library when destroyed. Any thread.
#include <initializer_list>

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the first of `names` that loads; false when none does.
    bool Open(std::initializer_list<const char*> names);
    bool IsOpen() const { return m_handle != nullptr; }
    // The address of `name`, null when the library lacks it.
    void* Symbol(const char* name) const;
    void Close();

private:
    void* m_handle = nullptr;
};
