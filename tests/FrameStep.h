#pragma once

/// One frame at 60 Hz: the step most tests advance the engine by. One definition for every test
/// file, so that the files of a test executable can be compiled as combined units.
inline constexpr float kFrame = 1.0f / 60.0f;
