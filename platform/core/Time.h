#pragma once

#include <cstdint>

namespace ds {

/// Game time: frame durations scaled by the time scale, and the fixed physics cadence.
class Time {
public:
    /// Every physics step advances the world by this much game time.
    static constexpr float kFixedDeltaTime = 0.02f;
    /// A frame never advances game time by more than this (a stall must not explode physics).
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    /// Scaled duration of the last frame; inside a physics step, the fixed step.
    float deltaTime() const { return m_inPhysicsStep ? kFixedDeltaTime : m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    /// Game time since the engine started (scaled), in seconds.
    double time() const { return m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    std::uint64_t frameCount() const { return m_frameCount; }

    float timeScale() const { return m_timeScale; }
    /// Negative values are clamped to 0 (paused).
    void setTimeScale(float scale) { m_timeScale = scale < 0.0f ? 0.0f : scale; }

    /// Frames per second the window loop paces to; -1 means "as the display allows".
    int targetFrameRate() const { return m_targetFrameRate; }
    void setTargetFrameRate(int framesPerSecond) { m_targetFrameRate = framesPerSecond; }

private:
    friend class Engine;

    float m_deltaTime = 0.0f;
    float m_unscaledDeltaTime = 0.0f;
    double m_time = 0.0;
    double m_unscaledTime = 0.0;
    double m_fixedTime = 0.0;
    float m_timeScale = 1.0f;
    std::uint64_t m_frameCount = 0;
    bool m_inPhysicsStep = false;
    int m_targetFrameRate = -1;
};

}  // namespace ds
