/*
 * Turns a hardware model identifier or a class number into a set of quality flags, searching one
 * constant table from the top. Both lookups stop at the first match and copy that row out through
 * fromRow, so the order of the rows decides the result. An identifier without a match and the
 * unknown class, which has no row, both get the default member values of DeviceClass.
 */
#include "platform/DeviceClass.h"

namespace
{

// Filled by position in the table: swapping two of the flags here would still compile and silently
// change every device.
struct Row
{
    // Not an index and not unique: three rows share 4, and 16 and 17 stand before 14.
    int32_t number;
    const char* machine;
    bool prefix; // the identifier begins with machine
    const char* name;
    bool retina, shadows, msaa, video, fourS;
};

// Compared row by row; the first match wins, so the named models come
// before the "begins" rows of their family.
constexpr Row kDeviceTable[] = {
    {1, "iPhone1,1", false, "iPhone2G", false, false, false, true, false},
    {2, "iPhone1,2", false, "iPhone3G", false, false, false, true, false},
    {3, "iPhone2,1", false, "iPhone3GS", false, false, false, false, false},
    {4, "iPhone3,1", false, "iPhone4", true, false, false, true, false},
    {4, "iPhone3,2", false, "iPhone4", true, false, false, true, false},
    {4, "iPhone3,3", false, "iPhone4", true, false, false, true, false},
    {5, "iPhone4,", true, "iPhone4S", true, true, false, true, false},
    {6, "iPhone5,", true, "iPhone5", true, true, false, true, true},
    {7, "iPod1,1", false, "iPodTouch1G", false, false, false, true, false},
    {8, "iPod2,1", false, "iPodTouch2G", false, false, false, true, false},
    {9, "iPod3,1", false, "iPodTouch3G", false, false, false, false, false},
    {10, "iPod4,1", false, "iPodTouch4G", true, false, false, false, false},
    {11, "iPod5,", true, "iPodTouch5G", true, true, false, true, false},
    {12, "iPad1,1", false, "iPad", false, false, false, false, false},
    {13, "iPad2,1", false, "iPad2", false, true, true, true, false},
    {13, "iPad2,2", false, "iPad2_gsm", false, true, true, true, false},
    {13, "iPad2,3", false, "iPad2_cdma", false, true, true, true, false},
    {13, "iPad2,4", false, "iPad2", false, true, true, true, false},
    {16, "iPad2,5", false, "iPadMini", false, true, false, true, false},
    {17, "iPad2,", true, "iPadNonRetinaUnknown", false, true, false, true, false},
    {14, "iPad3,1", false, "iPad3", true, true, false, true, false},
    {14, "iPad3,2", false, "iPad3", true, true, false, true, false},
    {14, "iPad3,3", false, "iPad3", true, true, false, true, false},
    {15, "iPad3,4", false, "iPad4", true, true, false, true, true},
    {18, "iPad3,", true, "iPadRetinaUnknown", true, true, false, true, true},
    {0, "i386", false, "simulator", true, true, false, true, false},
};

DeviceClass fromRow(const Row& r)
{
    // Also by position, so this order must follow the members of DeviceClass. The name points at a
    // string literal and stays valid for the whole run.
    return {r.number, r.name, r.retina, r.shadows, r.msaa, r.video, r.fourS};
}

} // namespace

DeviceClass classifyDevice(std::string_view machine)
{
    // "iPad2,5" stops at its exact row, class 16, while "iPad2,7" falls through to the "iPad2,"
    // prefix, class 17.
    for (const Row& r : kDeviceTable)
        if (r.prefix ? machine.starts_with(r.machine) : machine == r.machine)
            return fromRow(r);
    return DeviceClass{};
}

bool deviceClassByNumber(int32_t number, DeviceClass* out)
{
    // Handled apart because the table has no row for it, and the search below would report
    // failure.
    if (number == kUnknownDeviceClass)
    {
        *out = DeviceClass{};
        return true;
    }
    // The first row of the class names it.
    for (const Row& r : kDeviceTable)
        if (r.number == number)
        {
            *out = fromRow(r);
            // Class 13 therefore comes back as "iPad2", never as "iPad2_gsm".
            return true;
        }
    // The caller's *out is left untouched here.
    return false;
}
