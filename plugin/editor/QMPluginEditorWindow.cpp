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
    constrainer.panel = panel;
    setConstrainer(&constrainer);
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
        return fitToDisplay({processor.storedWindowWidth, processor.storedWindowHeight});
    if (processor.defaultWindowWidth >= 1 && processor.defaultWindowHeight >= 1)
        return fitToDisplay({processor.defaultWindowWidth, processor.defaultWindowHeight});
    return fitToDisplay(design);
}

juce::Point<int> QMPluginEditorWindow::limitSize(juce::Point<int> size, juce::Point<int> design, int bound)
{
    auto area = mainDisplayArea();
    const int maximumWidth = area.isEmpty() ? bound : area.getWidth();
    const int maximumHeight = area.isEmpty() ? bound : area.getHeight();
    const int minimumWidth = juce::jmax(1, truncateToInt(design.x * minimumHeightShare));
    const int minimumHeight = juce::jmax(1, truncateToInt(design.y * minimumHeightShare));
    return {juce::jlimit(juce::jmin(minimumWidth, maximumWidth), maximumWidth, size.x),
            juce::jlimit(juce::jmin(minimumHeight, maximumHeight), maximumHeight, size.y)};
}

juce::Point<int> QMPluginEditorWindow::minimumSize(juce::Rectangle<int> area) const
{
    if (panel == nullptr)
        return {1, 1};
    int width = juce::jmax(1, truncateToInt(panel->getDesignWidth() * minimumHeightShare));
    int height = juce::jmax(1, truncateToInt(panel->getDesignHeight() * (float)minimumHeightShare));
    // At a large host scale half the design can be more than the display holds.
    if (!area.isEmpty())
    {
        width = juce::jmin(width, area.getWidth());
        height = juce::jmin(height, area.getHeight());
    }
    return {width, height};
}

juce::Point<int> QMPluginEditorWindow::fitToDisplay(juce::Point<int> size) const
{
    const auto area = displayArea();
    const auto least = minimumSize(area);
    if (area.isEmpty())
        return {juce::jlimit(least.x, juce::jmax(least.x, QMPluginProcessor::maxWindowSize), size.x),
                juce::jlimit(least.y, juce::jmax(least.y, QMPluginProcessor::maxWindowSize), size.y)};
    if (size.x > area.getWidth() || size.y > area.getHeight())
    {
        // One factor both ways: the window keeps its proportion, only smaller.
        const double factor = juce::jmin(area.getWidth() * shrunkAreaShare / juce::jmax(1, size.x),
                                         area.getHeight() * shrunkAreaShare / juce::jmax(1, size.y));
        // The width rounds up: a window at the design's proportion stays at least that wide, so the
        // panel fills its height and opens again at the same size.
        size = {juce::jmin(area.getWidth(), truncateToInt(std::ceil(size.x * factor))),
                truncateToInt(size.y * factor)};
    }
    return {juce::jmax(least.x, size.x), juce::jmax(least.y, size.y)};
}

juce::Rectangle<int> QMPluginEditorWindow::displayArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display =
        isShowing() ? displays.getDisplayForRect(getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr || display->userArea.isEmpty())
        return {};
    // The host draws every unit of the window at its scale.
    return {juce::jmax(1, truncateToInt(std::floor(display->userArea.getWidth() / hostScale))),
            juce::jmax(1, truncateToInt(std::floor(display->userArea.getHeight() / hostScale)))};
}

void QMPluginEditorWindow::setScaleFactor(float newScale)
{
    if (!std::isfinite(newScale) || newScale <= 0.0f)
        return;
    juce::AudioProcessorEditor::setScaleFactor(newScale);
    hostScale = newScale;
    if (panel == nullptr)
        return;
    updateResizeLimits();
    // The host asks for the window's size at its new scale next: it must fit the display.
    const juce::Point<int> now(getWidth(), getHeight());
    if (const auto fitted = fitToDisplay(now); fitted != now)
        setSize(fitted.x, fitted.y);
}

