#include "dsp/delays/QMTapeDelay.h"

#include "dsp/filters/FilterMath.h"
#include "gam/Phase32.h"
#include "gam/SeedSequence.h"

#include <algorithm>

namespace
{
constexpr double lineSeconds = 10.0;
constexpr double startDelay = 0.5;
constexpr double wowScale = 0.2087;
} // namespace

QMTapeDelay::QMTapeDelay()
    : leftLine(lineSeconds, startDelay), rightLine(lineSeconds, startDelay), leftDelay(0.3f, 0.5f),
      rightDelay(0.3f, 0.5f), leftHead(0.01f, 0.0f), rightHead(0.01f, 0.0f), wow(0.01f, 0.0f),
      random(gam::SeedSequence::next()), wowFilter(2.0, 0.7072136, gam::LOW_PASS)
{
}

void QMTapeDelay::reset()
{
    QMFilteredFeedbackEffect::reset();
    // The loop filters settle too, so the first echoes after a reset are not filtered by a glide.
    loopFilters.reset();
    leftDelay.reset();
    rightDelay.reset();
    wow.reset();
    // The heads take the delays at once, so a reset after setting them starts
    // at the set delay instead of gliding there from the last head position.
    leftHead.jumpTo(std::clamp(leftDelay.target, 0.001f, maxDelay));
    rightHead.jumpTo(std::clamp(rightDelay.target, 0.001f, maxDelay));
}

void QMTapeDelay::clear()
{
    leftFresh = 0;
    rightFresh = 0;
}

float QMTapeDelay::readFresh(Line& line, std::uint32_t fresh, double seconds)
{
    if (fresh < line.size())
    {
        const std::uint32_t mask = line.size() - 1;
        const std::uint32_t older = (line.phase() - line.phaseOffset(seconds)) / line.phaseInc();
        for (const std::uint32_t tap : {older, older + 1})
        {
            // The tap at the next write's index is the oldest, a whole ring back.
            const std::uint32_t age = (line.writeIndex() - tap) & mask;
            if (age == 0 || age > fresh)
                line.data()[tap & mask] = 0.0f;
        }
    }
    return line.read(seconds);
}

void QMTapeDelay::writeFresh(Line& line, std::uint32_t& fresh, float x)
{
    line.write(x);
    if (fresh < line.size())
        ++fresh;
}

void QMTapeDelay::setDomain(gam::Domain& d)
{
    QMFilteredFeedbackEffect::setDomain(d);
    leftLine.domain(d);
    rightLine.domain(d);
    wowFilter.domain(d);
    leftDelay.setDomain(d);
    rightDelay.setDomain(d);
    leftHead.setDomain(d);
    rightHead.setDomain(d);
    wow.setDomain(d);
}

float QMTapeDelay::nextWowFlutter()
{
    const double w = wow.getNextValue();
    const float u1 = gam::unitPhase(random());
    const float u2 = gam::unitPhase(random());
    const float y = wowFilter((u1 + u2) * 0.5f);
    return float(double(y) * w * w * wowScale);
}

StereoFrame QMTapeDelay::processStereo(StereoFrame in)
{
    const float w = nextWowFlutter();
    leftHead.setTarget(std::clamp(leftDelay.getNextValue() + w, 0.001f, maxDelay));
    rightHead.setTarget(std::clamp(rightDelay.getNextValue() + w, 0.001f, maxDelay));
    const double hL = leftHead.getNextValue();
    const double hR = rightHead.getNextValue();
    const StereoFrame x = QMFilteredFeedbackEffect::feedbackStereo(in);
    // The read comes before the write.
    feedbackFrame = {readFresh(leftLine, leftFresh, hL), readFresh(rightLine, rightFresh, hR)};
    writeFresh(leftLine, leftFresh, filtermath::flush(x.left));
    writeFresh(rightLine, rightFresh, filtermath::flush(x.right));
    return feedbackFrame;
}

float QMTapeDelay::processMono(float x)
{
    const float w = nextWowFlutter();
    leftHead.setTarget(std::clamp(leftDelay.getNextValue() + w, 0.001f, maxDelay));
    const double h = leftHead.getNextValue();
    const float v = QMFilteredFeedbackEffect::feedbackMono(x);
    feedbackFrame.left = readFresh(leftLine, leftFresh, h);
    writeFresh(leftLine, leftFresh, filtermath::flush(v));
    return feedbackFrame.left;
}
