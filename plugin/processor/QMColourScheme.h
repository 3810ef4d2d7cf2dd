#pragma once

#include <array>
#include <cstdint>

// The fourteen colours shared by the rows and the menus (ARGB).
struct QMColourScheme
{
    std::array<std::uint32_t, 14> colours{0xFFDD0B0B, 0xFF808080, 0xFFDD0B0B, 0xFFFFFFFF, 0xFF222222,
                                          0xFF000000, 0x00000000, 0x4CFFFFFF, 0xFFFFFFFF, 0xFF000000,
                                          0xFF000000, 0,          0,          0};
};
