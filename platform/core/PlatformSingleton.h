#pragma once
// The global instance of a platform singleton: created once (a second creation is refused),
// reached through Get, destroyed through the class, which clears the global. Main thread only.
//
//   class SaveManager : public PlatformSingleton<SaveManager> {
//       friend class PlatformSingleton<SaveManager>;
//       SaveManager() = default;
//       ...
//   };
#include <new>

template <class T>
class PlatformSingleton {
public:
    static T* Get() { return s_instance; }
    // Creates the instance; null when one exists or it cannot be allocated.
    static T* Create()
    {
        if (s_instance != nullptr)
            return nullptr;
        s_instance = new (std::nothrow) T();
        return s_instance;
    }
    static void Destroy()
    {
        T* instance = s_instance;
        s_instance = nullptr;
        delete instance;
    }

protected:
    PlatformSingleton() = default;
    ~PlatformSingleton() = default;

private:
    static inline T* s_instance = nullptr;
};
