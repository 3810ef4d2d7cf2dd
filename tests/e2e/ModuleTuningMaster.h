#pragma once

#include "PluginFixture.h"
#include "lib/mts/FakeMtsMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zezi::e2e
{
/** The stand-in MTS-ESP master for the plug-ins a suite creates: the module's clients load the fake master
    library in place of the system's, and the test drives that library through its own handle on the same
    file. The library is loaded throughout; "connecting" a master is its has-master switch. */
class ModuleTuningMaster
{
public:
    /** Before the suite's plug-in is created. */
    static void install()
    {
        master = std::make_unique<FakeMtsMaster>();
        ASSERT_TRUE(master->loaded()) << FakeMtsMaster::path;
        ASSERT_TRUE(PluginFixture::useMtsLibraryInModule(FakeMtsMaster::path)) << "the module has no hook";
    }

    /** After the suite's plug-in is gone: later plug-ins search the system folders again. */
    static void remove()
    {
        PluginFixture::useMtsLibraryInModule({});
        master.reset();
    }

    static FakeMtsMaster& get() { return *master; }

    /** The master's single table: twelve equal steps with A above middle C at aHz. */
    static void offerEqualTemperament(double aHz)
    {
        for (int n = 0; n < 128; ++n)
            master->setFrequency(-1, n, aHz * std::exp2((n - 69) / 12.0));
    }

private:
    inline static std::unique_ptr<FakeMtsMaster> master;
};
} // namespace zezi::e2e
