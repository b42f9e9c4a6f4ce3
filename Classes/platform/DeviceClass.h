#pragma once
// The device's quality class, computed once at launch from the hardware
// model identifier and used only to set the device flags of GameData.
// Desktop machines ("x86_64", "aarch64") are class 19, "unknown": high-density
// screen, shadows, no multisampling.

#include <cstdint>
#include <string_view>

struct DeviceClass
{
    int32_t number = 19;
    const char* name = "unknown"; // as "Detected device = %s" prints it
    bool iRetina = true;
    bool shadows_on = true;
    bool msaa_on = false;
    bool video_sharing_enabled = true;
    bool deviceIsIphone4S = true;
};

inline constexpr int32_t kDeviceClassCount = 20; // 0 to 19
inline constexpr int32_t kUnknownDeviceClass = 19;

// The first row of the device table that the identifier matches.
DeviceClass classifyDevice(std::string_view machine);
// A class by its number (a setting may choose one for testing); false for a
// number outside 0 to 19.
bool deviceClassByNumber(int32_t number, DeviceClass* out);
