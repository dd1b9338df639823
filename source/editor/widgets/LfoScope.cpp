/*
 * Keeps the last 60 readings in a ring and draws them as one line with a dot on the newest. push()
 * writes over the oldest reading and asks for a repaint only if the picture can change; paint()
 * reads the ring from `head` onwards, which is oldest to newest.
 */
#include "editor/widgets/LfoScope.h"

#include "look/Skins.h"

namespace orvo::velunor::ui
{

LfoScope::LfoScope()
{
    setInterceptsMouseClicks (false, false);
}

LfoScope::~LfoScope() = default;

void LfoScope::push (float output, bool on)
{
    // Adding length before the modulo avoids a negative index: at head 0 it gives 59.
    const float newest = ring[(size_t) ((head + length - 1) % length)];
    // Capped at length, so a long still stretch cannot overflow the count.
    steady = juce::exactlyEqual (output, newest) ? std::min (steady + 1, length) : 0;

    ring[(size_t) head] = output;
    head = (head + 1) % length;

    // The trace before and after is one flat line at the same height when the last
    // `length` + 1 readings are alike; the colour follows the LFO's switch.
    if (steady < length || on != lit)
        repaint();
    lit = on;
}

void LfoScope::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> inner (1.0f, 1.0f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f));
    g.setColour (skinColour (PaletteRole::panelFill));
    g.fillRoundedRectangle (inner, 3.0f);
    g.setColour (skinColour (PaletteRole::outline));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);

    const float traceWidth = std::max (0.0f, (w - 2.0f) - 8.0f);
    const float traceHeight = std::max (0.0f, (h - 2.0f) - 6.0f);
    const float centre = 0.5f * traceHeight + 4.0f;

    if (traceWidth > 0.0f)
    {
        g.setColour (skinColour (PaletteRole::line));
        g.fillRect (juce::Rectangle<float> (5.0f, std::round (centre), traceWidth, 1.0f));
    }

    // In a height of 26 the centre is 13 and the trace 18 tall, so +1 lands at 4 and -1 at 22.
    const auto yOf = [&] (int i) { return centre - 0.5f * traceHeight * ring[(size_t) ((head + i) % length)]; };

    juce::Path trace;
    trace.startNewSubPath (5.0f, yOf (0));
    // Sixty points span 59 steps, which puts the last at the right edge, under the dot.
    for (int i = 1; i < length; ++i)
        trace.lineTo (5.0f + (float) i * traceWidth / (float) (length - 1), yOf (i));

    g.setColour (lit ? skinColour (PaletteRole::coolAccent).withAlpha ((juce::uint8) 230)
                    : skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 115));
    g.strokePath (trace, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const float newest = yOf (length - 1);
    g.fillEllipse (traceWidth + 5.0f - 2.0f, newest - 2.0f, 4.0f, 4.0f);
}

} // namespace orvo::velunor::ui
