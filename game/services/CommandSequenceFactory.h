#pragma once
// CommandSequenceFactory: makes the command of a step type in its runner's pool. The wait (type 1)
// is built in; the commands that act on the world are registered by the layer that knows the
// world (the entity layer's script services). Types without a command make none. Registration
// happens at start-up on the main thread; Create runs on the main thread.
#include <cstdint>
#include <new>

class Allocator;
class SequenceCommand;

class CommandSequenceFactory {
public:
    static constexpr int32_t kMaxType = 40;
    // Every command fits a block of the runner's command pool.
    static constexpr uint64_t kCommandBlockSize = 64;

    using Construct = SequenceCommand* (*)(void* storage);

    // A command of `type` from `pool` with no context yet; null for a type without a command or
    // when the pool is full (0x96020000 reported).
    static SequenceCommand* Create(Allocator* pool, int32_t type);
    // Destroys a command made by Create and returns its block.
    static void Destroy(Allocator* pool, SequenceCommand* command);

    // Makes `type` build a Command (replacing what it built before).
    template <class Command>
    static void Register(int32_t type)
    {
        static_assert(sizeof(Command) <= kCommandBlockSize, "a command fits one block of its runner's pool");
        RegisterConstruct(type, [](void* storage) -> SequenceCommand* { return ::new (storage) Command(); });
    }
    static void RegisterConstruct(int32_t type, Construct construct);
    // Forgets every registered command but the built-in ones.
    static void ResetRegistrations();
};
