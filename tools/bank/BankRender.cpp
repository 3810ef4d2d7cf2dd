/*
 * Plays a phrase through the loaded plug-in and, when asked, finds where its sound dies away after
 * the last note-off. One session renders the phrase and the fixed release, and the tail search
 * then keeps drawing windows from that same session, so sound, tempo and position run on without a
 * restart.
 */
#include "BankRender.h"

#include "BankMeasure.h"
#include "RenderSession.h"

#include <cmath>

namespace zezi::bank
{
BankRender BankRender::play(zezi::host::PluginHost& host, const BankPhrase& phrase, double maxTailSeconds,
                            bool keepTail, double bpm, int block)
{
    BankRender result;
    zezi::host::RenderSession session(host.instance(), sampleRate, block, false);
    session.setTempo(bpm);
    session.schedule(phrase.events);
    const auto offSample = (juce::int64)std::llround(phrase.lastNoteOff * sampleRate);
    const auto released = offSample + (juce::int64)std::llround(releaseSeconds * sampleRate);
    result.audio = session.renderSamples(released);
    if (maxTailSeconds <= 0.0)
        return result;

    // The tail in windows of 100 ms: it ended where a second of quiet windows began.
    const int window = (int)(0.1 * sampleRate);
    const auto second = (juce::int64)sampleRate;
    // -90 dB as a linear peak is about 0.0000316.
    const float quiet = (float)std::pow(10.0, silenceDb / 20.0);
    const auto limit = offSample + (juce::int64)std::llround(maxTailSeconds * sampleRate);
    juce::int64 quietSince = -1, at = offSample;
    const auto ended = [&]
    {
        return quietSince >= 0 && at - quietSince >= second;
    };
    const auto look = [&](const juce::AudioBuffer<float>& buffer, int start)
    {
        if (BankMeasure::samplePeak(buffer, start, window) >= quiet)
            quietSince = -1;
        else if (quietSince < 0)
            quietSince = at;
        at += window;
    };
    // The 72000 samples of release hold exactly 15 windows of 4800, so an unfinished scan leaves
    // `at` on the next sample the session will render.
    for (auto start = offSample; start + window <= released && !ended(); start += window)
        look(result.audio, (int)start);
    const auto channels = result.audio.getNumChannels();
    if (keepTail)
        result.audio.setSize(channels, (int)(limit + second + window), true, true);
    // Rendering goes one second past the limit because silence that begins right at the limit
    // still needs a full second to be confirmed.
    while (!ended() && at < limit + second)
    {
        const auto more = session.renderSamples(window);
        if (keepTail)
            for (int ch = 0; ch < channels; ++ch)
                result.audio.copyFrom(ch, (int)at, more, ch, 0, window);
        look(more, 0);
    }
    if (keepTail)
        result.audio.setSize(channels, (int)at, true, false, true);
    if (ended() && quietSince <= limit)
    {
        result.endSample = quietSince;
        result.tailSeconds = (double)(quietSince - offSample) / sampleRate;
    }
    return result;
}
} // namespace zezi::bank
