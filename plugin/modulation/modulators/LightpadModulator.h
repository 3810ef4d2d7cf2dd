#pragma once

#include "blocks/TopologySource.h"
#include "modulation/Modulator.h"
#include "modulation/modulators/LightpadValueStore.h"

#include <functional>
#include <memory>
#include <vector>

class EffectButtonModulated;
class QMBlocksProgram;

// Modulator type 6, the "ROLI Lightpad": lists the touch controllers of the device topology, connects to
// the selected one, uploads its program and turns the touches into four outputs ("X", "Y", "Z", "On" in
// mode 0, "1".."4" in the others), scaled by AMP. Mono only. The audio thread reads only the value store the
// modulator owns. This build has no device layer: the release backend lists nothing.
class LightpadModulator : public Modulator,
                          public juce::ComboBox::Listener,
                          public blocks::TopologySource::Listener
{
public:
    static constexpr int typeNumber = 6;
    static constexpr int numPadOutputs = LightpadValueStore::numValues;
    static constexpr int iconSize = 100;
    static constexpr int connectY = 38;
    static constexpr int selectorY = 100;
    static constexpr int selectorWidth = 70;
    static constexpr int selectorHeight = 20;
    static constexpr int panelEndMargin = 3;
    static constexpr int noneId = -1;

    using TopologyFactory = std::function<std::unique_ptr<blocks::TopologySource>()>;
    // The backend new modulators use; tests install a fake one. Without one: the release backend.
    static void setTopologyFactory(TopologyFactory factory);

    LightpadModulator(ModulationManager& manager, ModulationComponent* frame);
    ~LightpadModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    int getNumOutputs() const override { return numPadOutputs; }

    // --- message thread -------------------------------------------------------------------------------
    void setMinimised(bool shouldBeMinimised, bool force) override;
    juce::Image createIcon(juce::Colour colour) override;
    void refreshControls() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void topologyChanged() override;

    void connectToBlock(int index);
    void disconnect();
    void rebuildDeviceList();
    void refreshOutputLabels();

    bool isLinked() const noexcept { return linkedBlock != nullptr; }
    bool isProgramLinked() const noexcept { return linkedProgram != nullptr; }
    int getLastShownMode() const noexcept { return lastShownMode; }
    EffectButtonModulated& getConnectButton() const noexcept { return *connectButton; }
    juce::ComboBox& getDeviceSelector() const noexcept { return *deviceSelector; }
    blocks::TopologySource& getTopologySource() const noexcept { return *topology; }
    const LightpadValueStore& getValueStore() const noexcept { return *store; }

private:
    float readValues(float amplitude, float* row) noexcept;
    void placeDeviceSelector();
    void setConnectOff();

    std::unique_ptr<EffectButtonModulated> connectButton;
    std::unique_ptr<juce::ComboBox> deviceSelector;
    std::unique_ptr<blocks::TopologySource> topology;
    std::vector<blocks::BlockPtr> blockList;
    blocks::BlockPtr linkedBlock;
    // Only ever dereferenced while the linked block still runs it.
    QMBlocksProgram* linkedProgram = nullptr;
    std::shared_ptr<LightpadValueStore> store = std::make_shared<LightpadValueStore>();
    int lastShownMode = 0;
    int selectedIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LightpadModulator)
};
