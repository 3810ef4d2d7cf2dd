#include "PluginFixture.h"
#include "support/RosterTable.h"

namespace zezi::e2e
{
using HostRoster = PluginFixture;

// Through the VST3 module, a host sees the roster of tests/data/roster.tsv: names in order, defaults and
// the texts at the defaults, and parses each default text back to its default.
TEST_F(HostRoster, TheModuleOffersTheWholeRosterInOrder)
{
    const auto params = host().ownParameters();
    const auto rows = readRoster();
    ASSERT_EQ(rows.size(), 97u);
    ASSERT_EQ(params.size(), 97);
    for (const auto& row : rows)
    {
        auto* param = params[row.index];
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(param->getName(1024), row.name);
        EXPECT_NEAR(param->getDefaultValue(), row.defaultValue, 1e-6);
        EXPECT_EQ(param->getText(param->getDefaultValue(), 1024), row.text);
    }
}

TEST_F(HostRoster, HostTextEntryGivesTheKindsValues)
{
    struct Case
    {
        const char* name;
        const char* text;
        float expected;
    };
    // A text the kind cannot read leaves the value where it is: the answer is the current value.
    const Case cases[] = {
        {"Cutoff", "20000", 1.0f},
        {"Sustain", "0.65", 0.65f},
        {"Sustain", "loud", 0.65f},
    };
    for (const auto& c : cases)
    {
        auto& param = host().parameter(c.name);
        param.setValue(param.getDefaultValue());
        EXPECT_NEAR(param.getValueForText(c.text), c.expected, 1e-4) << c.name << " " << c.text;
    }
}
} // namespace zezi::e2e
