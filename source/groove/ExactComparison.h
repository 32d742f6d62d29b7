#pragma once

#include <functional>

namespace Pulsekin
{
// Floating-point equality where exactness is the point (a value from a fixed set, a sort key). Named
// so that -Wfloat-equal keeps flagging every comparison that is not meant to be exact.
template <typename T>
constexpr bool exactlyEqual (T a, T b) noexcept
{
    return std::equal_to<T>() (a, b);
}
} // namespace Pulsekin
