/*
 * Converts touches on a linked controller into four values for the current mode and passes them,
 * with the mode, to a shared store. The device's program events select the mode, which decides how
 * touchChanged() reads a touch and which group it changes. Groups keep their contents across mode
 * changes. The store is held weakly, so once it is gone publishing does nothing.
 */
#include "modulation/modulators/QMBlocksProgram.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float span = 2.0f; // x and y run 0..2

float bounded(float v, float high)
{
    // With a limit of 2, -0.1 becomes 0 and 2.3 becomes 2, but infinity and NaN both become 0.
    return std::isfinite(v) ? std::clamp(v, 0.0f, high) : 0.0f;
}

// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
int quadrant(float x, float y)
{
    if (y <= 1.0f)
        return x <= 1.0f ? 0 : 1;
    return x <= 1.0f ? 2 : 3;
}
} // namespace

QMBlocksProgram::QMBlocksProgram(blocks::Block& b) : Program(b)
{
    // Other block types get no listeners; the flag then stays false and the destructor leaves the
    // block alone.
    if (b.getType() != blocks::Block::lightPadBlock)
        return;
    if (auto* surface = b.getTouchSurface())
        surface->addListener(this);
    for (auto* button : b.getButtons())
        button->addListener(this);
    b.addProgramEventListener(this);
    listening = true;
}

QMBlocksProgram::~QMBlocksProgram()
{
    if (!listening)
        return;
    block.removeProgramEventListener(this);
    if (auto* surface = block.getTouchSurface())
        surface->removeListener(this);
    for (auto* button : block.getButtons())
        button->removeListener(this);
}

std::string QMBlocksProgram::getLittleFootProgram()
{
    return programText();
}

void QMBlocksProgram::attach(const std::shared_ptr<LightpadValueStore>& newStore)
{
    store = newStore;
    if (newStore != nullptr)
    {
        // The writer is set before the first publish, which hands the same pointer to the store.
        // Publishing right away means the store need not wait for a touch.
        newStore->writer.store(this, std::memory_order_release);
        publish();
    }
}

const std::array<float, QMBlocksProgram::numValues>& QMBlocksProgram::currentGroup() const noexcept
{
    // The mode arrives from the device unchecked, so this test is what keeps the index inside the
    // array.
    return mode >= 1 && mode <= 3 ? groups[(size_t)mode] : groups[0];
}

float QMBlocksProgram::getValue(int i) const noexcept
{
    return i >= 0 && i < numValues ? currentGroup()[(size_t)i] : 0.0f;
}

void QMBlocksProgram::publish()
{
    if (auto s = store.lock())
        s->publish(this, mode, currentGroup());
}

void QMBlocksProgram::handleProgramEvent(blocks::Block&, const blocks::Block::ProgramEventMessage& message)
{
    mode = message.values[0];
    // Sends the new mode's group as it was last left, without waiting for a touch.
    publish();
}

void QMBlocksProgram::touchChanged(blocks::TouchSurface&, const blocks::TouchSurface::Touch& touch)
{
    const float x = bounded(touch.x, span);
    const float y = bounded(touch.y, span);
    const float z = bounded(touch.z, 1.0f);
    switch (mode)
    {
    case 0:
        if (touch.index != 1)
            return;
        // x is scaled to -1..1 and y is flipped so that the top edge gives 1: x = 1.5 and y = 0.5
        // both come out as 0.5.
        if (touch.isTouchEnd)
            groups[0] = {0.0f, 0.0f, 0.0f, 0.0f};
        else
            groups[0] = {(x / span) * 2.0f - 1.0f, (1.0f - y / span) * 2.0f - 1.0f, z, 1.0f};
        break;
    case 1:
    {
        // x = 0.9 gives column 6 and so fader 1. The last fader has only three columns, 12 to 14,
        // plus x = 2 exactly, which gives column 15.
        const int column = (int)((x * 0.5f) * (float)faderColumns);
        const int fader = column / 4;
        if (column >= 0 && fader < numValues)
            groups[1][(size_t)fader] = 1.0f - y * 0.5f;
        break;
    }
    case 2:
        // Only the start of a touch flips a pad, otherwise every movement would flip it again.
        if (touch.isTouchStart)
        {
            auto& toggle = groups[2][(size_t)quadrant(x, y)];
            toggle = 1.0f - toggle;
        }
        break;
    case 3:
    {
        const int q = quadrant(x, y);
        // Set before the index check, so fingers that are not tracked still press pads, but
        // sliding does not release the pad they left.
        groups[3][(size_t)q] = z;
        if (touch.index < 0 || touch.index >= numTrackedFingers)
            break;
        auto& finger = fingers[(size_t)touch.index];
        if (touch.isTouchEnd)
            finger = -1;
        else
        {
            // A finger that slid into another pad lets go of the one it left.
            if (finger >= 0 && finger != q)
                groups[3][(size_t)finger] = 0.0f;
            finger = q;
        }
        break;
    }
    default:
        // An unknown mode changes no group, so nothing is published.
        return;
    }
    publish();
}
