#include "editor/QMPluginEditorWindow.h"

#include "editor/QMPluginEditor.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameter.h"

namespace
{
bool isOfflineSensitiveHost(const juce::PluginHostType& host)
{
    using T = juce::PluginHostType::HostType;
    const auto type = host.type;
    return type >= T::SteinbergCubase4 && type <= T::SteinbergNuendoGeneric;
}

// The design height at a scale, to the nearest pixel: a truncated product loses a pixel on every open
// whenever the scale's double is a hair below the stored height's ratio.
int roundedHeight(int designHeight, double scale)
{
    const double v = designHeight * scale;
    return std::isfinite(v) ? static_cast<int>(std::lround(juce::jlimit(-1.0e9, 1.0e9, v))) : 0;
}

int truncateToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(juce::jlimit(-1.0e9, 1.0e9, v));
}
} // namespace

QMPluginEditorWindow::QMPluginEditorWindow(QMPluginProcessor& p, QMPluginEditor* editorPanel)
    : juce::AudioProcessorEditor(p), panel(editorPanel), processor(p),
      lookAndFeel(std::make_unique<QMLookAndFeel>())
{
    lookAndFeel->colourScheme = &processor.colourScheme;
    setLookAndFeel(lookAndFeel.get());
    if (panel != nullptr)
    {
        panel->setHostWindow(this);
        panel->windowOpened();
        addAndMakeVisible(*panel);
        panel->setTopLeftPosition(0, 0);
    }
    setResizable(true, true);
    const auto size = chooseOpeningSize();
    setSize(size.x, size.y);
    storedWidth = getWidth();
    if (panel != nullptr && panel->getDesignHeight() > 0)
        setSize(storedWidth, juce::jmax(1, roundedHeight(panel->getDesignHeight(), scale)));
    updateResizeLimits();
}

QMPluginEditorWindow::~QMPluginEditorWindow()
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (panel != nullptr)
    {
        panel->setHostWindow(nullptr);
        panel->windowClosed();
        panel->setTransform({});
        removeChildComponent(panel);
    }
    setLookAndFeel(nullptr);
}

juce::Point<int> QMPluginEditorWindow::chooseOpeningSize() const
{
    const juce::Point<int> design = panel != nullptr
                                        ? juce::Point<int>(panel->getDesignWidth(), panel->getDesignHeight())
                                        : juce::Point<int>(initialSize, initialSize);
    if (processor.isNonRealtime() && isOfflineSensitiveHost(processor.hostType))
        return design;
    if (processor.storedWindowWidth >= 1 && processor.storedWindowHeight >= 1)
        return {processor.storedWindowWidth, processor.storedWindowHeight};
    if (processor.defaultWindowWidth >= 1 && processor.defaultWindowHeight >= 1)
        return {processor.defaultWindowWidth, processor.defaultWindowHeight};
    return design;
}

void QMPluginEditorWindow::resized()
{
    // New limits may make the constrainer resize the window inside this call; that inner call returns at
    // once and the outer one lays the panel out again for the final size.
    if (panel == nullptr || insideResized)
        return;
    const juce::ScopedValueSetter<bool> guard(insideResized, true);
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto size = getLocalBounds();
        if (!scalePanel())
            return;
        updateResizeLimits();
        if (getLocalBounds() == size)
            break;
        scalePanel();
    }
    storedWidth = getWidth();
    storedHeight = getHeight();
    processor.storedWindowWidth = storedWidth;
    processor.storedWindowHeight = storedHeight;
}

bool QMPluginEditorWindow::scalePanel()
{
    const int designHeight = panel->getDesignHeight();
    const double newScale = designHeight > 0 ? static_cast<double>(getHeight()) / designHeight : 0.0;
    if (!(newScale > 0.0) || !std::isfinite(newScale))
        return false;
    scale = newScale;
    panel->setBounds(panel->getX(), panel->getY(), juce::jmax(1, truncateToInt(getWidth() / scale)),
                     designHeight);
    panel->layoutToolbar();
    panel->setTransform(juce::AffineTransform::scale(static_cast<float>(scale)));
    return true;
}

void QMPluginEditorWindow::updateResizeLimits()
{
    if (panel == nullptr || panel->getDesignHeight() <= 0)
        return;
    const double d = static_cast<double>(getHeight()) / panel->getDesignHeight();
    const int minimumWidth = juce::jmax(1, truncateToInt(panel->getDesignWidth() * d));
    const int minimumHeight =
        juce::jmax(1, truncateToInt(panel->getDesignHeight() * (float)minimumHeightShare));
    auto area = mainDisplayArea();
    // Without a display there is no maximum rather than a 0 x 0 one.
    const int maximumWidth = area.isEmpty() ? std::numeric_limits<int>::max() / 2 : area.getWidth();
    const int maximumHeight = area.isEmpty() ? std::numeric_limits<int>::max() / 2 : area.getHeight();
    setResizeLimits(minimumWidth, minimumHeight, juce::jmax(minimumWidth, maximumWidth),
                    juce::jmax(minimumHeight, maximumHeight));
}

juce::Rectangle<int> QMPluginEditorWindow::mainDisplayArea()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return {};
}

void QMPluginEditorWindow::applyAspectRatio()
{
    if (panel == nullptr)
        return;
    setSize(storedWidth, juce::jmax(1, roundedHeight(panel->getDesignHeight(), scale)));
    updateResizeLimits();
}

void QMPluginEditorWindow::resetToDesignSize()
{
    if (panel != nullptr)
        setSize(panel->getDesignWidth(), panel->getDesignHeight());
}

void QMPluginEditorWindow::setControlHighlight(ParameterControlHighlightInfo info)
{
    if (panel == nullptr)
        return;
    panel->setControlHighlight(info);
    // Every other control drawing the parameter (a macro knob of the row) copies it from there.
    if (auto* parameter = processor.getParameterByIndex(info.parameterIndex))
        parameter->setModulationHighlight(info.parameterIndex, info.isHighlighted, info.suggestedColour);
}

int QMPluginEditorWindow::getControlParameterIndex(juce::Component& component)
{
    return panel != nullptr ? panel->getControlParameterIndex(component) : -1;
}

juce::Component* QMPluginEditorWindow::getEditorComponent() const noexcept
{
    return panel;
}
