/*
 * Plays a main sine and four detuned ones, each shaped and split by its own modulating sine, and
 * averages the swarm with the main voice. updatePitch spreads the swarm frequencies; the ticks
 * render the main voice, then the swarm pair by pair. Voices i and i + pairCount form a pair in
 * every loop, so the detuning and the stereo placement depend on the same index layout.
 */
#include "synth/QMOscSuperliminal.h"

#include "synth/VeskSplit.h"

QMOscSuperliminal::QMOscSuperliminal()
{
    controlLabels = {"TUNE", "SUB", "DEPTH", "SHAPE", "SPLIT"};
    controlHelp[2] = "Set the frequency variation between the swarm oscillators.";
    controlHelp[3] = "Set the amount of Vesk waveshaping that occurs on each oscillator.";
    controlHelp[4] = "Set the amount of Vesk splitting that occurs on each oscillator.";
    supportsUnison = false;
    modeDescription = "This is a hybrid between the Subliminal oscillator mode and the various "
                      "superoscillator modes. The unison features are disabled for this mode.";
    randomiseSwarmPhases();
}

void QMOscSuperliminal::randomiseSwarmPhases()
{
    // One draw per voice, shared by the main voice and its SUB partner.
    for (size_t j = 0; j < swarmSize; ++j)
    {
        const float u = phaseRandom.uniform();
        // Giving both partners the same phase makes each voice start aligned with its modulator,
        // while the voices differ from one another.
        mainSwarm[j].phase(2.0f * u);
        subSwarm[j].phase(2.0f * u);
    }
}

float QMOscSuperliminal::renderMain()
{
    const float m = mainSine();
    const float s = subSine();
    lastSub = s;
    // Amount and split are set from this sample's modulator before the main sine is shaped, so the
    // modulation has no sample of delay.
    mainShaper.setAmount(s * param2);
    mainSplit = vesksplit::signedSquare(s * param3);
    lastMain = vesksplit::split(mainShaper.shape(m), mainSplit);
    return lastMain;
}

float QMOscSuperliminal::renderSwarmVoice(int j)
{
    const auto k = static_cast<size_t>(j);
    const float y = mainSwarm[k]();
    const float w = subSwarm[k]();
    swarmShapers[k].setAmount(w * param2);
    swarmSplits[k] = vesksplit::signedSquare(w * param3);
    return vesksplit::split(swarmShapers[k].shape(y), swarmSplits[k]);
}

float QMOscSuperliminal::tick()
{
    const float main = renderMain();
    float sum = 0.0f;
    for (int i = 0; i < pairCount; ++i)
    {
        const float y1 = renderSwarmVoice(i);
        const float y2 = renderSwarmVoice(i + pairCount);
        sum += y1 + y2;
    }
    // The mean of the four voices, so the swarm weighs as much as the main voice in the final
    // half-and-half mix.
    lastSwarm = sum / static_cast<float>(pairCount * 2);
    return (lastSwarm + main) * 0.5f;
}

StereoFrame QMOscSuperliminal::tickStereo()
{
    const float main = renderMain();
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < pairCount; ++i)
    {
        // t is 0 for the first pair and 0.25 for the second. The first sits in the centre at 0.5
        // and 0.5; in the second the upward voice goes 0.75 left and 0.25 right, and the downward
        // voice the reverse.
        const float t = static_cast<float>(i) * 0.5f / static_cast<float>(pairCount);
        const float y1 = renderSwarmVoice(i);
        const float y2 = renderSwarmVoice(i + pairCount);
        left += (t + 0.5f) * y1 + (0.5f - t) * y2;
        right += (0.5f - t) * y1 + (t + 0.5f) * y2;
    }
    // Divided by half the pair count: the stereo swarm stands out twice as far as the mono one.
    const float divisor = static_cast<float>(pairCount) * 0.5f;
    // With two pairs the divisor is 1 and each channel's weights add up to 2, so voices all at 1
    // give a swarm of 2 and, with the main voice at 1, an output of 1.5.
    stereoSwarmSum = {left / divisor, right / divisor};
    lastStereo = {(stereoSwarmSum.left + main) * 0.5f, (main + stereoSwarmSum.right) * 0.5f};
    return lastStereo;
}

void QMOscSuperliminal::setPhase(float p)
{
    mainSine.phase(2.0f * p);
    subSine.phase(2.0f * p);
    // The swarm ignores p and draws new phases on every call, so repeated restarts sound slightly
    // different unless phaseRandom is seeded again.
    randomiseSwarmPhases();
}

void QMOscSuperliminal::updatePitch()
{
    const float f = applyDrift();
    mainSine.freq(f);
    const float b = f * subRatio;
    subSine.freq(b);
    const float depth = param1;
    // At f = 400 and depth = 0.5 the step is 400 x 0.5 x 0.25 / 2 = 25 Hz, which puts the voices
    // at 425, 450, 375 and 350. At depth 1 the outermost reach 1.5 f and 0.5 f.
    const float dM = f * 0.5f * (depth * depth) / static_cast<float>(pairCount);
    // The cube makes the modulators spread more slowly than the main voices: b = 200 at depth 0.5
    // gives steps of 6.25 Hz.
    const float dS = b * 0.5f * (depth * depth * depth) / static_cast<float>(pairCount);
    for (int i = 0; i < pairCount; ++i)
    {
        const auto up = static_cast<size_t>(i);
        const auto down = static_cast<size_t>(i + pairCount);
        const auto steps = static_cast<float>(i + 1);
        mainSwarm[up].freq(f + steps * dM);
        mainSwarm[down].freq(f - steps * dM);
        subSwarm[up].freq(b + steps * dS);
        subSwarm[down].freq(b - steps * dS);
    }
}

void QMOscSuperliminal::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    mainSine.domain(d);
    subSine.domain(d);
    for (auto& s : mainSwarm)
        s.domain(d);
    for (auto& s : subSwarm)
        s.domain(d);
}
