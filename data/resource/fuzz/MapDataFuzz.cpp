// Fuzz target: the five map-data kinds (".epb", ".mgb", ".veb", ".vglb", ".emcb") loading bytes
// from outside. The first byte picks the kind (modulo 5); the rest is the file, copied to a
// block of exactly its size so that any read past it is seen. The ".epb" kind reads in its
// steps through a memory request; the others read the file whole.
#include "data/resource/EmcbResource.h"
#include "data/resource/EpbResource.h"
#include "data/resource/MergeGridResource.h"
#include "data/resource/VebResource.h"
#include "data/resource/VglbResource.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

template <class Kind>
Kind* Load(const uint8_t* data, size_t size, bool stepped)
{
    auto* resource = new Kind();
    resource->SetPath("map/m00/fuzz.bin");
    if (stepped)
        resource->SetFlags(Resource::kFlagCopyMemory);
    resource->LoadFromMemoryNow(data, size);
    const int32_t state = resource->GetResultState();
    FuzzCheck(state == Resource::kResultLoaded || state == Resource::kResultFailed);
    return resource;
}

void Epb(const uint8_t* data, size_t size)
{
    EpbResource* epb = Load<EpbResource>(data, size, true);
    if (epb->GetResultState() == Resource::kResultLoaded) {
        // Every array it kept lies within the file.
        for (uint32_t i = 0; i < 4; ++i)
            FuzzCheck(uint64_t{epb->GetRecordCount(i)} * EpbResource::kRecordSize <= size);
        for (const EpbResource::NamedEntry& entry : epb->GetNamedEntries())
            FuzzCheck(entry.name.Length() < size);
    }
    epb->Release();
}

void MergeGrid(const uint8_t* data, size_t size)
{
    MergeGridResource* grid = Load<MergeGridResource>(data, size, false);
    if (grid->GetResultState() == Resource::kResultLoaded && size >= 8) {
        float x;
        float z;
        std::memcpy(&x, data, 4);
        std::memcpy(&z, data + 4, 4);
        (void)grid->CellIndexAt(x, z);
        (void)grid->HasKey(static_cast<uint32_t>(size), data[0]);
    }
    grid->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
    if (inputSize < 2)
        return 0;
    const size_t size = inputSize - 1;
    std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    std::memcpy(file.get(), input + 1, size);
    switch (input[0] % 5) {
    case 0: Epb(file.get(), size); break;
    case 1: MergeGrid(file.get(), size); break;
    case 2: Load<VebResource>(file.get(), size, false)->Release(); break;
    case 3: Load<VglbResource>(file.get(), size, false)->Release(); break;
    default: Load<EmcbResource>(file.get(), size, false)->Release(); break;
    }
    return 0;
}
