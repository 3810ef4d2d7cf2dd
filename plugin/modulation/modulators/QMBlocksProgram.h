#pragma once

#include "blocks/Block.h"
#include "modulation/modulators/LightpadValueStore.h"

#include <array>
#include <memory>
#include <string>

// The program that runs on a linked touch controller, and its host side: it turns the device's touches
// into four value groups, one per playing mode, and keeps the mode the device reports. The block owns it.
class QMBlocksProgram : public blocks::Block::Program,
                        public blocks::TouchSurface::Listener,
                        public blocks::ControlButton::Listener,
                        public blocks::Block::ProgramEventListener
{
public:
    static constexpr int numModes = 4;
    static constexpr int numValues = LightpadValueStore::numValues;
    static constexpr int numTrackedFingers = 4;
    static constexpr int faderColumns = 15;

    explicit QMBlocksProgram(blocks::Block& block);
    ~QMBlocksProgram() override;

    std::string getLittleFootProgram() override;
    static const char* programText();

    void touchChanged(blocks::TouchSurface& surface, const blocks::TouchSurface::Touch& touch) override;
    void handleProgramEvent(blocks::Block& block, const blocks::Block::ProgramEventMessage& message) override;
    void buttonPressed(blocks::ControlButton&) override {}
    void buttonReleased(blocks::ControlButton&) override {}

    // Message thread: from now on the program's values go to this store (none: nowhere).
    void attach(const std::shared_ptr<LightpadValueStore>& store);

    int getMode() const noexcept { return mode; }
    // Value i of the current mode's group (group 0 for a mode other than 1, 2 or 3).
    float getValue(int i) const noexcept;
    int getFinger(int index) const noexcept { return fingers[(size_t)index]; }

private:
    const std::array<float, numValues>& currentGroup() const noexcept;
    void publish();

    int mode = 0;
    std::array<std::array<float, numValues>, numModes> groups{};
    std::array<int, numTrackedFingers> fingers{-1, 0, 0, 0};
    std::weak_ptr<LightpadValueStore> store;
    bool listening = false;
};
