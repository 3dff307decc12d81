#include "gpu/DescriptorViewCache.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace descriptor_view_cache_test {

using namespace host::gpu;

// Hands out indices 1, 2, 3 ... (render targets in heap 2) and records what it freed.
class FakeViews : public DescriptorViewSource {
public:
    int32_t CreateView(Kind kind, Resource*, const ViewDesc&) override
    {
        if (refuse)
            return -1;
        ++created;
        return ++next | (kind == Kind::kRenderTarget ? (2 << 28) : 0);
    }
    void FreeView(int32_t index) override { freed.push_back(index); }

    bool refuse = false;
    int32_t next = 0;
    int created = 0;
    std::vector<int32_t> freed;
};

class DescriptorViewCacheTest : public ::testing::Test {
protected:
    DescriptorViewCacheTest() : device(Device::Create()) {}
    ~DescriptorViewCacheTest() override { device->Release(); }

    Resource* Texture()
    {
        ResourceDesc desc;
        desc.dimension = ResourceDimension::kTexture2D;
        desc.width = 4;
        desc.height = 4;
        desc.format = kFormatR8G8B8A8Unorm;
        Resource* resource = nullptr;
        EXPECT_EQ(device->CreateCommittedResource(HeapType::kDefault, desc, 0, nullptr, &resource), kOk);
        return resource;
    }

    Device* device;
    FakeViews views;
    DescriptorViewCache cache{&views};
};

TEST_F(DescriptorViewCacheTest, RequestsShareADescriptorPerResourceAndDescriptionByte)
{
    Resource* a = Texture();
    Resource* b = Texture();
    ViewDesc desc;
    desc.format = kFormatR8G8B8A8Unorm;
    const int32_t first = cache.GetShaderResourceView(a, desc);
    EXPECT_EQ(cache.GetShaderResourceView(a, desc), first);
    EXPECT_NE(cache.GetShaderResourceView(b, desc), first);
    ViewDesc other = desc;
    other.planeSlice = 1;
    EXPECT_NE(cache.GetShaderResourceView(a, other), first);
    // The same pair under another view kind is another descriptor.
    EXPECT_NE(cache.GetUnorderedAccessView(a, desc), first);
    EXPECT_EQ(views.created, 4);
    a->Release();
    b->Release();
}

TEST_F(DescriptorViewCacheTest, AViewUnusedForThreeFramesIsReleasedAndMadeAgainLater)
{
    Resource* a = Texture();
    ViewDesc desc;
    for (int frame = 0; frame < 10; ++frame)
        cache.Age();
    ASSERT_EQ(cache.CurrentFrame(), 10u);
    const int32_t index = cache.GetRenderTargetView(a, desc);
    cache.Age();  // frame 10
    cache.Age();  // 11
    cache.Age();  // 12
    EXPECT_TRUE(views.freed.empty());
    cache.Age();  // 13: released
    ASSERT_EQ(views.freed.size(), 1u);
    EXPECT_EQ(views.freed[0], index);
    EXPECT_NE(cache.GetRenderTargetView(a, desc), index);
    EXPECT_EQ(views.created, 2);
    a->Release();
}

TEST_F(DescriptorViewCacheTest, AViewThatCannotBeMadeIsNotCached)
{
    Resource* a = Texture();
    views.refuse = true;
    EXPECT_EQ(cache.GetDepthStencilView(a, ViewDesc()), -1);
    EXPECT_EQ(cache.EntryCount(), 0u);
    views.refuse = false;
    EXPECT_NE(cache.GetDepthStencilView(a, ViewDesc()), -1);
    a->Release();
}

TEST_F(DescriptorViewCacheTest, ANewResourceAtADestroyedOnesAddressGetsItsOwnDescriptor)
{
    Resource* old = Texture();
    ViewDesc desc;
    const int32_t stale = cache.GetUnorderedAccessView(old, desc);
    const void* address = old;
    old->Release();
    // The allocator gives the freed block back to the next object of its size.
    Resource* reused = nullptr;
    std::vector<Resource*> others;
    for (int attempt = 0; attempt < 64 && reused == nullptr; ++attempt) {
        Resource* made = Texture();
        if (static_cast<const void*>(made) == address)
            reused = made;
        else
            others.push_back(made);
    }
    for (Resource* other : others)
        other->Release();
    if (reused == nullptr)
        GTEST_SKIP() << "no resource was made at the destroyed one's address";
    EXPECT_NE(cache.GetUnorderedAccessView(reused, desc), stale);
    EXPECT_EQ(views.created, 2);
    reused->Release();
}

TEST_F(DescriptorViewCacheTest, ClearGivesEveryDescriptorBack)
{
    Resource* a = Texture();
    cache.GetShaderResourceView(a, ViewDesc());
    cache.GetRenderTargetView(a, ViewDesc());
    cache.Clear();
    EXPECT_EQ(views.freed.size(), 2u);
    EXPECT_EQ(cache.EntryCount(), 0u);
    a->Release();
}

}  // namespace descriptor_view_cache_test
