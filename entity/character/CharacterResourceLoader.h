#pragma once
// CharacterResourceLoader: finds a character's files through the chain of data tables that
// names them. It holds the character variant row (data table 482) and the appearance row (data
// table 503) and writes the paths of models, skeletons, face and head extras, animation entries,
// physics feature data and timeline packs into a CharacterFileSet. Paths go into 64-character
// slots; a path that does not fit is reported and left empty (never requested half-named). Row
// texts and lists are read only where they lie inside their table; a field that points outside
// reads as empty. Plain value; main thread or the entity manager's job (the tables are read
// without locks once loaded).
#include <cstdint>

struct CharacterFileSet;
struct DataRow;

struct CharacterResourceLoader {
    const DataRow* variantRow = nullptr;
    const DataRow* appearanceRow = nullptr;

    // The variant row by (character id, variant); the appearance row by (appearance key 1,
    // appearance key 2) when key 1 is not 0, else by the variant row's pair at +4 and +8.
    static CharacterResourceLoader FromCharacter(uint32_t characterId, uint32_t variant, uint32_t appearanceKey1 = 0,
                                                 uint32_t appearanceKey2 = 0);
    // By the origin id's kind: 1 (table 26, +12/+16), 2 (table 37, +8/+12/+80/+84), 3, 7 and 8
    // (tables 28, 368, 457, +4/+8); both rows empty for other kinds, row id 0 or a missing row.
    static CharacterResourceLoader FromOriginId(uint32_t originId);

    // The animation set row (data table 103): entry ids (sorted, at most 12), their paths when
    // `withAnimations`, level-of-detail, feature and KDIB paths. False for a missing row or set.
    bool RequestAnimationSet(int32_t animationSetRowId, bool withAnimations, CharacterFileSet* set) const;
    // Skeletons, models, the animation set and (when asked) face and head extras and common
    // timeline packs. False when a row on the way is missing.
    bool RequestModelFiles(bool withFaceHeadExtras, bool withAnimations, int32_t timelineSetOverride,
                           CharacterFileSet* set) const;
    // RequestModelFiles (with extras), then the weapon kinds of the two weapon rows (table 28)
    // and their weapon timeline packs. Either weapon row 0: no weapons, and still true.
    bool RequestWeaponTimelines(uint32_t weaponRowA, uint32_t weaponRowB, int32_t timelineSetOverride,
                                bool withAnimations, CharacterFileSet* set) const;
    // The timeline set number (+24) of a row of data table 483; 0 for row 0 or a missing row.
    static uint16_t TimelineSetNumber(int32_t timelineSetRowId);
    // Sound bank name 0 to 2 of the body row (table 268 +12, +16, +20); null when missing or empty.
    const char* GetSoundBankName(uint32_t index) const;
    bool IsValid() const { return variantRow != nullptr && appearanceRow != nullptr; }
};
