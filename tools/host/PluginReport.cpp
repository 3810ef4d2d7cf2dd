/*
 * Turns a loaded plug-in into var trees that toJson prints. describePlugin collects the identity,
 * channel layout and parameters, keeping the plug-in's own parameters apart from those the wrapper
 * adds. describeText looks at one parameter and asks the plug-in to convert between value and
 * text. Both read through PluginHost, so its split of the parameters decides what lands in which
 * group.
 */
#include "PluginReport.h"

#include "HostError.h"

#include <cmath>

namespace zezi::host
{
namespace
{
// JSON has no notation for infinity or NaN, which a plug-in may return, for example as an endless
// tail. Such a value becomes an empty var, printed as null.
juce::var number(double v)
{
    return std::isfinite(v) ? juce::var(v) : juce::var();
}

juce::var parameterEntry(juce::AudioProcessorParameter& p)
{
    // DynamicObject is reference counted: the var returned below takes hold of it, so it is not
    // deleted by hand.
    auto* entry = new juce::DynamicObject();
    entry->setProperty("index", p.getParameterIndex());
    entry->setProperty("name", p.getName(1024));
    entry->setProperty("default", number(p.getDefaultValue()));
    entry->setProperty("value", number(p.getValue()));
    entry->setProperty("text", p.getCurrentValueAsText());
    entry->setProperty("label", p.getLabel());
    entry->setProperty("automatable", p.isAutomatable());
    return juce::var(entry);
}

juce::var midiControllerSummary(const juce::Array<juce::AudioProcessorParameter*>& params)
{
    auto* summary = new juce::DynamicObject();
    summary->setProperty("count", params.size());
    // An empty array has no first or last element to ask, so the summary then holds a count of 0
    // and no other key.
    if (!params.isEmpty())
    {
        summary->setProperty("firstIndex", params.getFirst()->getParameterIndex());
        summary->setProperty("lastIndex", params.getLast()->getParameterIndex());
        summary->setProperty("first", params.getFirst()->getName(1024));
        summary->setProperty("last", params.getLast()->getName(1024));
    }
    return juce::var(summary);
}

const char* formatName(PluginHost::Format f)
{
    return f == PluginHost::Format::vst3 ? "VST3" : "VST";
}
} // namespace

juce::var PluginReport::describePlugin(PluginHost& host)
{
    auto& plugin = host.instance();
    const auto& desc = host.description();

    auto* report = new juce::DynamicObject();
    report->setProperty("module", host.module().getFullPathName());
    report->setProperty("format", formatName(host.format()));
    report->setProperty("name", desc.name);
    report->setProperty("vendor", desc.manufacturerName);
    report->setProperty("category", desc.category);
    report->setProperty("version", desc.version);
    report->setProperty("isInstrument", desc.isInstrument);
    report->setProperty("latencySamples", plugin.getLatencySamples());
    report->setProperty("tailSeconds", number(plugin.getTailLengthSeconds()));
    report->setProperty("inputChannels", plugin.getTotalNumInputChannels());
    report->setProperty("outputChannels", plugin.getTotalNumOutputChannels());
    // The output buses by their layouts ("Stereo"), as a host lays out its channels.
    juce::Array<juce::var> outputBuses;
    // The argument false selects the output buses, both in the count and in the layout.
    for (int bus = 0; bus < plugin.getBusCount(false); ++bus)
        outputBuses.add(plugin.getChannelLayoutOfBus(false, bus).getDescription());
    report->setProperty("outputBuses", outputBuses);
    report->setProperty("acceptsMidi", plugin.acceptsMidi());
    report->setProperty("producesMidi", plugin.producesMidi());

    juce::Array<juce::var> own;
    for (auto* p : host.ownParameters())
        own.add(parameterEntry(*p));
    report->setProperty("parameters", own);

    auto* wrapper = new juce::DynamicObject();
    auto* bypass = host.bypassParameter();
    // The key is present even without a bypass parameter, with null as its value, so a reader can
    // rely on finding it.
    wrapper->setProperty("bypass", bypass != nullptr ? parameterEntry(*bypass) : juce::var());
    wrapper->setProperty("midiControllers", midiControllerSummary(host.midiControllerParameters()));
    report->setProperty("wrapperParameters", juce::var(wrapper));
    return juce::var(report);
}

// The two conversions are independent: with both arguments given the report holds both entries,
// with neither just the index and name. No value is set on the parameter here.
juce::var PluginReport::describeText(PluginHost& host, const juce::String& parameterName,
                                     std::optional<float> normalisedValue, std::optional<juce::String> text)
{
    auto& p = host.parameter(parameterName);
    auto* report = new juce::DynamicObject();
    report->setProperty("index", p.getParameterIndex());
    report->setProperty("name", p.getName(1024));

    if (normalisedValue.has_value())
    {
        const auto v = *normalisedValue;
        // The finite test comes first because NaN compares false with both limits and would pass
        // them.
        if (!std::isfinite(v) || v < 0.0f || v > 1.0f)
            throw HostError("value for parameter " + HostError::quoted(parameterName.toStdString()) +
                            " must be a normalised number from 0 to 1");
        auto* entry = new juce::DynamicObject();
        entry->setProperty("value", v);
        entry->setProperty("text", p.getText(v, 1024));
        report->setProperty("textForValue", juce::var(entry));
    }
    if (text.has_value())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty("text", *text);
        // The plug-in's answer is reported as it comes, without the two-value probe of
        // setParameterFromText, so a text it cannot read may show the current value.
        entry->setProperty("value", number(p.getValueForText(*text)));
        report->setProperty("valueForText", juce::var(entry));
    }
    return juce::var(report);
}

juce::String PluginReport::toJson(const juce::var& report)
{
    // The argument false spreads the JSON over several lines.
    return juce::JSON::toString(report, false) + "\n";
}
} // namespace zezi::host
