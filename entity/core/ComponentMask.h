#pragma once
// ComponentTypeIndex and ComponentMask. A component type's index is 1-based (1 to 96) and
// fixed at start-up; bit (index - 1) of a 96-bit mask says that an entity (or a handle) has a
// component of that type. Indices outside 1 to 96 are refused everywhere: they test false and
// set nothing. Plain values.
#include <bit>
#include <cstdint>
#include <initializer_list>

using ComponentTypeIndex = uint32_t;

constexpr ComponentTypeIndex kMaxComponentTypes = 96;

// The index of component class T, assigned when the entity manager registers the types (0
// before). One global per type.
template <class T>
inline ComponentTypeIndex g_componentTypeIndex = 0;

constexpr bool IsValidComponentType(ComponentTypeIndex index)
{
    return index >= 1 && index <= kMaxComponentTypes;
}

struct ComponentMask {
    uint64_t words[2] = {0, 0};

    static ComponentMask Of(std::initializer_list<ComponentTypeIndex> indices)
    {
        ComponentMask mask;
        for (ComponentTypeIndex index : indices) {
            mask.Set(index);
        }
        return mask;
    }

    void Set(ComponentTypeIndex index)
    {
        if (IsValidComponentType(index)) {
            words[(index - 1) / 64] |= uint64_t(1) << ((index - 1) % 64);
        }
    }
    bool Test(ComponentTypeIndex index) const
    {
        return IsValidComponentType(index) && ((words[(index - 1) / 64] >> ((index - 1) % 64)) & 1) != 0;
    }
    uint32_t Count() const { return static_cast<uint32_t>(std::popcount(words[0]) + std::popcount(words[1])); }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }
    void IntersectWith(const ComponentMask& other)
    {
        words[0] &= other.words[0];
        words[1] &= other.words[1];
    }
    void Merge(const ComponentMask& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
    }
    bool operator==(const ComponentMask& other) const = default;
};
