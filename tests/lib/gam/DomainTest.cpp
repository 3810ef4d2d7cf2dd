/*
 * Checks how a sample rate held by a domain reaches the observers attached to it. Recorder logs
 * each callback, so a test changes a rate or moves an observer, then compares the logged ratios,
 * the rates seen and the domain's observer count. The master domain is shared by the whole
 * process, so tests that change it restore it through MasterGuard. The later tests alter the set
 * of observers during a notification, attach and detach from several threads, and hold the
 * domains' lock on one thread while another tries a change.
 */
#include "gam/Domain.h"
#include "gam/DomainScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Keeps one entry per callback, so the length of ratios tells how often the observer was notified.
// The inherited constructors let a test build it on a given domain or, with no argument, on the
// current one.
struct Recorder : gam::DomainObserver
{
    using gam::DomainObserver::DomainObserver;
    std::vector<double> ratios;
    std::vector<double> ratesSeen;
    void onDomainChange(double ratio) override
    {
        ratios.push_back(ratio);
        ratesSeen.push_back(spu());
    }
};

// Restores the master domain's rate so tests do not leak it into each other.
struct MasterGuard
{
    // Read when the guard is built, so the guard must be declared before the test touches the
    // master rate. Recorders declared after it are destroyed first and do not see the restoring
    // change.
    double saved = gam::Domain::master().spu();
    ~MasterGuard() { gam::Domain::master().spu(saved); }
};

TEST(GamDomain, RateChangesReachObserversWithNewOverOldRatio)
{
    struct Case
    {
        double from, to, ratio;
    };
    const Case cases[] = {
        {44100.0, 88200.0, 2.0}, {48000.0, 44100.0, 44100.0 / 48000.0}, {44100.0, 44100.0, 1.0}};
    // The last case sets the rate the domain already has: it still has to notify once, with ratio
    // 1.
    for (const auto& c : cases)
    {
        gam::Domain d(c.from);
        Recorder r(d);
        EXPECT_TRUE(r.ratios.empty());
        EXPECT_DOUBLE_EQ(r.spu(), c.from);
        d.spu(c.to);
        ASSERT_EQ(r.ratios.size(), 1u);
        EXPECT_DOUBLE_EQ(r.ratios[0], c.ratio);
        EXPECT_DOUBLE_EQ(r.ratesSeen[0], c.to); // the rate is already new inside the callback
        EXPECT_DOUBLE_EQ(r.ups(), 1.0 / c.to);
        EXPECT_DOUBLE_EQ(d.ups(), 1.0 / c.to);
    }
}

