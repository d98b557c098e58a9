// The rotation of the image core, shared by the rotation converter and the rotation transformer:
// exact values at quarter turns, the double-precision ones elsewhere.
#pragma once
#include <cmath>
#include <loamobj/types.h>

namespace Gesso {

struct CTurn {
    int Quarter = -1; // 0..3 for angles ≡ 0, 90, 180, 270 (mod 360), else -1
    double Cos = 1;
    double Sin = 0;
};

inline CTurn TurnOf(const LObj::rational& angle)
{
    const LObj::rational full(360);
    const LObj::rational turn = angle - full * LObj::rational((angle / full).Floor());
    CTurn result;
    if (turn.Denominator() == 1 && turn.Numerator() % 90 == 0) {
        static const double cosines[4] = {1, 0, -1, 0};
        static const double sines[4] = {0, 1, 0, -1};
        result.Quarter = static_cast<int>(turn.Numerator() / 90);
        result.Cos = cosines[result.Quarter];
        result.Sin = sines[result.Quarter];
    } else {
        const double radians = angle.ToDouble() * M_PI / 180.0;
        result.Cos = std::cos(radians);
        result.Sin = std::sin(radians);
    }
    return result;
}

} // namespace Gesso
