#pragma once
// CharacterFileSet: the files of one character: fixed 64-character path slots for its models,
// skeletons, face and head extras, animation entries, physics feature data and timeline packs,
// with the numbers the paths were built from. An empty path (first character 0) means there is
// no such file. Built by the character resource loader from data-table rows, kept by value in
// the CharacterLoaderCache and read when the character's resources are bound. Plain value; zero
// it (Clear) before use.
#include <cstdint>

class ResourceRequestSet;
struct DataRow;

struct CharacterFileSet {
    static constexpr uint32_t kPathSize = 64;
    static constexpr uint32_t kAnimationEntries = 12;
    static constexpr uint32_t kLevelOfDetailFiles = 4;
    static constexpr uint32_t kKdibFiles = 4;
    static constexpr uint32_t kFeatureFiles = 12;
    using Path = char[kPathSize];

    // Feature-data slots, in their order.
    enum FeatureSlot : uint32_t {
        kController,
        kRig,
        kSubController,
        kSecondaryMotion,
        kTargetTracking,
        kHitReaction,
        kEye,
        kBody,
        kRide,
        kSecondaryMotionCompanion1,
        kSecondaryMotionCompanion2,
        kDglk,
    };
    // Model slots: the model instances 0 to 3.
    enum ModelSlot : uint32_t { kBodyModel, kFaceModel, kHeadModel, kOptionModel, kModelSlots };

    // The character variant row and the appearance row (the loader the set was built by).
    const DataRow* variantRow;
    const DataRow* appearanceRow;
    int32_t animationSetRowId;
    uint16_t skeletonCharacterNumber;
    uint16_t faceNumber;
    uint16_t headNumber;
    int32_t timelineSetRow[2];
    Path animationEntryPath[kAnimationEntries];
    int32_t animationEntryId[kAnimationEntries];
    Path levelOfDetailPath[kLevelOfDetailFiles];
    Path bodySkeletonPath;
    Path faceSkeletonPath;
    Path headSkeletonPath;
    Path modelPath[kModelSlots];
    Path faceAnimationPackPath;
    Path headAnimationPackPath;
    Path faceExpressionPath;
    Path featurePath[kFeatureFiles];
    Path kdibPath[kKdibFiles];
    uint16_t weaponKind[2];
    Path weaponTimelinePackPath[2];
    Path commonTimelinePackPath[2];
    Path weaponTimelineFolder[2];
    Path commonTimelineFolder[2];

    // Every field zero.
    void Clear();
    static bool IsEmpty(const char* path) { return path[0] == '\0'; }

    // Adds the set's files to the request, each non-empty path with zero options, in this
    // order: the four models and the face expression; unless `option` is set, the common then
    // the weapon timeline pack of slot 1 and of slot 2, the face and head animation packs and the
    // 12 animation entries; then the level-of-detail data, the feature data and the KDIB data.
    // Skeletons and timeline folders are never requested here. Nothing for a set without a
    // variant row or a null request.
    static void AddToRequestList(const CharacterFileSet& set, ResourceRequestSet* request, bool option);
};
