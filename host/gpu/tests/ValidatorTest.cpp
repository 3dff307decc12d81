#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/testing/DeviceFixture.h"

namespace host::gpu {
namespace {

using testing::AnyErrorMentions;

class ValidatorTest : public testing::DeviceFixture {
protected:
    void Barrier(CommandQueue* queue, Resource* resource, uint32_t before, uint32_t after,
                 CommandListType type = CommandListType::kDirect)
    {
        CommandList* list = OpenList(type);
        ResourceBarrier barrier{BarrierType::kTransition, 0, resource, kAllSubresources, before, after};
        list->ResourceBarrier(1, &barrier);
        CloseAndExecute(queue, list);
        Finish(queue);
    }

    Resource* Texture(uint32_t flags = 0, const char* name = "texture")
    {
        return MakeResource(Texture2DDesc(16, 16, kFormatR8G8B8A8Unorm, 1, 1, flags), HeapType::kDefault, kStateCommon, name);
    }
};

TEST_F(ValidatorTest, AWrongBeforeStateIsReported)
{
    Resource* texture = Texture(kResourceFlagAllowRenderTarget, "scene");
    Barrier(direct, texture, kStateCommon, kStateRenderTarget);
    Barrier(direct, texture, kStatePixelShaderResource, kStateCommon);
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "barrier before-state 0x80 of 'scene' subresource 0 differs from its state 0x4");
}

struct PromotionCase {
    const char* name;
    uint32_t flags;
    uint32_t before;
    bool reported;
};

TEST_F(ValidatorTest, PromotionFromCommon)
{
    const PromotionCase cases[] = {
        {"texture to pixel shader resource", 0, kStatePixelShaderResource, false},
        {"texture to copy dest", 0, kStateCopyDest, false},
        {"texture to render target", kResourceFlagAllowRenderTarget, kStateRenderTarget, true},
        {"texture to unordered access", kResourceFlagAllowUnorderedAccess, kStateUnorderedAccess, true},
        {"simultaneous texture to render target", kResourceFlagAllowRenderTarget | kResourceFlagAllowSimultaneousAccess,
         kStateRenderTarget, false},
    };
    for (const PromotionCase& c : cases) {
        Resource* texture = Texture(c.flags, c.name);
        Barrier(direct, texture, c.before, kStateCopySource);
        EXPECT_EQ(TakeErrors().size(), c.reported ? 1u : 0u) << c.name;
    }
    Resource* buffer = MakeResource(BufferDesc(256), HeapType::kDefault, kStateCommon, "buffer");
    Barrier(direct, buffer, kStateUnorderedAccess, kStateCopySource);
    Barrier(direct, buffer, kStateIndexBuffer, kStateCommon);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ValidatorTest, DecayAtTheEndOfABatch)
{
    // A buffer decays to COMMON even from an explicit state.
    Resource* buffer = MakeResource(BufferDesc(256), HeapType::kDefault, kStateCommon, "buffer");
    Barrier(direct, buffer, kStateCommon, kStateCopyDest);
    Barrier(direct, buffer, kStateCommon, kStateVertexAndConstantBuffer);
    EXPECT_TRUE(TakeErrors().empty());

    // A texture moved explicitly keeps its state ...
    Resource* kept = Texture(0, "kept");
    Barrier(direct, kept, kStateCommon, kStatePixelShaderResource);
    Barrier(direct, kept, kStateCommon, kStateCopyDest);
    EXPECT_EQ(TakeErrors().size(), 1u);

    // ... one promoted to a read state by a copy decays ...
    Resource* promoted = Texture(0, "promoted");
    Resource* readback = MakeResource(Texture2DDesc(16, 16, kFormatR8G8B8A8Unorm), HeapType::kDefault, kStateCopyDest, "dest");
    CommandList* list = OpenList();
    TextureCopyLocation from{promoted, TextureCopyType::kSubresourceIndex, 0, {}};
    TextureCopyLocation to{readback, TextureCopyType::kSubresourceIndex, 0, {}};
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    CloseAndExecute(direct, list);
    Finish(direct);
    Barrier(direct, promoted, kStateCommon, kStatePixelShaderResource);

    // ... and so does any texture used on a copy queue.
    Resource* copied = Texture(0, "copied");
    Barrier(copy, copied, kStateCommon, kStateCopyDest, CommandListType::kCopy);
    Barrier(direct, copied, kStateCommon, kStatePixelShaderResource);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ValidatorTest, UseInAStateThatCannotBePromotedIsReported)
{
    Resource* source = Texture(kResourceFlagAllowRenderTarget, "source");
    Resource* destination = Texture(0, "destination");
    Barrier(direct, source, kStateCommon, kStateRenderTarget);
    CommandList* list = OpenList();
    TextureCopyLocation from{source, TextureCopyType::kSubresourceIndex, 0, {}};
    TextureCopyLocation to{destination, TextureCopyType::kSubresourceIndex, 0, {}};
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    CloseAndExecute(direct, list);
    Finish(direct);
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(AnyErrorMentions(errors, "'source' subresource 0 in state 0x4 (needs 0x800)"));
}

TEST_F(ValidatorTest, AnUnclosedListIsReportedAndNotRun)
{
    Resource* a = MakeResource(BufferDesc(16), HeapType::kUpload, kStateGenericRead, "a");
    Resource* b = MakeResource(BufferDesc(16), HeapType::kReadback, kStateCopyDest, "b");
    a->Bytes()[0] = 9;
    CommandList* list = OpenList(CommandListType::kDirect, "open");
    list->CopyBufferRegion(b, 0, a, 0, 16);
    direct->ExecuteCommandLists(1, &list);
    Finish(direct);
    EXPECT_EQ(b->Bytes()[0], 0);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"command list 'open' executed without Close"});
    EXPECT_EQ(list->Close(), kOk);
}

