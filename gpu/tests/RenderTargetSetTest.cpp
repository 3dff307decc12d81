#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/RenderTargetSet.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/object/GpuLiveList.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kAbsent = TargetLayout::kAbsent;

struct LayoutCase {
    const char* name;
    RenderTargetSetDesc desc;
    bool accepted;
    uint8_t depth, firstColor, firstUav, firstObject;
    uint32_t slots;
};

const LayoutCase kLayoutCases[] = {
    {"colour and depth, one viewport", {1, 1, 2, 0, 0}, true, 3, 4, kAbsent, kAbsent, 6},
    {"no viewports: depth first", {1, 0, 1, 0, 0}, true, 0, 1, kAbsent, kAbsent, 2},
    {"depth only", {1, 1, 0, 0, 0}, true, 3, kAbsent, kAbsent, kAbsent, 4},
    {"kind 1 ignores its UAV fields", {1, 0, 2, 0, 5}, true, 0, 1, kAbsent, kAbsent, 3},
    {"only the low byte of the colour count", {1, 0, 0x101, 0, 0}, true, 0, 1, kAbsent, kAbsent, 2},
    {"kind 2 with UAVs after the colours", {2, 1, 3, 3, 2}, true, 3, 4, 7, kAbsent, 11},
    {"kind 2 seven colours and one UAV", {2, 0, 7, 7, 1}, true, 0, 1, 8, kAbsent, 10},
    {"kind 2 UAV start slot below the colours", {2, 1, 3, 2, 1}, false, 0, 0, 0, 0, 0},
    {"kind 2 eight colours and one UAV", {2, 0, 8, 8, 1}, false, 0, 0, 0, 0, 0},
    {"kind 2 without UAVs ignores the start slot", {2, 0, 3, 0, 0}, true, 0, 1, kAbsent, kAbsent, 4},
    {"nine viewports", {1, 9, 1, 0, 0}, false, 0, 0, 0, 0, 0},
    {"nine colours", {1, 0, 9, 0, 0}, false, 0, 0, 0, 0, 0},
    {"kind 3 list of four", {3, 4, 0, 0, 0}, true, kAbsent, kAbsent, kAbsent, 0, 4},
    {"kind 3 list of five", {3, 5, 0, 0, 0}, false, 0, 0, 0, 0, 0},
    {"kind 3 empty list", {3, 0, 0, 0, 0}, true, kAbsent, kAbsent, kAbsent, kAbsent, 0},
    {"kind 0", {0, 0, 1, 0, 0}, false, 0, 0, 0, 0, 0},
    {"kind 4", {4, 0, 1, 0, 0}, false, 0, 0, 0, 0, 0},
};

}  // namespace

TEST(RenderTargetSetTest, LayoutsFromDescriptions)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        TargetLayout layout;
        ASSERT_EQ(BuildTargetLayout(&layout, c.desc), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(layout.depth, c.depth);
        EXPECT_EQ(layout.firstColor, c.firstColor);
        EXPECT_EQ(layout.firstUav, c.firstUav);
        EXPECT_EQ(layout.firstObject, c.firstObject);
        EXPECT_EQ(layout.SlotCount(), c.slots);
        EXPECT_EQ(layout.uavBlockSize, 16 * layout.uavCount);
    }
}

class RenderTargetSetDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = GpuDevice::Create();
        ASSERT_GE(m_device->Initialize(GpuDeviceDesc()), 0);
        GpuTexture2DDesc desc;
        desc.width = 64;
        desc.height = 32;
        desc.format = 660560;  // RGBA8
        desc.bindFlags = kGpuBindShaderResource | kGpuBindRenderTarget | kGpuBindUnorderedAccess;
        m_texture = CreateGpuTexture(desc);
        ASSERT_NE(m_texture, nullptr);
        m_color = CreateRenderTargetView(m_texture, GpuViewDesc{desc.format});
        m_other = CreateShaderResourceView(m_texture, GpuViewDesc{desc.format});
        ASSERT_NE(m_color, nullptr);
        ASSERT_NE(m_other, nullptr);
        m_liveTail = GpuLiveList::Tail();
    }
    void TearDown() override
    {
        m_other->Release();
        m_color->Release();
        m_texture->Release();
        m_device->Shutdown();
        m_device->ReleaseNativeDevice();
        GpuDevice::Destroy();
    }

    GpuDevice* m_device = nullptr;
    GpuResource* m_texture = nullptr;
    GpuView* m_color = nullptr;
    GpuView* m_other = nullptr;
    GpuObject* m_liveTail = nullptr;
};

