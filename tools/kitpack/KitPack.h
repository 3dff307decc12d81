#pragma once
// Turns a JSON description of a kit container (the container schema's JSON form) into the
// container's bytes. The JSON is read with FlatBuffers' own schema parser against the kit's
// schema, which is built into the tool; the result must load as a kit container.
#include <cstdint>
#include <string>
#include <vector>

namespace kitpack {

// The kit container schema this tool parses against.
const std::string& ContainerSchema();

// False with a message in `error` when the JSON does not parse against the schema or the result
// does not load as a kit container.
bool PackJson(const std::string& json, std::vector<uint8_t>* out, std::string* error);

}  // namespace kitpack
