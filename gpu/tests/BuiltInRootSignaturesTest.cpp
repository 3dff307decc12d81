#include "gpu/BuiltInRootSignatures.h"

#include "host/gpu/Device.h"
#include "host/gpu/FaultInjection.h"

#include <gtest/gtest.h>

namespace built_in_root_signatures_test {

using namespace host::gpu;

struct ReportCounter {
    int count = 0;
    int32_t last = 0;
    static void Count(void* context, int32_t result)
    {
        auto* self = static_cast<ReportCounter*>(context);
        ++self->count;
        self->last = result;
    }
};

TEST(BuiltInRootSignaturesTest, TheSixAreComposedFromTheirConstantsTablesAndSampler)
{
    Device* device = Device::Create();
    struct Expected {
        size_t parameters;
        size_t samplers;
    } expected[kBuiltInRootSignatureCount] = {{2, 0}, {3, 1}, {3, 1}, {2, 1}, {3, 0}, {2, 0}};
    for (uint32_t i = 0; i < kBuiltInRootSignatureCount; ++i) {
        RootSignatureRecord record;
        ASSERT_TRUE(CreateBuiltInRootSignature(&record, device, {}, kBuiltInRootSignatures[i])) << i;
        const RootSignature& made = *record.rootSignature;
        EXPECT_EQ(made.Flags(), 0x1Du) << i;
        EXPECT_EQ(made.Parameters().size(), expected[i].parameters) << i;
        EXPECT_EQ(made.StaticSamplers().size(), expected[i].samplers) << i;
        EXPECT_EQ(made.BlobHash(), record.hash) << i;
        for (const RootParameter& parameter : made.Parameters())
            EXPECT_EQ(parameter.visibility, kBuiltInRootSignatures[i].visibility) << i;
        record.rootSignature->Release();
    }
    // Compute scaling: 8 constants at b0, then t0, then one UAV from u0.
    RootSignatureRecord scaling;
    ASSERT_TRUE(CreateBuiltInRootSignature(&scaling, device, {}, kBuiltInRootSignatures[1]));
    const auto& parameters = scaling.rootSignature->Parameters();
    EXPECT_EQ(parameters[0].type, RootParameterType::kConstants);
    EXPECT_EQ(parameters[0].constantCount, 8u);
    EXPECT_EQ(parameters[1].ranges[0].type, DescriptorRangeType::kShaderResource);
    EXPECT_EQ(parameters[2].ranges[0].type, DescriptorRangeType::kUnorderedAccess);
    EXPECT_EQ(parameters[2].ranges[0].count, 1u);
    EXPECT_TRUE(scaling.rootSignature->Reaches(ShaderStage::kCompute, {ShaderBindingKind::kSampler, 0}));
    scaling.rootSignature->Release();
    EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
    device->Release();
}

TEST(BuiltInRootSignaturesTest, OnlyFilterCode0xEMeansNoSampler)
{
    Device* device = Device::Create();
    for (uint32_t code = 0; code < 16; ++code) {
        RootSignatureRecord record;
        const BuiltInRootSignatureDesc desc{ShaderVisibility::kPixel, 0, 0, 0x2A | (code << 6)};
        ASSERT_TRUE(CreateBuiltInRootSignature(&record, device, {}, desc));
        EXPECT_EQ(record.rootSignature->StaticSamplers().size(), code == 0xE ? 0u : 1u) << code;
        record.rootSignature->Release();
    }
    device->Release();
}

TEST(BuiltInRootSignaturesTest, AFailedCreationIsReported)
{
    Device* device = Device::Create();
    device->Faults().FailCreate(CreateCall::kRootSignature, kOutOfMemory);
    ReportCounter reports;
    RootSignatureRecord record;
    EXPECT_FALSE(CreateBuiltInRootSignature(&record, device, {&ReportCounter::Count, &reports}, kBuiltInRootSignatures[0]));
    EXPECT_EQ(reports.count, 1);
    EXPECT_EQ(reports.last, kOutOfMemory);
    EXPECT_EQ(record.rootSignature, nullptr);
    device->Release();
}

}  // namespace built_in_root_signatures_test