TEST_F(RenderTargetSetDeviceTest, SetsHoldTheirViewsUntilReleased)
{
    GpuView* colors[] = {m_color, m_color};
    RenderTargetSet* set = CreateRenderTargetSet(nullptr, colors, m_other, RenderTargetSetDesc{1, 2, 2, 0, 0});
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsLive());
    EXPECT_EQ(set->GetColorView(), m_color);
    EXPECT_EQ(set->GetDepthView(), m_other);
    EXPECT_EQ(set->GetUavResource(0), nullptr);
    EXPECT_EQ(m_color->ReferenceCount(), 3);
    EXPECT_EQ(m_other->ReferenceCount(), 2);
    // No viewports given: the whole first colour target.
    for (uint32_t i = 0; i < 2; ++i) {
        const GpuViewport& v = set->Layout()->Viewports()[i];
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.width, 64.0f);
        EXPECT_EQ(v.height, 32.0f);
        EXPECT_EQ(v.maxDepth, 1.0f);
    }
    set->Release();  // no release queue here: destroyed at once
    EXPECT_EQ(m_color->ReferenceCount(), 1);
    EXPECT_EQ(m_other->ReferenceCount(), 1);
    EXPECT_EQ(GpuLiveList::Tail(), m_liveTail);
}

TEST_F(RenderTargetSetDeviceTest, GivenViewportsAndDepthOnlySets)
{
    const GpuViewport given[] = {{1, 2, 3, 4, 0.25f, 0.5f}};
    RenderTargetSet* set = CreateRenderTargetSet(given, nullptr, m_other, RenderTargetSetDesc{1, 1, 0, 0, 0});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetColorView(), nullptr);
    EXPECT_EQ(set->Layout()->Viewports()[0].width, 3.0f);
    EXPECT_EQ(set->Layout()->Viewports()[0].minDepth, 0.25f);
    set->Release();

    // Depth only without viewports: the size comes from the depth view's texture.
    set = CreateRenderTargetSet(nullptr, nullptr, m_other, RenderTargetSetDesc{1, 1, 0, 0, 0});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Layout()->Viewports()[0].width, 64.0f);
    EXPECT_EQ(set->Layout()->Viewports()[0].height, 32.0f);
    set->Release();

    // Nothing to measure: a zero-sized viewport.
    set = CreateRenderTargetSet(nullptr, nullptr, nullptr, RenderTargetSetDesc{1, 1, 0, 0, 0});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Layout()->Viewports()[0].width, 0.0f);
    set->Release();
    EXPECT_EQ(GpuLiveList::Tail(), m_liveTail);
}

