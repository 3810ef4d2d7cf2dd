// The ladder's saturator on vector lanes, float(3 tanh(double(vf) / 3)) per lane, bit for bit as the
// scalar form with the library. No include guard: the file is included once per instruction set, inside
// a namespace of its own and under that instruction set's target, with Ops giving the lanes' operations
// (D the double vector, lanes its width, widen and narrow between D and the low lanes of four floats).

// tanh |u| = (e^x - 1) / (e^x + 1) with x = 2 |u| = k ln 2 + r, |r| <= ln 2 / 2, and e^r from its [5/5]
// Pade form (E + r O) / (E - r O), relative error below 3e-15 there:
//   tanh |u| = ((2^k - 1) E + (2^k + 1) r O) / ((2^k + 1) E + (2^k - 1) r O),
// whose terms never cancel (k = 0 leaves 2 r O / 2 E). |u| is held at 9.5, past which 3 tanh rounds to
// 3 (a NaN stays NaN and goes to the library). The result is within 1e-13 relative of 3 tanh, the
// library's within 1e-15: when it widened by 2^-36 of itself rounds to one float at both ends, the
// library's value rounds to that float too; elsewhere the library decides.
template <class Ops> inline __m128 saturateLanes(__m128 vf)
{
    using D = typename Ops::D;
    const D u = Ops::mul(Ops::widen(vf), Ops::splat(1.0 / 3.0));
    const D signBit = Ops::splat(-0.0);
    const D x = Ops::mul(Ops::min(Ops::splat(9.5), Ops::andnot(signBit, u)), Ops::splat(2.0));
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52
    const D shifted = Ops::add(Ops::mul(x, Ops::splat(1.4426950408889634)), Ops::splat(roundingShift));
    const D k = Ops::sub(shifted, Ops::splat(roundingShift));
    const D r = Ops::sub(Ops::sub(x, Ops::mul(k, Ops::splat(6.93147180369123816490e-01))),
                         Ops::mul(k, Ops::splat(1.90821492927058770002e-10)));
    const D scale = Ops::powerOfTwo(shifted);
    const D r2 = Ops::mul(r, r);
    const D even = Ops::add(Ops::mul(Ops::add(Ops::mul(Ops::splat(30.0), r2), Ops::splat(3360.0)), r2),
                            Ops::splat(30240.0));
    const D odd = Ops::mul(r, Ops::add(Ops::mul(Ops::add(r2, Ops::splat(420.0)), r2), Ops::splat(15120.0)));
    const D below = Ops::sub(scale, Ops::splat(1.0));
    const D above = Ops::add(scale, Ops::splat(1.0));
    const D magnitude = Ops::div(Ops::add(Ops::mul(below, even), Ops::mul(above, odd)),
                                 Ops::add(Ops::mul(above, even), Ops::mul(below, odd)));
    const D y = Ops::mul(Ops::splat(3.0), Ops::orBits(magnitude, Ops::andBits(signBit, u)));

    const D margin = Ops::mul(Ops::andnot(signBit, y), Ops::splat(0x1p-36));
    const __m128 out = Ops::narrow(y);
    constexpr int all = (1 << Ops::lanes) - 1;
    const int agree =
        _mm_movemask_ps(_mm_cmpeq_ps(Ops::narrow(Ops::sub(y, margin)), Ops::narrow(Ops::add(y, margin))));
    if ((agree & all) == all)
        return out;
    alignas(32) double us[4];
    alignas(16) float outs[4];
    Ops::store(us, u);
    _mm_store_ps(outs, out);
    for (int lane = 0; lane < Ops::lanes; ++lane)
        if ((agree & (1 << lane)) == 0)
            outs[lane] = static_cast<float>(3.0 * std::tanh(us[lane]));
    return _mm_load_ps(outs);
}
