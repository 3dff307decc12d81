#include "host/upscale/SignedModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace host::upscale {
namespace {

constexpr uint32_t kVendor = 0x10DE;

TEST(SignedModuleTest, OnlyAnIntactRecordOfTheSignerPasses)
{
    const std::vector<uint8_t> good = SignedModuleBytes(kStreamlineModuleName, kVendor);
    ASSERT_GT(good.size(), 16u);
    EXPECT_TRUE(CheckSignatureRecord(good.data(), good.size(), kVendor));

    struct Case {
        const char* what;
        size_t flipAt;  // SIZE_MAX: none
        size_t cut;     // bytes taken off the start
        uint32_t vendor;
    };
    const Case cases[] = {
        {"another signer", SIZE_MAX, 0, 0x1002},
        {"a changed body byte", 0, 0, kVendor},
        {"a changed magic", good.size() - 16, 0, kVendor},
        {"a changed check", good.size() - 1, 0, kVendor},
        {"a cut-off start", SIZE_MAX, 1, kVendor},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.begin() + static_cast<std::ptrdiff_t>(c.cut), good.end());
        if (c.flipAt != SIZE_MAX)
            bytes[c.flipAt - c.cut] ^= 0x40;
        EXPECT_FALSE(CheckSignatureRecord(bytes.data(), bytes.size(), c.vendor)) << c.what;
    }
    EXPECT_FALSE(CheckSignatureRecord(good.data() + good.size() - 15, 15, kVendor)) << "shorter than a record";
    EXPECT_FALSE(CheckSignatureRecord(nullptr, 0, kVendor));
}

TEST(SignedModuleTest, LibrariesLoadFromTheModuleFolderByName)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "torvale_signed_module_test";
    std::filesystem::create_directories(folder);
    SetModuleFolder(folder.string());
    const std::string path = ModuleFolder() + std::string(kXessModuleName);
    EXPECT_EQ(ModuleFolder().back(), '/');

    std::filesystem::remove(path);
    EXPECT_FALSE(VerifyModuleSignature(path, 0x8086)) << "a missing file";
    EXPECT_EQ(LoadModule(path), nullptr);

    ASSERT_TRUE(WriteSignedModule(path, 0x8086));
    EXPECT_TRUE(VerifyModuleSignature(path, 0x8086));
    EXPECT_FALSE(VerifyModuleSignature(path, kVendor));
    Module* module = LoadModule(path);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module->Symbol("xessD3D12Execute"), nullptr);
    EXPECT_EQ(module->Symbol("slInit"), nullptr);
    FreeModule(module);

    const std::string unknown = ModuleFolder() + "other.dll";
    ASSERT_TRUE(WriteSignedModule(unknown, 0x8086));
    EXPECT_EQ(LoadModule(unknown), nullptr) << "a file no stand-in library answers";

    SetModuleFolder("");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace host::upscale
