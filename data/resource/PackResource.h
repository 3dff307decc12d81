#pragma once
// PackResource: one mounted pack archive. Its load steps read the pack's header and index and
// hand them to the storage system, from which point every member is found by name; packs
// mounted by ResourceManager::MountPack also mount their language and quality companions.
// Created on the main thread during start-up; stays mounted until shutdown.
#include "data/resource/Resource.h"

#include <memory>

class StoragePack;

class PackResource final : public Resource
{
public:
    static constexpr uint64_t kFixedHeaderSize = 1024;

    PackResource(bool mounted, const char* folder);
    ~PackResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    // Factories: mounted packs (ResourceManager::MountPack) and companions.
    static Resource* CreateMounted(void* bound, void* userData);
    static Resource* CreateCompanion(void* bound, void* userData);

    int32_t Update() override;
    void Unload() override;
    void BeforeReload(const void* data, uint64_t size) override;
    uint64_t GetMemorySize() override;

    StoragePack* GetPack() const { return m_pack.get(); }
    Resource* GetLanguageCompanion() const { return m_languageCompanion; }
    Resource* GetQualityCompanion() const { return m_qualityCompanion; }

private:
    static constexpr int32_t kStepReadFixed = 4;
    static constexpr int32_t kStepReadHeader = 6;
    static constexpr int32_t kStepClose = 7;
    static constexpr int32_t kStepRegister = 8;
    static constexpr int32_t kStepCompanions = 9;

    int32_t ResolveFile();
    Resource* MountCompanion(const char* infix);

    std::unique_ptr<StoragePack> m_pack;
    uint8_t* m_header = nullptr;
    uint64_t m_headerAllocated = 0;
    Resource* m_languageCompanion = nullptr;
    Resource* m_qualityCompanion = nullptr;
    char m_folder[16] = {};
    bool m_mounted;
    bool m_registered = false;
};
