#pragma once
// Callable: a 32-byte type-erased function record {invoker, target, 16 bytes of inline storage}.
// Calling it runs invoker(target, storage, arguments...). A null target means "empty".
// The inline storage holds a small trivially copyable function object (a lambda with at most
// 16 bytes of captures) or a member-function pointer, so a Callable never allocates and can be
// copied byte for byte. Not thread-safe by itself; owners publish it before other threads call it.
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class Signature>
class Callable;

template <class R, class... Args>
class Callable<R(Args...)> {
public:
    using Invoker = R (*)(void* target, void* storage, Args...);

    Callable() = default;
    Callable(Invoker invoker, void* target) : m_invoker(invoker), m_target(target) {}

    // Binds a small trivially copyable function object; it lives in the inline storage.
    template <class F>
    static Callable FromFunctor(F functor) {
        static_assert(sizeof(F) <= kStorageSize, "function object too large for a Callable");
        static_assert(std::is_trivially_copyable_v<F>, "Callable stores only trivially copyable functors");
        static_assert(alignof(F) <= alignof(void*), "over-aligned function object");
        Callable c;
        c.m_invoker = [](void*, void* storage, Args... args) -> R {
            return (*static_cast<F*>(storage))(std::forward<Args>(args)...);
        };
        // Any non-null value marks the record as set; the functor itself sits in the storage.
        c.m_target = &s_functorMarker;
        ::new (static_cast<void*>(c.m_storage)) F(functor);
        return c;
    }

    // Binds a member function of an object: target = the object, storage = the member pointer.
    template <class T, auto Method>
    static Callable FromMethod(T* object) {
        Callable c;
        c.m_invoker = [](void* target, void*, Args... args) -> R {
            return (static_cast<T*>(target)->*Method)(std::forward<Args>(args)...);
        };
        c.m_target = object;
        return c;
    }

    explicit operator bool() const { return m_target != nullptr; }
    bool IsEmpty() const { return m_target == nullptr; }
    void Reset() { *this = Callable(); }

    R operator()(Args... args) { return m_invoker(m_target, m_storage, std::forward<Args>(args)...); }

    Invoker GetInvoker() const { return m_invoker; }
    void* GetTarget() const { return m_target; }

private:
    static constexpr size_t kStorageSize = 16;
    static inline char s_functorMarker = 0;

    Invoker m_invoker = nullptr;
    void* m_target = nullptr;
    alignas(void*) unsigned char m_storage[kStorageSize] = {};
};

static_assert(sizeof(Callable<void()>) == 32, "Callable is a 32-byte record");