TEST_F(RenderTargetSetDeviceTest, UavSetsAndRefusals)
{
    GpuView* colors[] = {m_color, m_color, m_color, m_color, m_color, m_color, m_color, m_color};
    GpuObject* uavs[] = {nullptr, m_texture};
    RenderTargetSet* set = CreateRenderTargetSetWithUavs(nullptr, colors, nullptr, uavs, RenderTargetSetDesc{2, 0, 1, 1, 2});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetUavResource(0), nullptr);
    EXPECT_EQ(set->GetUavResource(1), m_texture);
    EXPECT_EQ(set->GetUavResource(2), nullptr) << "index equal to the UAV count";
    EXPECT_EQ(m_texture->ReferenceCount(), 4);  // its creator, two views, the set
    set->Release();
    EXPECT_EQ(m_texture->ReferenceCount(), 3);

    GpuView* missing[] = {m_color, nullptr};
    GpuObject* noUavs[] = {nullptr, nullptr};
    struct Refusal {
        const char* name;
        bool withUavs;
        GpuView* const* colors;
        GpuObject* const* uavs;
        RenderTargetSetDesc desc;
    } refusals[] = {
        {"missing colour view", false, missing, nullptr, {1, 0, 2, 0, 0}},
        {"kind 2 through the colour entry point", false, colors, uavs, {2, 0, 1, 1, 2}},
        {"kind 1 through the UAV entry point", true, colors, uavs, {1, 0, 1, 0, 0}},
        {"UAVs none of which is given", true, colors, noUavs, {2, 0, 1, 1, 2}},
        {"UAV start slot 2 below 3 colours", true, colors, uavs, {2, 0, 3, 2, 1}},
        {"eight colours and one UAV", true, colors, uavs + 1, {2, 0, 8, 8, 1}},
        {"nine viewports", false, colors, nullptr, {1, 9, 1, 0, 0}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        RenderTargetSet* refused = r.withUavs ? CreateRenderTargetSetWithUavs(nullptr, r.colors, m_other, r.uavs, r.desc)
                                              : CreateRenderTargetSet(nullptr, r.colors, m_other, r.desc);
        EXPECT_EQ(refused, nullptr);
        EXPECT_EQ(m_color->ReferenceCount(), 1);
        EXPECT_EQ(m_other->ReferenceCount(), 1);
        EXPECT_EQ(m_texture->ReferenceCount(), 3);
        EXPECT_EQ(GpuLiveList::Tail(), m_liveTail);
    }
    EXPECT_EQ(m_device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(RenderTargetSetDeviceTest, TransientSetsLiveInTheFramesUploadMemoryAndHoldNothing)
{
    ASSERT_NE(GpuCommandList::OfCurrentThread(), nullptr);
    GpuView* colors[] = {m_color, m_other};
    const RenderTargetSetDesc desc{1, 1, 2, 0, 0};
    int depthData = 0;
    TransientRenderTargetSet* set = CreateTransientRenderTargetSet(nullptr, colors, &depthData, desc);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->type, 1u);
    ASSERT_NE(set->layout, nullptr);
    const TargetLayout& layout = *set->layout;
    EXPECT_EQ(layout.Object(layout.firstColor), m_color);
    EXPECT_EQ(layout.Object(layout.firstColor + 1), m_other);
    EXPECT_EQ(layout.slots[layout.depth], reinterpret_cast<uintptr_t>(&depthData));
    // Default viewport from the first colour view's texture; no reference taken, nothing listed.
    EXPECT_EQ(layout.Viewports()[0].width, 64.0f);
    EXPECT_EQ(layout.Viewports()[0].height, 32.0f);
    EXPECT_EQ(m_color->ReferenceCount(), 1);
    EXPECT_EQ(GpuLiveList::Tail(), m_liveTail);

    // Refusals: a missing colour view, another kind, a refused description.
    GpuView* missing[] = {m_color, nullptr};
    EXPECT_EQ(CreateTransientRenderTargetSet(nullptr, missing, nullptr, desc), nullptr);
    EXPECT_EQ(CreateTransientRenderTargetSet(nullptr, colors, nullptr, RenderTargetSetDesc{2, 1, 2, 2, 1}), nullptr);
    EXPECT_EQ(CreateTransientRenderTargetSet(nullptr, colors, nullptr, RenderTargetSetDesc{1, 9, 2, 0, 0}), nullptr);

    // Kind 2: colours, then the depth view, then the UAV resources.
    GpuView* views[] = {m_color, nullptr};
    GpuObject* uavs[] = {nullptr, m_texture};
    const GpuViewport given[] = {{1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 1.0f}};
    TransientRenderTargetSet* withUavs = CreateTransientRenderTargetSetWithUavs(given, RenderTargetSetDesc{2, 1, 1, 1, 2}, views, uavs);
    ASSERT_NE(withUavs, nullptr);
    EXPECT_EQ(withUavs->type, 2u);
    EXPECT_EQ(withUavs->layout->Object(withUavs->layout->firstUav + 1), m_texture);
    EXPECT_EQ(withUavs->layout->Viewports()[0].width, 3.0f);
    GpuObject* noUavs[] = {nullptr, nullptr};
    EXPECT_EQ(CreateTransientRenderTargetSetWithUavs(given, RenderTargetSetDesc{2, 1, 1, 1, 2}, views, noUavs), nullptr);
    EXPECT_EQ(CreateTransientRenderTargetSetWithUavs(given, RenderTargetSetDesc{2, 1, 3, 2, 1}, views, uavs), nullptr);
    EXPECT_EQ(m_texture->ReferenceCount(), 3);  // the texture's own and its two views'
}

TEST(RenderTargetSetTest, ATransientSetNeedsTheThreadsUploadMemory)
{
    ASSERT_EQ(GpuCommandList::OfCurrentThread(), nullptr);
    EXPECT_EQ(CreateTransientRenderTargetSet(nullptr, nullptr, nullptr, RenderTargetSetDesc{1, 0, 0, 0, 0}), nullptr);
}
