// The all-pass stages' tangent on vector lanes. No include guard: the file is included once per
// instruction set, inside a namespace of its own and under that instruction set's target, with Ops giving
// the lanes' operations on V.

// tan a for |a| <= pi / 4 from the continued fraction a / (1 - a^2 / (3 - a^2 / (5 - ...))) cut after 15:
// relative error below 5e-16 there (8.1e-16 measured with the rounding of its evaluation). The library is
// within 1e-15, so where the value widened by 2^-40 of itself (9e-13) rounds to one float at both ends,
// the library's value rounds to that float too; elsewhere (and for a NaN) the library decides.
template <class V, class Ops> V tangentLanes(V a)
{
    const V a2 = Ops::mul(a, a);
    const V numerator = Ops::mul(
        a, Ops::add(
               Ops::mul(Ops::add(Ops::mul(Ops::add(Ops::mul(Ops::splat(-36.0), a2), Ops::splat(6930.0)), a2),
                                 Ops::splat(-270270.0)),
                        a2),
               Ops::splat(2027025.0)));
    const V denominator = Ops::add(
        Ops::mul(
            Ops::add(
                Ops::mul(Ops::add(Ops::mul(Ops::add(a2, Ops::splat(-630.0)), a2), Ops::splat(51975.0)), a2),
                Ops::splat(-945945.0)),
            a2),
        Ops::splat(2027025.0));
    return Ops::div(numerator, denominator);
}
