#pragma once

#include <cstdint>

// One request from the editor to the audio side: a plain function with its target and an argument, applied
// on the audio thread at the next control tick. The function must neither allocate nor lock.
struct QMRequest
{
    using Action = void (*)(void* target, std::int32_t argument) noexcept;

    Action action = nullptr;
    void* target = nullptr;
    std::int32_t argument = 0;

    void apply() const noexcept
    {
        if (action != nullptr)
            action(target, argument);
    }
};
