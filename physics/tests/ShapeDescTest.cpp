#include "physics/ShapeDesc.h"
#include "physics/ShapeDescs.h"
#include "platform/core/RefCountedObject.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemorySystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

class CountedShape final : public RefCountedObject {
public:
    explicit CountedShape(int* destroyed) : m_destroyed(destroyed) {}

protected:
    void Destroy() override
    {
        ++*m_destroyed;
        delete this;
    }

private:
    int* m_destroyed;
};

TEST(ShapeDescTest, ASetterReleasesTheCustomObjectOnce)
{
    int destroyed = 0;
    auto* object = new CountedShape(&destroyed);
    const float scale[3] = {1, 2, 3};
    ShapeDesc desc;
    desc.SetCustomShape(object, scale, false, false, false, false, false);
    object->Release();
    EXPECT_EQ(destroyed, 0);
    desc.SetSphere(0.5f, 7);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(desc.custom, nullptr);
    EXPECT_EQ(desc.kind, ShapeDescKind::Sphere);
    EXPECT_EQ(desc.params.sphere.surface, 7);
    desc.SetSphere(0.5f, 7);
    EXPECT_EQ(destroyed, 1);
}

TEST(ShapeDescTest, SettingTheHeldObjectAgainKeepsItAlive)
{
    int destroyed = 0;
    auto* object = new CountedShape(&destroyed);
    const float scale[3] = {1, 1, 1};
    ShapeDesc desc;
    desc.SetCustomShape(object, scale, false, false, false, false, false);
    object->Release();
    desc.SetCustomShape(object, scale, true, false, true, false, true);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->ReferenceCount(), 1);
    {
        ShapeDesc copy(desc);
        EXPECT_EQ(object->ReferenceCount(), 2);
    }
    EXPECT_EQ(object->ReferenceCount(), 1);
}

TEST(ShapeDescTest, CustomFlagsRebuildTheLowFiveBitsOnly)
{
    const float scale[3] = {1, 1, 1};
    ShapeDesc desc;
    desc.SetCustomShape(nullptr, scale, false, true, false, true, false);
    desc.params.custom.flags |= 0xE0;
    desc.SetCustomShape(nullptr, scale, true, false, true, false, true);
    EXPECT_EQ(desc.params.custom.flags, 0xE0 | 0x15);
}

// Compound arrays come from the shared heap: a C-heap allocator stands in for the test.
class SharedHeapScope {
public:
    SharedHeapScope() : m_previous(GetDefaultSharedAllocator()) { SetDefaultSharedAllocator(&m_heap); }
    ~SharedHeapScope() { SetDefaultSharedAllocator(m_previous); }

private:
    Allocator* m_previous;
    MallocAllocator m_heap;
};

TEST(ShapeDescTest, CompoundsInitialiseTheirChildren)
{
    SharedHeapScope heap;
    ShapeDesc desc;
    ASSERT_TRUE(desc.SetCompound(3));
    ASSERT_NE(desc.BodyChildren(), nullptr);
    ASSERT_NE(desc.params.compound.properties, nullptr);
    EXPECT_EQ(desc.params.compound.count, 3);
    EXPECT_EQ(desc.BodyChildren()[2].motionKind, 1u);
    EXPECT_EQ(desc.BodyChildren()[2].mass, 100.0f);
    EXPECT_EQ(desc.BodyChildren()[2].surfaceAttribute, 255u);
    EXPECT_EQ(desc.params.compound.properties[1].surfaceColour, 0xFFFFFFFFu);
    desc.FreeCompoundArrays(false);
    ASSERT_TRUE(desc.SetPartCompound(2));
    ASSERT_NE(desc.PartChildren(), nullptr);
    EXPECT_EQ(desc.PartChildren()[1].surfaceAttribute, 255u);
    desc.FreeCompoundArrays(true);
    // A count whose size cannot be had leaves null arrays with the count kept.
    ASSERT_TRUE(desc.SetCompound(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(desc.params.compound.count, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(desc.BodyChildren(), nullptr);
    desc.SetEmptyCompound();
    EXPECT_EQ(desc.params.compound.count, 0);
    EXPECT_EQ(CheckedArrayBytes(1 << 30, uint64_t{1} << 40), std::numeric_limits<uint64_t>::max());
}

}  // namespace
