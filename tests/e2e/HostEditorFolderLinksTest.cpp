// Links in the user's preset and tuning folders, seen in the real editor: the preset browser lists the
// preset behind two or four links to the folder itself (or beside a link into /usr) once, and the user
// tunings menu holds the tuning, not a sub-menu for every link, first.
#include "FolderLinks.h"
#include "HostEditorFixture.h"

namespace zezi::e2e
{
namespace
{
class HostEditorFolderLinks : public HostEditor
{
protected:
    static const juce::XmlElement* shownBrowser(const juce::XmlElement& tree)
    {
        const auto found = findAll(tree, "QMPresetBrowser");
        return found.size() == 1 && found[0]->getBoolAttribute("visible") ? found[0] : nullptr;
    }
};
} // namespace

TEST_F(HostEditorFolderLinks, ThePresetAndTheTuningBehindLinksShowOnce)
{
    for (const auto& c : FolderLinks::cases())
    {
        SCOPED_TRACE(c.what);
        FolderLinks links(c);
        ASSERT_TRUE(links.made());
        zezi::host::PluginHost plugin(vst3Module());
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);

        auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
        tree = treeWhere([](const juce::XmlElement& t)
                         { return shownBrowser(t) != nullptr && findText(t, "Alpha") != nullptr; });
        ASSERT_NE(tree, nullptr);
        const auto* browser = shownBrowser(*tree);
        ASSERT_NE(browser, nullptr);
        const auto texts = textsOf(*browser);
        int listed = 0;
        for (const auto& text : texts)
            listed += text == "Alpha" ? 1 : 0;
        EXPECT_EQ(listed, 1) << texts.joinIntoString(", ");
        ASSERT_TRUE(clickText(window, *tree, "PRESETS"));

        pickUserTuning(window, 0);
        const auto after = settledTree();
        ASSERT_NE(after, nullptr);
        const auto* label = findNamed(*after, "Tuning Name");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getStringAttribute("text"), "even");
    }
}
} // namespace zezi::e2e
