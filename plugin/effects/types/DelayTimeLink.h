#pragma once

#include <atomic>
#include <memory>

class EffectSlider;
class ModulationManager;
class QMPluginProcessor;
class QMParameter;
class QMParameterDelayTime;
class QMParameterDelaySpread;
class QMRadioCombo;

// Two times from a time parameter, a spread parameter, a tempo-sync switch and a three-way Link
// selector: linked (right = left, the spread follows the time's knob), unlinked (right from the
// spread) or offset (right = left + the signed spread). The delays and the stutter share it.
class DelayTimeLink
{
public:
    enum LinkMode
    {
        linked = 0,
        unlinked = 1,
        offset = 2
    };

    // The parameters belong to the owner's controls and outlive this.
    QMParameterDelayTime* time = nullptr;
    QMParameterDelaySpread* spread = nullptr;
    QMParameter* sync = nullptr;
    QMParameter* link = nullptr;

    // Makes the time and spread parameters ("Delay Time"/"DelayT", "Delay Spread"/"DelaySpr"), the
    // spread out of offset mode; the owner's controls take them over.
    void makeParameters(QMPluginProcessor* processor, float defaultValue);
    // The three-button Link selector ("L", "I", "O") with its pictures, tooltips and padding.
    static std::unique_ptr<QMRadioCombo> makeSelector(ModulationManager* manager, int width, int padding,
                                                      const char* const (&tooltips)[3]);

    // Audio thread: the two times in seconds. In offset mode the right time is not held to any range.
    void update(float& left, float& right);

    int getLinkMode() const noexcept { return linkMode.load(std::memory_order_relaxed); }
    // Whether the value texts must be rewritten; clears the request.
    bool takeRefresh() noexcept { return needsRefresh.exchange(false, std::memory_order_relaxed); }

    // Message thread: the spread knob shown only when unlinked or offset, drawn from its centre in
    // offset mode.
    static void showSpread(EffectSlider& spreadSlider, int mode);

private:
    static void setupLinkIcons(QMRadioCombo& selector, const char* const (&tooltips)[3]);

    void setSpreadBipolar(bool bipolar);

    std::atomic<bool> needsRefresh{true};
    std::atomic<int> linkMode{linked};
};
