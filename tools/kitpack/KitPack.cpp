// JSON to kit container.
#include "tools/kitpack/KitPack.h"

#include "host/kit/kit_container.h"

#include <flatbuffers/idl.h>

// kContainerSchemaText, written at configure time from host/kit/schema/kit_container.fbs.
#include "tools/kitpack/KitPackSchema.inc"

namespace kitpack {

const std::string& ContainerSchema()
{
    static const std::string schema = kContainerSchemaText;
    return schema;
}

bool PackJson(const std::string& json, std::vector<uint8_t>* out, std::string* error)
{
    flatbuffers::IDLOptions options;
    options.strict_json = false;
    flatbuffers::Parser parser(options);
    if (!parser.Parse(ContainerSchema().c_str())) {
        *error = "schema: " + parser.error_;
        return false;
    }
    if (!parser.Parse(json.c_str())) {
        *error = "json: " + parser.error_;
        return false;
    }
    const uint8_t* bytes = parser.builder_.GetBufferPointer();
    std::vector<uint8_t> buffer(bytes, bytes + parser.builder_.GetSize());
    kit::Container container;
    kit::ContainerResult result = container.Load(buffer.data(), buffer.size());
    if (result != kit::ContainerResult::Ok) {
        *error = std::string("container: ") + kit::ContainerResultName(result);
        return false;
    }
    *out = std::move(buffer);
    return true;
}

}  // namespace kitpack
