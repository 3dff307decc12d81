#pragma once
// ResourceFactory: a callable value that makes a new Resource of one kind. Four words: the
// invoker, the target function and two words of bound data. Empty when the target is null.
// Serves both as the factory of a registered kind and as a load's factory override.
class Resource;

struct ResourceFactory
{
    using Target = Resource* (*)(void* bound, void* userData);
    using Invoker = Resource* (*)(const ResourceFactory& self, void* userData);

    Invoker invoker = nullptr;
    Target target = nullptr;
    void* bound = nullptr;
    void* bound2 = nullptr;

    static ResourceFactory Make(Target target, void* bound = nullptr)
    {
        return ResourceFactory{&CallTarget, target, bound, nullptr};
    }
    bool IsEmpty() const { return target == nullptr; }
    Resource* operator()(void* userData) const { return invoker ? invoker(*this, userData) : nullptr; }

private:
    static Resource* CallTarget(const ResourceFactory& self, void* userData) { return self.target(self.bound, userData); }
};
