#include "support/RosterTable.h"

#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The processor offers the host exactly the roster of tests/data/roster.tsv. Run with
// ZEZI_WRITE_ROSTER=1 to write the table from the processor after a deliberate change.
TEST(HostRoster, ProcessorMatchesTheRosterTable)
{
    ZeziAudioProcessor p;
    const auto& params = p.getParameters();

    if (std::getenv("ZEZI_WRITE_ROSTER") != nullptr)
    {
        juce::StringArray lines{"# index\tname\tdefault\ttext at default"};
        for (auto* param : params)
            lines.add(rosterLine(param->getParameterIndex(), param->getName(1024), param->getDefaultValue(),
                                 param->getText(param->getDefaultValue(), 1024)));
        ASSERT_TRUE(rosterFile().replaceWithText(lines.joinIntoString("\n") + "\n"));
    }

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
