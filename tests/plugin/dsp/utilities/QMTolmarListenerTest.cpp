/*
 * Checks how a listener follows a sample-rate domain: the master by default, one set directly, or
 * the one owned by a host it attaches to. Two links are tested separately, namely the domain's
 * observers, which receive rate changes, and the host's own list of attached listeners. The tests
 * then destroy or copy listeners and hosts in different orders to check that neither link outlives
 * its object.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/utilities/QMTolmarDomain.h"
#include "dsp/utilities/QMTolmarListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Stores the ratio of new to old rate for every notification, so the vector's size also tells how
// many changes arrived.
struct RateRecorder : QMTolmarListener
{
    std::vector<double> ratios;
    void onDomainChange(double ratio) override { ratios.push_back(ratio); }
};

TEST(QMTolmarListener, UnassignedCoreFollowsTheMasterDomain)
{
    ScopedMasterRate master(44100.0);
    RateRecorder core;
    EXPECT_EQ(core.domain(), &gam::Domain::master());
    EXPECT_DOUBLE_EQ(core.spu(), 44100.0);

    gam::Domain::master().spu(48000.0);
    ASSERT_EQ(core.ratios.size(), 1u);
    EXPECT_DOUBLE_EQ(core.ratios[0], 48000.0 / 44100.0);
    EXPECT_DOUBLE_EQ(core.spu(), 48000.0);
}

TEST(QMTolmarListener, SetDomainMovesOnceAndIgnoresTheDomainAlreadyFollowed)
{
    ScopedMasterRate master(44100.0);
    gam::Domain oversampled(176400.0);
    RateRecorder core;

    core.setDomain(oversampled);
    core.setDomain(oversampled);
    ASSERT_EQ(core.ratios.size(), 1u);
    // 176400 / 44100 = 4, recorded once: setting the same domain again must not notify, or a core
    // would rescale its state twice.
    EXPECT_DOUBLE_EQ(core.ratios[0], 4.0);
    EXPECT_FALSE(gam::Domain::master().hasObserver(core));
    EXPECT_TRUE(oversampled.hasObserver(core));

    gam::Domain::master().spu(96000.0); // no longer followed
    EXPECT_EQ(core.ratios.size(), 1u);
}

TEST(QMTolmarListener, AttachToDomainRegistersAndFollowsTheHost)
{
    ScopedMasterRate master(44100.0);
    QMTolmarDomain host(48000.0);
    RateRecorder a, b;

    a.attachToDomain(nullptr);
    EXPECT_EQ(a.getHost(), nullptr);
    EXPECT_EQ(a.domain(), &gam::Domain::master());
    EXPECT_TRUE(a.ratios.empty());

    a.attachToDomain(&host);
    b.attachToDomain(&host);
    a.attachToDomain(&host);
    EXPECT_EQ(a.getHost(), &host);
    EXPECT_EQ(a.domain(), &host.getDomain());
    EXPECT_DOUBLE_EQ(a.spu(), 48000.0);
    EXPECT_EQ(a.ratios.size(), 1u); // the second attach follows the same domain
    // The host list keeps attach order and repeats, so attaching a second time adds an entry even
    // though the domain stays the same.
    const std::vector<QMTolmarListener*> expected{&a, &b, &a};
    EXPECT_EQ(host.getListeners(), expected);
}

TEST(QMTolmarListener, DestructionLeavesNoEntryInTheHostList)
{
    QMTolmarDomain host(44100.0);
    RateRecorder first;
    auto twice = std::make_unique<RateRecorder>();
    RateRecorder last;
    first.attachToDomain(&host);
    twice->attachToDomain(&host);
    last.attachToDomain(&host);
    twice->attachToDomain(&host);
    ASSERT_EQ(host.countOf(twice.get()), 2u);

    // Both entries must go, leaving the neighbours in order; a leftover pointer would dangle in
    // the host's list.
    twice.reset();
    const std::vector<QMTolmarListener*> expected{&first, &last};
    EXPECT_EQ(host.getListeners(), expected);
    EXPECT_EQ(host.getDomain().observerCount(), 2u);
}

TEST(QMTolmarListener, CopyFollowsTheSameDomainWithoutJoiningTheHostList)
{
    QMTolmarDomain host(48000.0);
    RateRecorder original;
    original.attachToDomain(&host);

    {
        RateRecorder copy(original);
        EXPECT_EQ(copy.domain(), &host.getDomain());
        EXPECT_EQ(copy.getHost(), &host);
        EXPECT_EQ(host.countOf(&copy), 0u);
        host.getDomain().spu(96000.0);
        EXPECT_DOUBLE_EQ(copy.spu(), 96000.0);
    }
    // The copy was never listed, so its destruction must leave the original's entry in place.
    EXPECT_EQ(host.countOf(&original), 1u);
}

TEST(QMTolmarListener, HostDestroyedFirstIsForgotten)
{
    auto core = std::make_unique<RateRecorder>();
    {
        QMTolmarDomain host(44100.0);
        core->attachToDomain(&host);
    }
    EXPECT_EQ(core->getHost(), nullptr);
    // The listener does not fall back to the master domain when its host dies; it is left with no
    // domain at all.
    EXPECT_EQ(core->domain(), nullptr);
    core.reset(); // must not touch the dead host
}

} // namespace