void QMPluginEditorWindow::resized()
{
    // A size below the limits grows to them inside this call; that inner call returns at once and this one
    // lays the panel out for the final size.
    if (panel == nullptr || insideResized)
        return;
    const juce::ScopedValueSetter<bool> guard(insideResized, true);
    updateResizeLimits();
    // Below the least size the window grows to it; beyond the display it shrinks to fit. A host that
    // changes its scale sets the size the window had before, which shrinks here again.
    const juce::Point<int> now(getWidth(), getHeight());
    if (const auto fitted = fitToDisplay(now); fitted != now)
        setSize(fitted.x, fitted.y);
    if (!scalePanel())
        return;
    storedWidth = getWidth();
    storedHeight = getHeight();
    processor.storedWindowWidth = storedWidth;
    processor.storedWindowHeight = storedHeight;
}

bool QMPluginEditorWindow::scalePanel()
{
    const int designHeight = panel->getDesignHeight();
    const int designWidth = panel->getDesignWidth();
    double newScale = designHeight > 0 ? static_cast<double>(getHeight()) / designHeight : 0.0;
    // Too narrow for the design at this height: the width decides, and the panel is centred.
    if (designWidth > 0)
        newScale = juce::jmin(newScale, static_cast<double>(getWidth()) / designWidth);
    if (!(newScale > 0.0) || !std::isfinite(newScale))
        return false;
    scale = newScale;
    panel->setBounds(0, 0, juce::jmax(1, truncateToInt(getWidth() / scale)), designHeight);
    panel->layoutToolbar();
    const double spare = getHeight() - designHeight * scale;
    panel->setTransform(juce::AffineTransform::scale(static_cast<float>(scale))
                            .translated(0.0f, static_cast<float>(juce::jmax(0.0, std::floor(spare / 2.0)))));
    return true;
}

void QMPluginEditorWindow::paint(juce::Graphics& g)
{
    // Only the bands a narrow window leaves beside the panel show.
    g.fillAll(processor.colourScheme.controlBackground);
}

void QMPluginEditorWindow::Constrainer::checkBounds(juce::Rectangle<int>& bounds,
                                                    const juce::Rectangle<int>& previous,
                                                    const juce::Rectangle<int>& limits, bool stretchingTop,
                                                    bool stretchingLeft, bool stretchingBottom,
                                                    bool stretchingRight)
{
    // The panel's design size as it is now: a new proportion follows into the window.
    const int designWidth = panel != nullptr ? panel->getDesignWidth() : 0;
    const int designHeight = panel != nullptr ? panel->getDesignHeight() : 0;
    if (designWidth > 0 && designHeight > 0)
    {
        const int proportional =
            truncateToInt(static_cast<double>(designWidth) * bounds.getHeight() / designHeight);
        if (bounds.getWidth() < proportional && proportional > getMaximumWidth())
        {
            // As wide as the display allows: the height follows the proportion.
            bounds.setWidth(getMaximumWidth());
            bounds.setHeight(
                truncateToInt(static_cast<double>(getMaximumWidth()) * designHeight / designWidth));
        }
        else if (bounds.getWidth() < proportional)
            bounds.setWidth(proportional);
    }
    juce::ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, stretchingTop, stretchingLeft,
                                                  stretchingBottom, stretchingRight);
}

void QMPluginEditorWindow::updateResizeLimits()
{
    if (panel == nullptr || panel->getDesignHeight() <= 0)
        return;
    // The least size is half the design's each way; the proportion at a height holds for the user's own
    // drags (Constrainer::checkBounds), not for a size a host sets. All of it in the window's units, which
    // the host scales.
    const auto area = displayArea();
    const auto least = minimumSize(area);
    // Without a display there is no maximum rather than a 0 x 0 one.
    const int maximumWidth = area.isEmpty() ? std::numeric_limits<int>::max() / 2 : area.getWidth();
    const int maximumHeight = area.isEmpty() ? std::numeric_limits<int>::max() / 2 : area.getHeight();
    // Not setResizeLimits: that puts JUCE's own constrainer back and forces the bounds through it.
    constrainer.setSizeLimits(least.x, least.y, juce::jmax(least.x, maximumWidth),
                              juce::jmax(least.y, maximumHeight));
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
