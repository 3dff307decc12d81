// The path language rules and the re-targeting of localised resources when a language changes.
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "platform/core/Language.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

uint32_t TextLanguage()
{
    const LanguageSettings* settings = LanguageSettings::Get();
    return settings != nullptr ? static_cast<uint32_t>(settings->GetLanguage()) : 1u;
}

bool StartsWith(const char* path, const char* prefix, uint64_t length)
{
    return prefix == nullptr || std::strncmp(path, prefix, length) == 0;
}

bool IsPack(const Resource* resource)
{
    const char* extension = ResourceManager::FindExtension(resource->GetPath());
    return extension != nullptr && std::strcmp(extension, "pac") == 0;
}

uint32_t VoiceLanguage(void*)
{
    return static_cast<uint32_t>(GetVoiceLanguageHooks().current);
}

void RetargetVoice(const char* prefix, uint64_t length)
{
    if (ResourceManager* manager = ResourceManager::Get())
        manager->RetargetLanguage(prefix, length);
}

void OnTextLanguageChanged(void*, void*, const LanguageChange&)
{
    if (ResourceManager* manager = ResourceManager::Get())
        manager->RetargetAllLanguages();
}

// The settings object the change listener was added to: one listener serves every manager.
const LanguageSettings* g_listenedSettings = nullptr;

} // namespace

void ListenToLanguageChanges()
{
    LanguageSettings* settings = LanguageSettings::Get();
    if (settings == nullptr || settings == g_listenedSettings)
        return;
    LanguageListener listener;
    listener.callback = &OnTextLanguageChanged;
    if (settings->AddListener(listener) >= 0)
        g_listenedSettings = settings;
}

Result ResourceManager::RegisterVoiceLanguageRules(bool demoBuild)
{
    const PathLanguageSource voice{&VoiceLanguage, nullptr};
    static const char* const kFullPacks[] = {"0024.", "2003.", "3003.", "sound/voice/"};
    static const char* const kDemoPacks[] = {"0002.", "sound/voice/"};
    for (const char* prefix : demoBuild ? std::vector<const char*>(std::begin(kDemoPacks), std::end(kDemoPacks))
                                        : std::vector<const char*>(std::begin(kFullPacks), std::end(kFullPacks))) {
        const Result r = RegisterPathLanguageRule(voice, prefix);
        if (Failed(r))
            return r;
    }
    GetVoiceLanguageHooks().retarget = &RetargetVoice;
    return 0;
}

uint32_t ResourceManager::ApplyPathLanguage(const char* path) const
{
    for (const PathLanguageRule& rule : m_languageRules) {
        if (std::strncmp(path, rule.prefix.c_str(), rule.prefix.size()) == 0)
            return rule.source() & 0xF;
    }
    return TextLanguage() & 0xF;
}

void ResourceManager::ApplyLanguage(Resource* resource)
{
    const ResourceManager* manager = Get();
    resource->SetLanguage(manager != nullptr ? manager->ApplyPathLanguage(resource->GetPath()) : TextLanguage());
}

Result ResourceManager::RegisterPathLanguageRule(const PathLanguageSource& source, const char* prefix)
{
    if (prefix == nullptr)
        return ReportResult("ResourceManager::RegisterPathLanguageRule", nullptr, kResultResourceBadArgument,
                            kLevelError);
    for (const PathLanguageRule& rule : m_languageRules) {
        if (rule.prefix == prefix)
            return ReportResult(prefix, nullptr, kResultResourceRuleExists, kLevelError);
    }
    m_languageRules.push_back(PathLanguageRule{source, prefix});
    const uint32_t language = source();
    if (language == TextLanguage())
        return 0;
    std::vector<Resource*> collected = CollectLocalised(prefix, std::strlen(prefix));
    for (Resource* resource : collected) {
        resource->SetLanguage(language & 0xF);
        resource->Reload(nullptr, 0);
        resource->Release();
    }
    return 0;
}

std::vector<Resource*> ResourceManager::CollectLocalised(const char* prefix, uint64_t length)
{
    std::vector<Resource*> collected;
    for (uint32_t b = 0; b < ResourceBucketSet::kBucketCount; ++b) {
        ResourceBucketSet::Bucket& bucket = m_table.At(b);
        std::shared_lock lock(bucket.lock);
        for (auto& [hash, resource] : bucket.entries) {
            if (resource->HasFlags(Resource::kFlagLocalised) && resource->GetResultState() == Resource::kResultLoaded &&
                StartsWith(resource->GetPath(), prefix, length) && resource->TryAddRef())
                collected.push_back(resource);
        }
    }
    return collected;
}

void ResourceManager::RetargetLanguage(const char* prefix, uint64_t length)
{
    std::vector<Resource*> collected = CollectLocalised(prefix, length);
    std::vector<Resource*> changed;
    for (Resource* resource : collected) {
        const uint32_t language = ApplyPathLanguage(resource->GetPath());
        if (language == resource->GetLanguage()) {
            resource->Release();
            continue;
        }
        resource->SetLanguage(language);
        changed.push_back(resource);
    }
    ReloadRetargeted(changed);
}

void ResourceManager::ReloadRetargeted(std::vector<Resource*>& resources)
{
    // The packs first: the other resources may be read from them.
    for (bool packs : {true, false}) {
        for (Resource*& resource : resources) {
            if (resource == nullptr || IsPack(resource) != packs)
                continue;
            resource->Reload(nullptr, 0);
            resource->Release();
            resource = nullptr;
        }
    }
    resources.clear();
}
