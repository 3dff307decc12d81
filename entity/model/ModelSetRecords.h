#pragma once
// Readers of a loaded model-set (".ssb") file, read in place. Only used on files that
// ModelSetResource::Validate accepted, so they check nothing themselves. The run-time slots are
// 8-byte fields in the node records that the loader fills with resource pointers.
#include <cstdint>
#include <cstring>

#include "entity/model/FileBytes.h"

class Resource;

namespace model_set {

// Node kinds read by the loader and the node objects.
enum NodeKind : int32_t {
    kKindModel = 1001,
    kKindModelPart = 1003,
    kKind1006 = 1006,
    kKindSkeletonNode = 1007,
    kKindSound = 1012,
    kKindEffect = 1019,
    kKind1026 = 1026,
    kKind1031 = 1031,
    kKind1033 = 1033,
    kKindAttachedRenderModel = 2001,
    kKind2002 = 2002,
    kKindPoint = 2003,
    kKind2004 = 2004,
    kKind2007 = 2007,
    kKind2019 = 2019,
    kKind2027 = 2027,
    kKindMotion = 2818,
    kKindLocator = 3012,
    kKind5003 = 5003,
    kKind5004 = 5004,
    kKind5005 = 5005,
};

constexpr uint32_t kHeaderSize = 28;
constexpr uint32_t kTimelineRecordSize = 36;
constexpr uint32_t kClipRecordSize = 32;
constexpr uint32_t kKeyedRecordSize = 28;
constexpr uint32_t kBindingEntrySize = 24;
constexpr uint32_t kMaxDepth = 256;
constexpr uint32_t kMaxAttachNames = 256;

using model_bytes::F32;
using model_bytes::F64;
using model_bytes::I32;

inline const char* Text(const uint8_t* at) { return reinterpret_cast<const char*>(at); }
// The text of the string reference at `ref`.
inline const char* RefText(const uint8_t* ref) { return Text(ref + I32(ref + 4)); }
inline int32_t RefKind(const uint8_t* ref) { return I32(ref); }

inline int32_t Kind(const uint8_t* node) { return I32(node); }
inline int32_t Id(const uint8_t* node) { return I32(node + 4); }
inline int32_t ChildCount(const uint8_t* node) { return I32(node + 52); }
inline const uint8_t* Child(const uint8_t* node, int32_t index)
{
    const uint8_t* table = node + I32(node + 48);
    return table + I32(table + 4 * index);
}
inline const char* ParentAttachName(const uint8_t* node) { return Text(node + I32(node + 60)); }
inline void Translation(const uint8_t* node, float out[3])
{
    for (uint32_t i = 0; i < 3; ++i) {
        out[i] = static_cast<float>(F64(node + 8 + 8 * i));
    }
}
inline void Rotation(const uint8_t* node, float out[3])
{
    for (uint32_t i = 0; i < 3; ++i) {
        out[i] = F32(node + 32 + 4 * i);
    }
}
inline float Scale(const uint8_t* node) { return F32(node + 44); }
// The block that the int32 at `field` of `record` points at (relative to the record).
inline const uint8_t* Block(const uint8_t* record, uint32_t field) { return record + I32(record + field); }

// Run-time pointer slots.
inline void* ReadSlot(const uint8_t* slot)
{
    void* value;
    std::memcpy(&value, slot, sizeof(value));
    return value;
}
inline void WriteSlot(uint8_t* slot, const void* value) { std::memcpy(slot, &value, sizeof(value)); }
// Kinds whose slot +80 the loader fills with the resource of their path.
inline bool HasResourceSlot(int32_t kind)
{
    switch (kind) {
    case kKindModel:
    case kKindModelPart:
    case kKind1006:
    case kKindSkeletonNode:
    case kKindSound:
    case kKindEffect:
    case kKind1026:
    case kKind1031:
    case kKind1033:
    case kKind5004:
        return true;
    default:
        return false;
    }
}
// The resource in a node's slot +80; null for a kind without one (its bytes there are the
// file's own).
inline Resource* NodeResource(const uint8_t* node)
{
    return HasResourceSlot(Kind(node)) ? static_cast<Resource*>(ReadSlot(node + 80)) : nullptr;
}

// The optional extra record of a kind-2818 node (its procedural motion record), or null.
inline const uint8_t* MotionRecord(const uint8_t* node)
{
    const uint8_t* block = Block(node, 72);
    const int32_t offset = I32(block + 4);
    return offset != 0 ? block + offset : nullptr;
}

}  // namespace model_set
