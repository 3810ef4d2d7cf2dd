// The row's saved element, its restore, row presets and the two clipboards.
#include "effects/EffectRow.h"

#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectController.h"
#include "effects/EffectTypeTable.h"
#include "modulation/ModulationViewport.h"
#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMEffectRowPresetManager.h"
#include "processor/state/QMXmlReader.h"

namespace
{
// The number in the tag is the frame's slot when it was written, so slot 3 gives "effect_3". A
// restore goes by the order of the children and doesn't read the number back.
juce::String frameTag(int index)
{
    return "effect_" + juce::String(index);
}
} // namespace

// Each row adds a child named after its own rowIndex, so several rows can share one parent
// element. Frames are written in slot order, and that order is all restoreFromXml uses to rebuild
// the row.
void EffectRow::writeToXml(juce::XmlElement& stateElement) const
{
    auto* rowElement = stateElement.createNewChildElement("effectRow_" + juce::String(rowIndex));
    auto* effects = rowElement->createNewChildElement("effects");
    for (int i = 0; i < getNumFrames(); ++i)
        frames[(size_t)i]->writeToXml(*effects->createNewChildElement(frameTag(i)));
}

// Adds one frame and then fills it from the element. A negative index appends, and a full row
// returns null with nothing changed. The element must be one the caller can let be altered, and
// the callers here run updateLayout() themselves once their frames are in.
EffectComponent* EffectRow::restoreFrame(juce::XmlElement& element, int index)
{
    if (isFull())
        return nullptr;
    // Built as its saved type, so the restore reads into it instead of replacing a stand-in.
    const int type = EffectController::effectTypeFromId(element.getStringAttribute("type"));
    // The raw pointer is taken before the move, because the row owns the frame afterwards and the
    // state is read only once the frame is in place.
    auto frame = std::make_unique<EffectComponent>(*this, index < 0 ? getNumFrames() : index, type, true);
    auto* added = frame.get();
    insertEffect(std::move(frame), index);
    switchOffDisableAll();
    added->readFromXml(element);
    return added;
}

void EffectRow::restoreFromXml(const juce::XmlElement& element, int index)
{
    // Index -1 picks the element saved for this row. A preset passes 0 instead, so the same file
    // loads into whichever row asks for it.
    if (index == -1)
        index = rowIndex;
    // Read once before the loop, so all effects of one restore are treated alike: when rendering
    // offline each is asked to reset after its state is in.
    const bool offline = processor.nonRealtime.load();
    const auto* rowElement = element.getChildByName("effectRow_" + juce::String(index));
    // A state without this row's element still empties the row, so frames from the earlier state
    // don't linger.
    if (rowElement == nullptr)
    {
        removeAllFrames(true);
        return;
    }
    removeAllFrames(false);
    const auto* effects = rowElement->getChildByName("effects");
    if (effects != nullptr)
        for (const auto* child : effects->getChildIterator())
        {
            // A row holds 16 frames: what a damaged state holds beyond them is dropped.
            if (isFull())
                break;
            // The effect's read may change the element it is given; the caller's stays as it was.
            juce::XmlElement copy(*child);
            auto* frame = restoreFrame(copy, -1);
            if (offline && frame != nullptr)
                if (auto* effect = frame->getEffect())
                    effect->requestReset();
        }
    updateLayout();
    // Each added frame scrolled into view; a restored row shows from its start.
    viewport->setViewPosition(0, 0);
}

bool EffectRow::loadPresetFile(const juce::File& file)
{
    // The file is parsed and its root tag checked before the row is touched, so a failed load
    // keeps the current frames.
    const auto root = QMXmlReader::fromFile(file);
    if (root == nullptr || root->getTagName() != QMEffectRowPresetManager::rootTag)
        return false;
    restoreFromXml(*root, 0);
    return true;
}

// The clipboard belongs to the processor, not the row, so another row of the same processor can
// paste it. Copying an empty row leaves the clipboard empty, and canPasteRow() then returns false.
void EffectRow::copyRow()
{
    auto& clipboard = processor.rowClipboard;
    clipboard.clear();
    for (int i = 0; i < getNumFrames(); ++i)
    {
        juce::XmlElement element(frameTag(i));
        frames[(size_t)i]->writeToXml(element);
        clipboard.push_back(std::make_unique<juce::XmlElement>(element));
    }
}

void EffectRow::cutRow()
{
    // The copy has to come first, since it reads the frames that the next call removes.
    copyRow();
    removeAllFrames(true);
}

void EffectRow::pasteRow()
{
    auto& clipboard = processor.rowClipboard;
    // Tested before the row is cleared, so pasting with nothing copied leaves the frames alone.
    if (clipboard.empty())
        return;
    removeAllFrames(true);
    int i = 0;
    // The slot counter moves on only after a restore, so null entries leave no gap: A, null, B
    // puts A in slot 0 and B in slot 1.
    for (auto& element : clipboard)
    {
        if (element == nullptr)
            continue;
        if (isFull())
            break;
        element->setTagName(frameTag(i));
        // The restore works on a copy because reading may change the element, and the clipboard
        // must stay good for another paste.
        juce::XmlElement copy(*element);
        restoreFrame(copy, i);
        ++i;
    }
    updateLayout();
}

bool EffectRow::canPasteRow() const
{
    return !processor.rowClipboard.empty();
}

// A frame that isn't in this row leaves the clipboard as it was.
void EffectRow::copyEffect(EffectComponent* frame)
{
    if (indexOfFrame(frame) < 0)
        return;
    auto element = std::make_unique<juce::XmlElement>(frameTag(frame->getIndex()));
    frame->writeToXml(*element);
    processor.effectClipboard = std::move(element);
}

void EffectRow::cutEffect(EffectComponent* frame)
{
    copyEffect(frame);
    removeEffect(frame, true);
}

void EffectRow::pasteEffect()
{
    if (!canPasteEffect())
        return;
    // The new frame goes after the last one: with three frames it lands in slot 3 and the
    // clipboard element is retagged "effect_3".
    const int n = getNumFrames();
    auto& element = *processor.effectClipboard;
    element.setTagName(frameTag(n));
    juce::XmlElement copy(element);
    restoreFrame(copy, n);
    updateLayout();
}

bool EffectRow::canPasteEffect() const
{
    return !isFull() && processor.effectClipboard != nullptr;
}

// Goes through a temporary element, so the effect clipboard keeps its content, and the twin lands
// directly after its source. The count test is the full-row check: one frame below maxFrames still
// passes, maxFrames itself doesn't.
void EffectRow::duplicateEffect(EffectComponent* frame)
{
    const int index = indexOfFrame(frame);
    if (index < 0 || getNumFrames() > maxFrames - 1)
        return;
    juce::XmlElement element(frameTag(index));
    frame->writeToXml(element);
    restoreFrame(element, index + 1);
    updateLayout();
}
