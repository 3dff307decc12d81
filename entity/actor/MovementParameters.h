#pragma once
// MovementParameters: a character's ground movement speed. Holds the character's movement row
// (data table 42) and turns stick input into a current speed with the row's acceleration and
// deceleration times. A plain record kept by value in the character component; main thread.
#include <cstdint>

struct DataRow;

struct MovementParameters {
    // Flag bits.
    static constexpr uint32_t kIgnoreGaitOverrides = 1u << 0;
    static constexpr uint32_t kAlternateAcceleration = 1u << 1;
    static constexpr uint32_t kDropDecelerationOverrideOnRelease = 1u << 2;

    // Float columns of the movement row.
    static constexpr uint32_t kColumnDecelerationTime = 2;
    static constexpr uint32_t kColumnAccelerationTime = 3;
    static constexpr uint32_t kColumnMinimumTargetSpeed = 28;
    static constexpr uint32_t kColumnAlternateAccelerationTime = 49;
    static constexpr uint32_t kColumnAlternateDecelerationTime = 50;

    const DataRow* row = nullptr;  // null: no row (reads as all zero)
    uint64_t words[3] = {};
    float currentSpeed = 0.0f;
    float speedLimit = 0.0f;  // the highest speed that stick input may ask for
    float curveTime = 0.0f;   // position on the quadratic speed curve
    float scale = 1.0f;
    float topSpeedOverride = 0.0f;  // used while above 0
    float lastInput = 0.0f;
    float decelerationTimeOverride = 0.0f;  // used while above 0
    uint32_t flags = 0;
    // Six independent speed caps (0: no cap); while bit 0 of limitFlags is set (the weapon is
    // drawn) slots 0 and 1 are ignored.
    static constexpr uint32_t kSpeedLimitSlots = 6;
    static constexpr uint8_t kLimitIgnoreFirstSlots = 1u << 0;
    float speedLimits[kSpeedLimitSlots] = {};
    uint8_t limitFlags = 0;

    // The four gait speeds; the override columns 41 to 44 win when present (0 or more) unless
    // kIgnoreGaitOverrides is set.
    float GetGaitSpeed1() const;
    float GetGaitSpeed2() const;
    float GetGaitSpeed3() const;
    float GetGaitSpeed4() const;

    // Moves the current speed toward the speed the input (0 to 1) asks for. Does nothing
    // without a row.
    void UpdateSpeed(float timeStep, float input, bool run);
    // Moves the current speed along quadratic curves in time, toward the speed limit while
    // accelerating and toward 0 otherwise.
    void UpdateCurveSpeed(float timeStep, float timeScale, bool accelerate);

private:
    float GaitSpeed(uint32_t overrideColumn, uint32_t column) const;
    float Column(uint32_t column) const;
};
