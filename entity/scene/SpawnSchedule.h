#pragma once
// SpawnSchedule: turns a script node's targets into (delay, target) pairs: all at once (modes 0
// and 3), in key order spread over a time window (mode 1), or in random order over the window
// (mode 2, drawn from the shared random state). Equal keys keep their input order. Built on the
// stack of its user; main thread only.
#include <cstdint>
#include <vector>

class SpawnSchedule {
public:
    static constexpr uint32_t kCapacity = 64;
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kSimultaneous = 0;
    static constexpr int32_t kInOrder = 1;
    static constexpr int32_t kRandom = 2;

    struct Entry {
        uint64_t input = 0;  // position in the caller's target list
        uint32_t key = 0;
    };

    // Inserts the keys (at most 64) in ascending order; any mode other than 0 to 3 schedules
    // nothing.
    void Build(const uint32_t* keys, uint32_t count, int32_t mode, float start, float end);
    // The next pair; false when exhausted.
    bool Next(float* delay, Entry* entry);

    uint32_t GetCount() const { return m_count; }
    float GetStep() const { return m_step; }
    int32_t GetIterator() const { return m_iterator; }

private:
    Entry m_entries[kCapacity];
    uint32_t m_count = 0;
    uint32_t m_taken = 0;
    float m_window = 0.0f;
    float m_start = 0.0f;
    float m_step = 0.0f;
    uint32_t m_cursor = 0;
    int32_t m_iterator = kNone;
};

// A spawn point's record: scratch score and validity, and the seconds since it was last used.
struct SpawnPointRecord {
    static constexpr float kMaxSinceUse = 10000.0f;
    float score = 0.0f;
    bool valid = false;
    float secondsSinceUse = kMaxSinceUse;
    void Advance(float seconds)
    {
        secondsSinceUse = secondsSinceUse + seconds > kMaxSinceUse ? kMaxSinceUse : secondsSinceUse + seconds;
    }
    void MarkUsed() { secondsSinceUse = 0.0f; }
};

// The weight grid of a selection row (a row of table 1148 with its lines in table 1147), laid
// around the player: depth along an axis (towards the world origin when the player is farther
// than the threshold from it, else the view forward), width across it.
struct SpawnGrid {
    float halfDepth = 0.0f;
    float halfWidth = 0.0f;
    float weightScale = 1.0f;
    float distanceThreshold = 0.0f;
    uint32_t cellsPerLine = 0;
    uint32_t lineCount = 0;
    std::vector<uint8_t> weights;  // lineCount x cellsPerLine, line by line
};

// The tests of one selection row (a row of table 850): the distance band around the player with
// its preference, the reuse time, the separation from the party, the random term, and the camera
// tests: on or off screen, inside the sector between two edge angles, or a weight grid.
struct SpawnSelection {
    float nearTerm = 0.0f;      // float 2
    float farTerm = 0.0f;       // float 3
    float baseDistance = 0.0f;  // float 4, also the separation radius
    float minReuseSeconds = 0.0f;
    int32_t preference = 0;  // below 0 near, 0 middle, above 0 far
    bool distanceTest = false;
    bool separationTest = false;
    bool reuseTest = false;
    bool randomTerm = false;
    bool screenTest = false;
    bool mustBeOnScreen = false;   // byte 41
    bool mustBeOffScreen = false;  // byte 42
    bool sectorTest = false;
    float firstEdgeAngle = 0.0f;   // float 8
    float secondEdgeAngle = 0.0f;  // float 7
    bool hasGrid = false;
    SpawnGrid grid;
};

// The selection of a row of table 850 with its grid; false without the row.
bool PrepareSpawnSelection(uint32_t rowId, SpawnSelection* out);

// Horizontal positions (x, z).
struct SpawnPlanePoint {
    float x = 0.0f;
    float z = 0.0f;
};

// What the camera tests see: the main camera's place and flat forward, whether it shows a point,
// and the placement of the grid (the player's unit direction towards the world origin with its
// length, and the view forward).
struct SpawnView {
    SpawnPlanePoint cameraPosition;
    SpawnPlanePoint cameraForward;
    bool (*isOnScreen)(uint32_t pointIndex, void* context) = nullptr;
    void* context = nullptr;
    bool hasPlacement = false;
    SpawnPlanePoint towardOrigin;
    float originDistance = 0.0f;
    SpawnPlanePoint viewForward;
};

// Scores the points against each selection in turn; the first selection with a valid point gives
// the best one (the earliest among equal scores). A selection that needs the camera (screen,
// sector or grid) is passed over without a view, and a grid one without a placement. False when
// no selection finds one.
bool PickSpawnPoint(const SpawnSelection* selections, uint32_t selectionCount, SpawnPointRecord* records,
                    const SpawnPlanePoint* points, uint32_t pointCount, const SpawnPlanePoint& player,
                    const SpawnPlanePoint* party, uint32_t partyCount, uint32_t* index,
                    const SpawnView* view = nullptr);