TEST_F(ValidatorTest, AnAllocatorResetWhileItsListIsInFlightIsReported)
{
    CommandAllocator* allocator = nullptr;
    ASSERT_EQ(device->CreateCommandAllocator(CommandListType::kDirect, &allocator), kOk);
    Keep(allocator);
    allocator->SetName("frame");
    CommandList* list = nullptr;
    ASSERT_EQ(device->CreateCommandList(0, CommandListType::kDirect, allocator, nullptr, &list), kOk);
    Keep(list);
    EXPECT_EQ(list->Close(), kOk);
    Fence* gate = nullptr;
    ASSERT_EQ(device->CreateFence(0, 0, &gate), kOk);
    Keep(gate);
    direct->Wait(gate, 1);
    direct->ExecuteCommandLists(1, &list);
    EXPECT_EQ(allocator->Reset(), kFail);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"command allocator 'frame' reset while its list is in flight"});
    gate->Signal(1);
    EXPECT_EQ(allocator->Reset(), kOk);
    // Resetting the list itself while its batch waits is allowed: the batch was taken at execute.
    EXPECT_EQ(list->Reset(allocator, nullptr), kOk);
    EXPECT_EQ(list->Close(), kOk);
}

TEST_F(ValidatorTest, ARawBufferViewMustBeTypeless)
{
    Resource* buffer = MakeResource(BufferDesc(1024));
    DescriptorHeap* heap = nullptr;
    ASSERT_EQ(device->CreateDescriptorHeap({DescriptorHeapType::kCbvSrvUav, 4, 0, 0}, &heap), kOk);
    Keep(heap);
    ViewDesc raw;
    raw.viewDimension = 1;
    raw.countOrMipLevels = 256;
    raw.flags = 1;
    struct Case {
        uint32_t format;
        bool reported;
    };
    for (const Case& c : {Case{kFormatR32Typeless, false}, Case{kFormatR32Uint, true}}) {
        raw.format = c.format;
        device->CreateUnorderedAccessView(buffer, nullptr, &raw, heap->GetCPUDescriptorHandleForHeapStart());
        device->CreateShaderResourceView(buffer, &raw, heap->GetCPUDescriptorHandleForHeapStart());
        const std::vector<std::string> errors = TakeErrors();
        EXPECT_EQ(errors.size(), c.reported ? 2u : 0u) << c.format;
        EXPECT_EQ(AnyErrorMentions(errors, "R32_TYPELESS"), c.reported);
    }
}

}  // namespace
}  // namespace host::gpu