TEST(GamDomain, BadRatesAreIgnored)
{
    gam::Domain d(48000.0);
    Recorder r(d);
    // NaN needs its own entry because it compares false with everything, so a plain test for rate
    // <= 0 would let it through.
    for (double bad :
         {0.0, -44100.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        d.spu(bad);
    EXPECT_DOUBLE_EQ(d.spu(), 48000.0);
    EXPECT_TRUE(r.ratios.empty());
    // A constructor has no earlier rate to keep, so a bad one falls back to 1.
    EXPECT_DOUBLE_EQ(gam::Domain(0.0).spu(), 1.0);
}

TEST(GamDomain, ObserversStartOnTheMasterDomain)
{
    MasterGuard guard;
    // Starting from 1 makes the expected ratio equal the new rate: 44100 / 1 = 44100.
    gam::Domain::master().spu(1.0);
    Recorder r;
    EXPECT_EQ(r.domain(), &gam::Domain::master());
    EXPECT_EQ(&gam::masterDomain(), &gam::Domain::master());
    EXPECT_DOUBLE_EQ(r.spu(), 1.0);
    gam::Domain::master().spu(44100.0);
    ASSERT_EQ(r.ratios.size(), 1u);
    EXPECT_DOUBLE_EQ(r.ratios[0], 44100.0);
    EXPECT_DOUBLE_EQ(r.spu(), 44100.0);
}

TEST(GamDomainScope, ObserversBuiltInsideAScopeFollowItsDomain)
{
    MasterGuard guard;
    gam::Domain::master().spu(1.0);
    gam::Domain outer(48000.0), inner(96000.0);
    // Other observers may already sit on the master, so the count is compared with this baseline
    // and not with a fixed number.
    const auto onMaster = gam::Domain::master().observerCount();
    {
        gam::DomainScope a(outer);
        Recorder r1;
        std::unique_ptr<Recorder> r2, r3, onOtherThread;
        {
            const gam::DomainScope b(inner);
            r2 = std::make_unique<Recorder>();
            // Built while both scopes are open on the test thread, and joined at once, so only the
            // thread differs from the case of r2.
            std::thread([&] { onOtherThread = std::make_unique<Recorder>(); }).join();
        }
        r3 = std::make_unique<Recorder>();
        // Closing twice must do no more than closing once, and the destructor still runs at the
        // end of the block.
        a.close();
        a.close();
        const Recorder r4;
        // Copied after the scope closed, when a newly built observer lands on the master, so being
        // on outer can only come from r1.
        const Recorder copy(r1);

        EXPECT_EQ(r1.domain(), &outer);
        EXPECT_DOUBLE_EQ(r1.spu(), 48000.0) << "the scope's rate from the start";
        EXPECT_TRUE(r1.ratios.empty()) << "attached without notification";
        EXPECT_EQ(r2->domain(), &inner) << "the innermost scope wins";
        EXPECT_EQ(r3->domain(), &outer) << "the outer scope again once the inner one closed";
        EXPECT_EQ(onOtherThread->domain(), &gam::Domain::master()) << "a scope holds on its own thread only";
        EXPECT_EQ(r4.domain(), &gam::Domain::master()) << "the master once every scope closed";
        EXPECT_EQ(copy.domain(), &outer) << "a copy follows its source";

        gam::Domain::master().spu(44100.0);
        EXPECT_TRUE(r1.ratios.empty() && r2->ratios.empty() && r3->ratios.empty());
        outer.spu(44100.0);
        ASSERT_EQ(r1.ratios.size(), 1u);
        EXPECT_DOUBLE_EQ(r1.ratios[0], 44100.0 / 48000.0);
        // The two extra observers are r4 and the one built on the other thread; r1, r3 and the
        // copy are on outer and r2 is on inner.
        EXPECT_EQ(gam::Domain::master().observerCount(), onMaster + 2);
    }
    EXPECT_EQ(&gam::DomainScope::current(), &gam::Domain::master());
}

TEST(GamDomain, MovingBetweenDomains)
{
    gam::Domain a(44100.0), b(96000.0);
    Recorder r(a);
    r.domain(a); // same domain: nothing
    EXPECT_TRUE(r.ratios.empty());
    r.domain(b);
    ASSERT_EQ(r.ratios.size(), 1u);
    // A move reports new rate over old just as a rate change does, here 96000 / 44100, or about
    // 2.18.
    EXPECT_DOUBLE_EQ(r.ratios[0], 96000.0 / 44100.0);
    EXPECT_FALSE(a.hasObserver(r));
    EXPECT_TRUE(b.hasObserver(r));
    a.spu(22050.0); // no longer followed
    EXPECT_EQ(r.ratios.size(), 1u);

    // A domain that dies leaves its observers detached; the next move counts from 1.
    auto c = std::make_unique<gam::Domain>(48000.0);
    r.domain(*c);
    c.reset();
    EXPECT_EQ(r.domain(), nullptr);
    // The last rate stays readable after the domain is gone, yet the next move does not use it as
    // its base: the ratio is 96000 / 1, not 96000 / 48000.
    EXPECT_DOUBLE_EQ(r.spu(), 48000.0);
    r.domain(b);
    EXPECT_DOUBLE_EQ(r.ratios.back(), 96000.0);
}

TEST(GamDomain, CopiesAndMovesRegisterTheirOwnAddress)
{
    gam::Domain d(44100.0), other(22050.0);
    auto original = std::make_unique<Recorder>(d);
    Recorder copy(*original);
    Recorder moved(std::move(*original));
    Recorder assigned(other);
    assigned = copy; // follows the source's domain, silently
    EXPECT_TRUE(assigned.ratios.empty());
    EXPECT_EQ(other.observerCount(), 0u);
    // The four are original, copy, moved and assigned. An object that was moved from stays
    // registered until it is destroyed, which is why the reset below takes the count to 3.
    EXPECT_EQ(d.observerCount(), 4u);
    original.reset();
    EXPECT_EQ(d.observerCount(), 3u);

    std::vector<Recorder> many;
    // Room for one element only, so that the second emplace_back has to reallocate and change the
    // first one's address.
    many.reserve(1);
    many.emplace_back(d);
    many.emplace_back(d); // reallocation copies, then destroys the old element
    EXPECT_EQ(d.observerCount(), 5u);

    d.spu(88200.0);
    for (const Recorder* r : {&copy, &moved, &assigned, &many[0], &many[1]})
    {
        EXPECT_TRUE(d.hasObserver(*r));
        EXPECT_DOUBLE_EQ(r->spu(), 88200.0);
        EXPECT_FALSE(r->ratios.empty());
        EXPECT_DOUBLE_EQ(r->ratios.back(), 2.0);
    }
}

TEST(GamDomain, ObserversMayComeAndGoDuringANotification)
{
    gam::Domain d(44100.0);
    std::unique_ptr<Recorder> victim;
    std::unique_ptr<Recorder> newcomer;
    // Changes the observer list from inside the callback. Its pointers must be set before the
    // first rate change, since the callback dereferences them unchecked.
    struct Killer : gam::DomainObserver
    {
        using gam::DomainObserver::DomainObserver;
        std::unique_ptr<Recorder>* victim = nullptr;
        std::unique_ptr<Recorder>* newcomer = nullptr;
        gam::Domain* d = nullptr;
        void onDomainChange(double) override
        {
            victim->reset();
            *newcomer = std::make_unique<Recorder>(*d);
        }
    };
    Killer k(d);
    k.victim = &victim;
    k.newcomer = &newcomer;
    k.d = &d;
    victim = std::make_unique<Recorder>(d); // linked right after the killer
    // Attached behind the victim, so it shows that the walk goes on past an observer removed on
    // the way.
    Recorder last(d);
    d.spu(48000.0);
    EXPECT_EQ(victim, nullptr);
    ASSERT_NE(newcomer, nullptr);
    EXPECT_TRUE(newcomer->ratios.empty()); // joined at the new rate: not told again
    EXPECT_DOUBLE_EQ(newcomer->spu(), 48000.0);
    ASSERT_EQ(last.ratios.size(), 1u);
    // The killer, the newcomer and last remain.
    EXPECT_EQ(d.observerCount(), 3u);
}

TEST(GamDomain, ThousandsAttachDetachAndAreNotified)
{
    gam::Domain d(44100.0);
    std::vector<std::unique_ptr<Recorder>> rs;
    for (int i = 0; i < 5000; ++i)
        rs.push_back(std::make_unique<Recorder>(d));
    // Drops every even index, so observers leave from between neighbours that stay; the 2500 odd
    // ones must still be told exactly once.
    for (std::size_t i = 0; i < rs.size(); i += 2)
        rs[i].reset();
    EXPECT_EQ(d.observerCount(), 2500u);
    d.spu(96000.0);
    for (std::size_t i = 1; i < rs.size(); i += 2)
        ASSERT_EQ(rs[i]->ratios.size(), 1u);
    rs.clear();
    EXPECT_EQ(d.observerCount(), 0u);
}

TEST(GamDomain, InstancesOnOtherThreadsAttachAndDetachConcurrently)
{
    // Two instances building and dropping cores on one domain while a third
    // moves its own core between domains.
    gam::Domain d(44100.0), e(48000.0);
    const std::size_t before = d.observerCount();
    auto churn = [&d]
    {
        for (int round = 0; round < 50; ++round)
        {
            std::vector<std::unique_ptr<Recorder>> rs;
            for (int i = 0; i < 40; ++i)
                rs.push_back(std::make_unique<Recorder>(d));
        }
    };
    std::thread a(churn), b(churn);
    Recorder mover(d);
    // Even steps go to e and odd ones to d. The mover starts on d, so each of the 2000 calls is a
    // real move and logs one ratio, and the last step, 1999, ends on d.
    for (int i = 0; i < 2000; ++i)
        mover.domain(i % 2 == 0 ? e : d);
    a.join();
    b.join();
    EXPECT_EQ(d.observerCount(), before + 1); // the mover ends on d
    EXPECT_EQ(mover.ratios.size(), 2000u);
    EXPECT_DOUBLE_EQ(mover.spu(), 44100.0);
}

} // namespace

TEST(GamDomain, TrySpuGivesUpWhileAnotherThreadChangesARateAndSucceedsAfterAnUnlockedChangeGoesAhead)
{
    // An observer that holds its domain's notification (and so the domains' lock) until released.
    struct Holder : gam::DomainObserver
    {
        using gam::DomainObserver::DomainObserver;
        // Both flags cross threads: the notifying thread sets inside, and the test thread sets
        // release.
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        void onDomainChange(double) override
        {
            inside = true;
            while (!release)
                std::this_thread::yield();
        }
    };
    gam::Domain busy(48000.0), audio(48000.0);
    Holder holder(busy);
    Recorder follower(audio);
    gam::Domain owned(48000.0);
    Recorder part(owned);

    std::thread other([&busy] { busy.spu(96000.0); });
    // Waiting for the callback makes sure the lock is held when trySpu runs, so the refusal does
    // not depend on timing.
    while (!holder.inside)
        std::this_thread::yield();
    // The audio domain has nothing to do with busy and is refused all the same, because the
    // domains share one lock. The checks up to the join are non-fatal ones: an early return would
    // destroy a joinable thread, which terminates the program.
    EXPECT_FALSE(audio.trySpu(192000.0)) << "the other thread holds the domains";
    EXPECT_EQ(audio.spu(), 48000.0);
    EXPECT_TRUE(follower.ratios.empty());
    // A domain of one owner's own needs no lock: it changes and notifies at once.
    owned.spuUnlocked(24000.0);
    EXPECT_EQ(owned.spu(), 24000.0);
    EXPECT_EQ(part.ratios, std::vector<double>{0.5});
    EXPECT_EQ(part.spu(), 24000.0);

    // Must come before the join, since the other thread spins in the callback until it sees this
    // flag.
    holder.release = true;
    other.join();
    EXPECT_TRUE(audio.trySpu(192000.0));
    EXPECT_EQ(audio.spu(), 192000.0);
    ASSERT_EQ(follower.ratios.size(), 1u);
    EXPECT_DOUBLE_EQ(follower.ratios[0], 4.0);
}
