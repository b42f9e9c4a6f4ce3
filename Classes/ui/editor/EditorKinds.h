#pragma once
// The element kinds the editor treats apart from the rest.

#include <cstdint>

namespace editor
{

inline constexpr int32_t kStartMarker = 7;
inline constexpr int32_t kFinishMarker = 8;
inline constexpr int32_t kCheckpoint = 11;
inline constexpr int32_t kCoin = 15;
inline constexpr int32_t kSign = 16;
inline constexpr int32_t kJetpack = 17;
inline constexpr int32_t kTavern = 29;
inline constexpr int32_t kSecondCheckpoint = 58; // the second rider's
inline constexpr int32_t kGlowing = 59;

inline bool isCheckpoint(int32_t type)
{
    return type == kCheckpoint || type == kSecondCheckpoint;
}

// The blocks take every material, ice and the dynamic one included.
inline bool isBlock(int32_t type)
{
    return type >= 40 && type <= 51;
}

} // namespace editor
