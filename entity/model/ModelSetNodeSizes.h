#pragma once
// Byte sizes of the node objects that a model-set build places in one block, by node kind, so
// that the model set can total them once it has loaded. The sizes follow the node classes and
// are kept apart from them so that the resource need not know the classes.
#include <cstdint>

namespace model_set {

// The model-set root node object.
constexpr uint64_t kRootObjectSize = 160;
// One attach-table entry {scene node, bone index} of a model or kind-1007 node.
constexpr uint32_t kAttachEntrySize = 16;
// What a model node whose model has secondary bone links (physics value 2 at +36) adds.
constexpr uint32_t kExtendedModelExtra = 64;
// The procedural motion that follows a kind-2818 node with a motion record.
constexpr uint32_t kMotionObjectSize = 256;

constexpr uint64_t NodeObjectSize(int32_t kind)
{
    switch (kind) {
    case 1001: return 320;
    case 1003: return 192;
    case 1007: return 224;
    case 1012: return 176;
    case 1019: return 160;
    case 1031: return 176;
    case 1033: return 176;
    case 2004: return 256;
    case 2007: return 176;
    case 3012: return 168;
    default: return 152;
    }
}

}  // namespace model_set
