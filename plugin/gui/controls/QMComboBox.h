#pragma once

#include "gui/controls/QMParamControl.h"

#include <optional>

class QMParameterComboBox;

// A combo box bound to a choice parameter. The items are the parameter's non-empty choice texts (id =
// choice index + 1); the selected item index is the parameter's scaled value. A user's choice is written at
// the next refresh, so the refresh never puts the old value back.
class QMComboBox : public juce::ComboBox, public QMParamControl
{
public:
    explicit QMComboBox(const juce::String& name = {});
    ~QMComboBox() override;

    void setParameter(QMParameter* newParameter);
    // Rebuilds the items from the parameter's choice texts and selects the parameter's item.
    void refreshItems();
    // Writes the selected item as index / (items - 1): 0 for a single item, nothing without items or
    // without a selection.
    void sendValueToParameter();
    // The editor's periodic refresh.
    void refreshFromParameter();

    // The list showPopup opens, and the options it opens it with.
    juce::PopupMenu buildPopupMenu();
    juce::PopupMenu::Options getPopupOptions();
    // What the open list reports back: a chosen id, or 0 when it was dismissed.
    void handlePopupResult(int resultId);

    virtual int getPopupItemHeight();

    // A text colour of the box's own, kept over the look's: for a box standing where the look's text colour
    // does not show.
    void setOwnTextColour(juce::Colour colour);

    // The item index a scaled value names, as (int) of it; -1 (no item) for a value that names none.
    static int itemIndexFor(float scaled);

    // --- juce::ComboBox / juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void showPopup() override;

    int selectedIndex = 0;
    int lastItemIndex = -1;
    bool pendingUserChange = false;
    QMParameterComboBox* choiceParameter = nullptr;

protected:
    // The plug-in wrapper's name, compared with "AAX"; a test may stand in another.
    virtual juce::String getWrapperName() const;

private:
    bool listShown = false;
    std::optional<juce::Colour> ownTextColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMComboBox)
};
