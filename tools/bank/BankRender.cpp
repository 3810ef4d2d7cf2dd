#include "BankRender.h"

#include "BankMeasure.h"
#include "RenderSession.h"

#include <cmath>

namespace zezi::bank
{
BankRender BankRender::play(zezi::host::PluginHost& host, const BankPhrase& phrase, double maxTailSeconds)
{
    BankRender result;
    zezi::host::RenderSession session(host.instance(), sampleRate, blockSize, false);
    session.schedule(phrase.events);
    const auto offSample = (juce::int64)std::llround(phrase.lastNoteOff * sampleRate);
    result.audio = session.renderSamples(offSample + (juce::int64)std::llround(releaseSeconds * sampleRate));
    if (maxTailSeconds <= 0.0)
        return result;

    // The tail in windows of 100 ms: it ended where a second of quiet windows began.
    const int window = (int)(0.1 * sampleRate);
    const float quiet = (float)std::pow(10.0, silenceDb / 20.0);
    const auto limit = offSample + (juce::int64)std::llround(maxTailSeconds * sampleRate);
    juce::int64 quietSince = -1, at = offSample;
    const auto look = [&](const juce::AudioBuffer<float>& buffer, int start)
    {
        if (BankMeasure::samplePeak(buffer, start, window) >= quiet)
            quietSince = -1;
        else if (quietSince < 0)
            quietSince = at;
        at += window;
        return quietSince >= 0 && at - quietSince >= (juce::int64)sampleRate;
    };
    for (int start = (int)offSample; start + window <= result.audio.getNumSamples(); start += window)
        if (look(result.audio, start))
            break;
    while (!(quietSince >= 0 && at - quietSince >= (juce::int64)sampleRate) &&
           at < limit + (juce::int64)sampleRate)
    {
        const auto more = session.renderSamples(window);
        look(more, 0);
    }
    if (quietSince >= 0 && at - quietSince >= (juce::int64)sampleRate && quietSince <= limit)
        result.tailSeconds = (double)(quietSince - offSample) / sampleRate;
    return result;
}
} // namespace zezi::bank
