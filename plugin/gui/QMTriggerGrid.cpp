/*
 * Shows 16 gates as clickable cells and marks the playheads on them. The atomic gates hold the
 * pattern: a click copies the cell's toggle state into its gate, and paint() copies the gates back
 * to the cells. advance() moves the mono playhead through the base class and then the highlight,
 * while the voice dots are worked out anew at each paint.
 */
#include "gui/QMTriggerGrid.h"

#include "gui/SequencerVoiceDots.h"
#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"

#include <cmath>

QMTriggerGrid::QMTriggerGrid(ModulationManager* m) : owner(m)
{
    skin = std::make_shared<StepSeqButtonSkin>();
    // The owner may be null; the grid then works without this scheme, without telling the host of
    // clicks and without voice dots.
    if (owner != nullptr)
        skin->colourScheme = &owner->getProcessor().colourScheme;
    for (int i = 0; i < numSteps; ++i)
    {
        auto cell = std::make_unique<StepSeqButton>("Button" + juce::String(i));
        cell->setButtonText({});
        // Cell 6 lies in column 2 of row 1, at x = 38 and y = 19.
        cell->setBounds(cellSize * (i % cellsPerRow), cellSize * (i / cellsPerRow), cellSize, cellSize);
        cell->addListener(this);
        cell->setLookAndFeel(skin.get());
        addAndMakeVisible(*cell);
        cells[(size_t)i] = std::move(cell);
    }
    // Matches the mono playhead, which starts at step 0 before any advance.
    cells[0]->currentStepHighlight = true;
    setColour(dotColourId, juce::Colour(0xffffffff));
    setColour(frameColourId, juce::Colour(0xffff0000));
    setSize(gridSize, gridSize);
}

QMTriggerGrid::~QMTriggerGrid()
{
    for (auto& cell : cells)
    {
        // A component does not own its look-and-feel, so the cells let go of the skin before it is
        // released.
        cell->removeListener(this);
        cell->setLookAndFeel(nullptr);
    }
}

void QMTriggerGrid::advance(bool turning)
{
    // The base class must move first, since getCurrentStep() is read for the new position.
    QMSteppedSequencer::advance(turning);
    setCurrentStep(getCurrentStep());
}

void QMTriggerGrid::setCurrentStep(int index)
{
    for (int i = 0; i < numSteps; ++i)
        cells[(size_t)i]->currentStepHighlight.store(i == index, std::memory_order_relaxed);
    requestRepaint();
}

void QMTriggerGrid::setVoiceDotsHidden(bool hidden)
{
    if (voiceDotsHidden.exchange(hidden, std::memory_order_relaxed) != hidden)
        requestRepaint();
}

void QMTriggerGrid::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < numSteps; ++i)
        if (cells[(size_t)i].get() == button)
        {
            gates[(size_t)i].store(button->getToggleState(), std::memory_order_relaxed);
            if (owner != nullptr)
                owner->signalStateChangeToHost();
            return;
        }
}

// The parent paints before its children, so the cells draw the copied state in the same pass.
// Without dontSendNotification this copying could come back through buttonClicked and be reported
// to the host as an edit.
void QMTriggerGrid::paint(juce::Graphics&)
{
    // Gates changed elsewhere (a load, randomise) show on the cells.
    for (int i = 0; i < numSteps; ++i)
        cells[(size_t)i]->setToggleState(gates[(size_t)i].load(std::memory_order_relaxed),
                                         juce::dontSendNotification);
}

void QMTriggerGrid::paintOverChildren(juce::Graphics& g)
{
    if (areVoiceDotsHidden() || owner == nullptr)
        return;
    const auto sounding = findSoundingVoices(owner->getProcessor().instrument.get());
    g.setColour(findColour(dotColourId));
    for (int j = 0; j < numVoices; ++j)
    {
        if (!sounding[(size_t)j])
            continue;
        // The cells are direct children, so their bounds are already in the grid's coordinates.
        const auto centre = getCell(getVoiceStep(j)).getBounds().getCentre();
        // The angle depends on the voice number, which spreads voices on one step around the
        // cell's centre. Voice 0 has angle 0 and sits 3 pixels below it; taking off half of
        // dotSize turns the dot's centre into its top-left corner.
        const float a = (float)j * dotAngleStep;
        g.fillEllipse((float)centre.x - dotRadius * std::sin(a) - dotSize * 0.5f,
                      (float)centre.y + dotRadius * std::cos(a) - dotSize * 0.5f, dotSize, dotSize);
    }
}
