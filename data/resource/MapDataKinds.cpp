#include "data/resource/MapDataKinds.h"

#include <cstring>
#include <new>

#include "data/resource/EmcbResource.h"
#include "data/resource/EpbResource.h"
#include "data/resource/MergeGridResource.h"
#include "data/resource/VebResource.h"
#include "data/resource/VglbResource.h"

namespace {

template <class Kind>
Resource* CreateMapData(void*, void*)
{
    return new (std::nothrow) Kind();
}

}  // namespace

ResourceFactory MapDataKindFactory(const char* extension)
{
    struct Row {
        const char* extension;
        ResourceFactory::Target create;
    };
    static constexpr Row kRows[] = {
        {"epb", &CreateMapData<EpbResource>},   {"mgb", &CreateMapData<MergeGridResource>},
        {"veb", &CreateMapData<VebResource>},   {"vglb", &CreateMapData<VglbResource>},
        {"emcb", &CreateMapData<EmcbResource>},
    };
    for (const Row& row : kRows) {
        if (extension != nullptr && std::strcmp(extension, row.extension) == 0) {
            return ResourceFactory::Make(row.create);
        }
    }
    return {};
}
