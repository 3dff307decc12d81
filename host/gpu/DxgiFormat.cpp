#include "host/gpu/DxgiFormat.h"

namespace host::gpu {

FormatInfo GetFormatInfo(uint32_t format)
{
    if (format >= 1 && format <= 4)
        return {16, false, 1};
    if (format >= 5 && format <= 8)
        return {12, false, 1};
    if (format >= 9 && format <= 18)
        return {8, false, 1};
    if (format == 19 || format == 20)
        return {8, false, 2};
    if (format == 21 || format == 22)
        return {8, false, 1};
    if (format == 44 || format == 45)
        return {4, false, 2};
    if ((format >= 23 && format <= 43) || (format >= 46 && format <= 47) || format == 67)
        return {4, false, 1};
    if (format >= 48 && format <= 59)
        return {2, false, 1};
    if (format >= 60 && format <= 65)
        return {1, false, 1};
    if ((format >= 70 && format <= 72) || (format >= 79 && format <= 81))
        return {8, true, 1};
    if ((format >= 73 && format <= 78) || (format >= 82 && format <= 84) || (format >= 94 && format <= 99))
        return {16, true, 1};
    if (format == 85 || format == 86)
        return {2, false, 1};
    if (format >= 87 && format <= 93)
        return {4, false, 1};
    return {};
}

}  // namespace host::gpu
