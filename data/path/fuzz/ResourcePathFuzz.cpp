// Fuzz target: resource path normalisation and hashing. The input up to its first NUL is a
// path, the rest an infix. Both normalisers (the resource path's and the resource manager's) must
// agree, and a path must hash like its normalised form, or one file would become two resources.
#include "data/path/PathHash.h"
#include "data/path/ResourcePath.h"
#include "data/resource/ResourceManager.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const size_t pathLength = strnlen(bytes, size);
    // Each text in an allocation of exactly its size, terminator included.
    auto path = std::make_unique<char[]>(pathLength + 1);
    std::memcpy(path.get(), bytes, pathLength);
    path[pathLength] = '\0';
    const size_t infixAt = pathLength < size ? pathLength + 1 : size;
    const size_t infixLength = strnlen(bytes + infixAt, size - infixAt);
    auto infix = std::make_unique<char[]>(infixLength + 1);
    std::memcpy(infix.get(), bytes + infixAt, infixLength);
    infix[infixLength] = '\0';

    ResourcePath resource(path.get());
    const uint32_t hash = HashResourcePath(path.get());
    FuzzCheck(resource.IsEmpty() || HashResourcePath(resource.Text()) == hash);
    FuzzCheck(std::strlen(resource.Text()) == resource.Length());

    char normalised[ResourceManager::kMaxPathLength + 1];
    if (ResourceManager::NormalisePath(path.get(), normalised)) {
        FuzzCheck(HashResourcePath(normalised) == hash);
        FuzzCheck(resource.IsEmpty() == (normalised[0] == '\0'));
        FuzzCheck(resource.IsEmpty() || std::strcmp(normalised, resource.Text()) == 0);
        FuzzCheck(ResourceManager::NeedsNormalising(path.get()) == (std::strcmp(normalised, path.get()) != 0));
        if (const char* extension = ResourceManager::FindExtension(normalised))
            FuzzCheck(extension > normalised && extension <= normalised + std::strlen(normalised));
        char buffer[ResourceManager::kMaxPathLength + 1];
        FuzzCheck(ResourceManager::NormalisedOrNull(path.get(), buffer) != nullptr);
    }

    // The parts of the path and the variants built from them.
    std::string parts = resource.Folder();
    parts += resource.FileName();
    parts += resource.Extension();
    FuzzCheck(std::strlen(resource.FileName()) == resource.FileNameLength());
    GetLanguageIndex(resource.Text());
    char variant[kVariantNameSize];
    InsertBeforeExtension(variant, resource.Text(), infix.get(), infixLength);
    InsertQualityInfixText(variant, resource.Text(), infixLength % 3);
    resource.InsertInfix(infix.get());
    resource.RemoveInfix(infix.get());
    resource.InsertQualityInfix(static_cast<uint32_t>(infixLength % 3));
    FuzzCheck(std::strlen(resource.Text()) == resource.Length());
    ResourcePath moved;
    moved.MoveFrom(resource);
    FuzzCheck(resource.IsEmpty());
    return 0;
}
