// Fuzz target: the model-set (".ssb") loader and the model extension block ("MCEX") reader on
// bytes from outside. The first byte picks the parser (even: model set, odd: extension block);
// the rest is the file, copied to a block of exactly its size so that any read past it is seen.
// No resource manager runs: the files a model set names are not requested.
#include <cstdint>
#include <cstring>
#include <memory>

#include "entity/model/ExtendedModelResource.h"
#include "entity/model/ModelSetRecords.h"
#include "entity/model/ModelSetResource.h"
#include "tools/fuzz/FuzzCheck.h"

namespace {

uint32_t WalkNodes(const uint8_t* node)
{
    uint32_t count = 1;
    (void)ModelSetResource::GetAttachNameCount(node);
    (void)model_set::ParentAttachName(node)[0];
    for (int32_t i = 0; i < model_set::ChildCount(node); ++i) {
        count += WalkNodes(model_set::Child(node, i));
    }
    return count;
}

void ModelSet(const uint8_t* data, size_t size)
{
    auto* set = new ModelSetResource();
    set->SetPath("chara/fuzz/set.ssb");
    set->LoadFromMemoryNow(data, size);
    const int32_t state = set->GetResultState();
    FuzzCheck(state == Resource::kResultLoaded || state == Resource::kResultFailed);
    if (state == Resource::kResultLoaded) {
        uint32_t nodes = 0;
        for (uint32_t r = 0; r < set->GetRootCount(); ++r) {
            nodes += WalkNodes(set->GetRoot(r));
        }
        FuzzCheck(nodes == set->GetNodeCount());
        FuzzCheck(set->GetTransformCount() == set->GetModelNodeCount());
        (void)set->FindKeyedRecord(static_cast<int32_t>(size));
    }
    set->Release();
}

void Extension(uint8_t* data, size_t size)
{
    auto* model = new ExtendedModelResource();
    model->SetPath("chara/fuzz/model.mdl");
    model->AttachExtension(data, static_cast<uint32_t>(size));
    FuzzCheck(model->GetExtensionBlock() == nullptr || ExtendedModelResource::IsBlockInRange(data, size));
    (void)model->GetPhysicsValue(48);
    const uint32_t records = model->GetRootRecordCount();
    if (records > 0) {
        (void)model->GetRootRecord(records - 1)[36];
        ModelResource::Locator locator;
        FuzzCheck(model->GetLocator(records - 1, &locator) && std::strlen(locator.boneName) < size);
    }
    model->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
    if (inputSize < 2) {
        return 0;
    }
    const size_t size = inputSize - 1;
    std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    std::memcpy(file.get(), input + 1, size);
    if ((input[0] & 1) == 0) {
        ModelSet(file.get(), size);
    } else {
        Extension(file.get(), size);
    }
    return 0;
}
