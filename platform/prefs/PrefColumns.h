#pragma once

// Private to platform/prefs: what PrefStore's files share about the file they keep.

namespace ds::detail {

// Values of the `kind` column; they are on players' disks, so never renumber them.
inline constexpr int kKindInt = 0;
inline constexpr int kKindFloat = 1;
inline constexpr int kKindText = 2;

}  // namespace ds::detail
