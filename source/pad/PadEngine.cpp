#include "pad/PadEngine.h"
#include "common/SafeInput.h"

#include <algorithm>
#include <cmath>

namespace orvo::pad
{

namespace
{
    const juce::Identifier padType { "PAD" };
    const juce::Identifier onId { "on" };
    const juce::Identifier cornersId { "corners" };
    const juce::Identifier holdId { "hold" };
    const juce::Identifier driveId { "drive" };
    const juce::Identifier shapeId { "shape" };
    const juce::Identifier rateId { "rate" };
    const juce::Identifier sizeId { "size" };
    // The parameter tree's own node names (the framework's parameter tree format).
    const juce::Identifier paramIdProperty { "id" };
    const juce::Identifier paramValueProperty { "value" };

    /** A normalised value as the engine may use it: finite and within 0..1. */
    float sane (float v) noexcept
    {
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    /** Triangle from -1 up to +1 and back over one unit of u. */
    double tri (double u) noexcept
    {
        const auto f = u - std::floor (u);
        return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
    }

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr float moveThreshold = 0.000001f;
    constexpr juce::uint32 gestureTimeoutMs = 400;
}

const juce::Identifier templateId { "template" };

juce::Identifier slotId (const char* prefix, int slot)
{
    return juce::Identifier (juce::String (prefix) + juce::String (slot));
}

//==============================================================================
Engine::Engine (juce::AudioProcessorValueTreeState& apvtsIn,
                std::vector<juce::RangedAudioParameter*> paramsIn,
                std::function<juce::String (int)> moduleNameIn,
                std::vector<PadTemplate> factoryTemplatesIn,
                juce::File userTemplatesFileIn,
                bool allowRandomIn,
                juce::String idPrefixIn)
    : apvts (apvtsIn),
      params (std::move (paramsIn)),
      moduleName (std::move (moduleNameIn)),
      factoryTemplates (std::move (factoryTemplatesIn)),
      userTemplatesFile (std::move (userTemplatesFileIn)),
      allowRandom (allowRandomIn),
      idPrefix (std::move (idPrefixIn))
{
    random.setSeedRandomly();

    for (int axis = 0; axis < 4; ++axis)
    {
        const auto id = idPrefix + axisLetters[axis];
        axisParams[axis] = apvts.getParameter (id);
        apvts.addParameterListener (id, this);
        axisValues[axis] = axisValue (axis);
    }

    ensureTemplate();
    apvts.state.addListener (this);

    // No timer yet: a fresh pad has nothing to do until something moves.
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread = juce::Thread::getCurrentThreadId();
}

Engine::~Engine()
{
    stopTimer();
    apvts.state.removeListener (this);

    for (const auto* letter : axisLetters)
        apvts.removeParameterListener (idPrefix + letter, this);
}

//==============================================================================
juce::ValueTree Engine::padState() const
{
    return apvts.state.getOrCreateChildWithName (padType, nullptr);
}

// The settings come from saved songs too: read as the numbers their text writes.
bool Engine::isOn() const       { return flagValue (padState()[onId], true); }
bool Engine::isCorners() const  { return flagValue (padState()[cornersId], false); }
bool Engine::isHold() const     { return flagValue (padState()[holdId], false); }
bool Engine::isDriving() const  { return flagValue (padState()[driveId], false); }
int Engine::getShape() const    { return wholeNumber (padState()[shapeId], 0); }
int Engine::getRate() const     { return wholeNumber (padState()[rateId], 2); }

float Engine::getSize() const
{
    // The size comes from saved songs too: a damaged value must not reach the drive,
    // whose every position ends up in a host parameter.
    const auto v = (float) (double) padState().getProperty (sizeId, (double) defaultSize);
    return std::isfinite (v) ? juce::jlimit (minSize, maxSize, v) : defaultSize;
}

juce::String Engine::currentTemplateName() const
{
    return padState().getProperty (templateId).toString();
}

int Engine::targetOf (const juce::String& prefix, int slot) const
{
    if (! juce::isPositiveAndBelow (slot, 4))
        return -1;

    const auto id = padState().getProperty (juce::Identifier (prefix + juce::String (slot))).toString();
    if (id.isEmpty())
        return -1;

    for (size_t i = 0; i < params.size(); ++i)
        if (params[i] != nullptr && params[i]->paramID == id)
            return (int) i;

    return -1;
}

int Engine::axisTarget (int slot) const    { return targetOf ("t", slot); }
int Engine::cornerTarget (int slot) const  { return targetOf ("c", slot); }
int Engine::activeTarget (int slot) const  { return isCorners() ? cornerTarget (slot) : axisTarget (slot); }

bool Engine::cornerPullsDown (int slot) const
{
    return juce::isPositiveAndBelow (slot, 4) && flagValue (padState()[slotId ("d", slot)], false);
}

float Engine::axisValue (int axis) const noexcept
{
    return axisParams[axis] != nullptr ? sane (axisParams[axis]->getValue()) : 0.0f;
}

float Engine::currentValue (int position) const noexcept
{
    return sane (params[(size_t) position]->getValue());
}

//==============================================================================
void Engine::setPadProperty (const juce::Identifier& name, const juce::var& value)
{
    auto pad = padState();
    if (! pad.isValid())
        return;

    pad.setProperty (name, value, apvts.undoManager);
    ++changeCount;
    wake();
}

void Engine::setDriving (bool on)
{
    if (on == isDriving())
        return;

    if (on)
    {
        driveCentre = { axisValue (0), axisValue (1) };
        drivePhase = 0.0;
        restartDrift();
    }
    else
    {
        endGestures();
    }

    setPadProperty (driveId, on);
}

void Engine::applyTemplate (const PadTemplate& t, bool undoable)
{
    endGestures();

    auto pad = padState();
    if (pad.isValid())
    {
        auto* um = undoable ? apvts.undoManager : nullptr;
        pad.setProperty (cornersId, t.corners, um);

        for (int slot = 0; slot < 4; ++slot)
        {
            pad.setProperty (slotId ("t", slot), t.axisTargets[(size_t) slot], um);
            pad.setProperty (slotId ("c", slot), t.cornerTargets[(size_t) slot], um);
            pad.setProperty (slotId ("d", slot), t.pullsDown[(size_t) slot], um);
        }

        pad.setProperty (templateId, t.name, um);
    }

    ++changeCount;
}

void Engine::ensureTemplate()
{
    if (factoryTemplates.empty())
        return;

    const auto pad = padState();
    if (pad.isValid() && ! pad.hasProperty (slotId ("t", 0)) && ! pad.hasProperty (slotId ("c", 0)))
        applyTemplate (factoryTemplates.front(), false);
}

//==============================================================================
void Engine::beginGestures()
{
    if (gestureOpen)
        return;

    gestureOpen = true;
    wake();   // the gestures end on a tick
    touchStart = { axisValue (0), axisValue (1) };
    gestureTargets.clear();

    for (int slot = 0; slot < 4; ++slot)
    {
        const auto position = activeTarget (slot);
        if (position < 0)
            continue;

        const auto listed = std::any_of (gestureTargets.begin(), gestureTargets.end(),
                                         [position] (const GestureTarget& g) { return g.position == position; });
        if (listed)
            continue;

        gestureTargets.push_back ({ position, currentValue (position) });
        params[(size_t) position]->beginChangeGesture();
    }
}

void Engine::closeGestures()
{
    gestureOpen = false;

    for (const auto& g : gestureTargets)
        params[(size_t) g.position]->endChangeGesture();

    gestureTargets.clear();
}

void Engine::endGestures()
{
    if (! gestureOpen)
        return;

    closeGestures();
    ++changeCount;
}

void Engine::beginTouch()
{
    // A second press without a release would open the axis gestures twice.
    if (touching)
        return;

    touching = true;
    wake();
    beginGestures();

    for (auto* axis : axisParams)
        if (axis != nullptr)
            axis->beginChangeGesture();
}

void Engine::endTouch()
{
    finishTouch (! isHold());
}

void Engine::endAllGestures()
{
    finishTouch (false);
    endGestures();
}

void Engine::finishTouch (bool springBack)
{
    if (! touching)
        return;

    touching = false;

    for (auto* axis : axisParams)
        if (axis != nullptr)
            axis->endChangeGesture();

    if (isDriving())
    {
        // The drive carries on from where the hand left the dot.
        driveCentre = { axisValue (0), axisValue (1) };
        drivePhase = 0.0;
        restartDrift();
        endGestures();
        return;
    }

    if (! gestureOpen)
        return;

    gestureOpen = false;

    if (springBack)
    {
        for (const auto& g : gestureTargets)
        {
            write (*params[(size_t) g.position], g.startValue, false);
            params[(size_t) g.position]->endChangeGesture();
        }

        // The dot goes back too; its own move must not reach the targets again.
        for (int axis = 0; axis < 2; ++axis)
        {
            if (axisParams[axis] == nullptr)
                continue;

            ignoreAxisChanges = true;
            axisParams[axis]->setValueNotifyingHost (axis == 0 ? touchStart.x : touchStart.y);
            ignoreAxisChanges = false;
        }

        for (int axis = 0; axis < 2; ++axis)
        {
            axisMoved[axis] = false;
            axisValues[axis] = axisValue (axis);
        }
    }
    else
    {
        for (const auto& g : gestureTargets)
            params[(size_t) g.position]->endChangeGesture();
    }

    gestureTargets.clear();
    ++changeCount;
}

//==============================================================================
void Engine::setTransport (double bpm, double ppqPosition, bool playing) noexcept
{
    hostBpm = std::isfinite (bpm) && bpm > 1.0 ? bpm : 120.0;
    hostPpq = std::isfinite (ppqPosition) ? ppqPosition : 0.0;
    hostPlaying = playing;
}

double Engine::beatsPerTurn (int rate) noexcept
{
    static constexpr double beats[numRates] { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
    return beats[juce::jlimit (0, numRates - 1, rate)];
}

juce::Point<double> Engine::shapeOffset (int shape, double phase) noexcept
{
    const auto a = twoPi * phase;

    switch (shape)
    {
        case figureEight:  return { std::sin (a), 0.5 * std::sin (2.0 * a) };
        case sweep:        return { std::sin (a), 0.0 };
        case bounce:       return { tri (phase), tri (1.5 * phase + 0.25) };

        case square:
        {
            // Corner to corner: a short glide in the first fifth of each quarter turn,
            // then a rest on the corner.
            static constexpr double corners[4][2] { { -1.0, 1.0 }, { 1.0, 1.0 }, { 1.0, -1.0 }, { -1.0, -1.0 } };
            const auto s = 4.0 * phase;
            const auto k = std::floor (s);
            const auto i = juce::jlimit (0, 3, (int) (k - 4.0 * std::floor (k / 4.0)));
            const auto p = (i + 3) % 4;
            const auto f = juce::jlimit (0.0, 1.0, (s - k) / 0.2);
            const auto e = 0.5 - 0.5 * std::cos (pi * f);
            return { corners[p][0] + e * (corners[i][0] - corners[p][0]),
                     corners[p][1] + e * (corners[i][1] - corners[p][1]) };
        }

        case circle:
        default:           return { std::cos (a), std::sin (a) };
    }
}

juce::Point<float> Engine::drivePosition (double dt)
{
    const auto beats = beatsPerTurn (getRate());

    double phase;
    if (hostPlaying)
    {
        phase = hostPpq / beats;   // locked to the song: jumping the song jumps the dot
    }
    else
    {
        phase = drivePhase + dt * hostBpm / 60.0 / beats;
        drivePhase = phase;
    }

    if (! std::isfinite (phase))
        phase = drivePhase = 0.0;

    const auto r = (double) getSize() * 0.5;
    const auto c = driveCentre;

    if (getShape() == drift)
    {
        const auto s = 4.0 * phase;
        const auto k = std::floor (s);
        // Clamped well inside the integer range, so a step never equals noDriftStep.
        const auto step = (std::int64_t) juce::jlimit (-4.0e18, 4.0e18, k);

        if (step != driftStep)
        {
            driftFrom = driftStep == noDriftStep ? c : driftTo;
            const auto u1 = random.nextFloat();
            const auto u2 = random.nextFloat();
            driftTo = { juce::jlimit (0.0f, 1.0f, c.x + (float) r * (2.0f * u1 - 1.0f)),
                        juce::jlimit (0.0f, 1.0f, c.y + (float) r * (2.0f * u2 - 1.0f)) };
            driftStep = step;
        }

        const auto e = 0.5f - 0.5f * std::cos ((float) (pi * (s - k)));
        return driftFrom + (driftTo - driftFrom) * e;
    }

    const auto offset = shapeOffset (getShape(), phase);
    return { (float) juce::jlimit (0.0, 1.0, (double) c.x + r * offset.x),
             (float) juce::jlimit (0.0, 1.0, (double) c.y + r * offset.y) };
}

//==============================================================================
void Engine::write (juce::RangedAudioParameter& p, float normalised, bool keepOutOfUndo)
{
    if (! std::isfinite (normalised))
        return;

    p.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));

    if (keepOutOfUndo)
        settleInTree (p);
}

void Engine::settleInTree (juce::RangedAudioParameter& p)
{
    // The parameter tree copies parameter values into its nodes later, through the undo
    // manager; that copy would turn every drive tick into an undo action that clears
    // the redo list and joins whatever step the user made last. Putting the value into
    // the node now, without undo, leaves the tree nothing to copy.
    auto node = apvts.state.getChildWithProperty (paramIdProperty, p.paramID);
    if (! node.isValid() || ! node.hasProperty (paramValueProperty))
        return;   // the tree writes a missing value without undo anyway

    if (auto* raw = apvts.getRawParameterValue (p.paramID))
        node.setProperty (paramValueProperty, raw->load(), nullptr);
}

void Engine::applyMoves (const bool moved[4], bool fromDrive)
{
    lastMoveMs = millis();
    beginGestures();

    if (isCorners())
    {
        if (! moved[0] && ! moved[1])
            return;   // Z and W have no meaning in corners mode

        const auto x = axisValues[0];
        const auto y = axisValues[1];
        const float weights[4] { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };

        int targets[4];
        for (int slot = 0; slot < 4; ++slot)
            targets[slot] = cornerTarget (slot);

        for (int slot = 0; slot < 4; ++slot)
        {
            const auto u = targets[slot];
            if (u < 0 || std::find (targets, targets + slot, u) != targets + slot)
                continue;   // several corners on one parameter blend into one write

            auto base = currentValue (u);
            for (const auto& g : gestureTargets)
                if (g.position == u)
                    base = g.startValue;

            auto value = base;
            for (int j = 0; j < 4; ++j)
                if (targets[j] == u)
                    value += ((cornerPullsDown (j) ? 0.0f : 1.0f) - base) * weights[j];

            write (*params[(size_t) u], value, fromDrive);
        }
        return;
    }

    for (int axis = 0; axis < 4; ++axis)
    {
        if (! moved[axis])
            continue;

        const auto target = axisTarget (axis);
        if (target >= 0)
            write (*params[(size_t) target], axisValues[axis], fromDrive);
    }
}

void Engine::timerCallback()
{
    // Cleared before the flags are read: an announcement made from here on keeps the
    // timer running for the tick that handles it.
    workWaiting = false;
    messageThread = juce::Thread::getCurrentThreadId();

    // A replaced state: gestures opened on the old one end (so the host sees each one
    // close), and the axes are taken as they now stand: their restore is not a move to
    // pass on to the restored targets.
    if (treeRedirected.exchange (false))
    {
        closeGestures();

        for (int axis = 0; axis < 4; ++axis)
        {
            axisMoved[axis] = false;
            axisValues[axis] = axisValue (axis);
        }

        driveCentre = { axisValues[0], axisValues[1] };
        driveWrote[0] = driveWrote[1] = -1.0f;
    }

    // A state loaded without pad settings gets the default set-up within one tick.
    ensureTemplate();

    // A move is the drive's own when only X and Y moved and each stands where the
    // drive left it; its target writes then stay out of the undo history too.
    bool moved[4] {};
    bool anyMoved = false;
    bool fromDrive = true;

    for (int axis = 0; axis < 4; ++axis)
    {
        if (! axisMoved[axis].exchange (false))
            continue;

        const auto v = axisValue (axis);
        if (std::abs (v - axisValues[axis]) <= moveThreshold)
            continue;

        axisValues[axis] = v;
        moved[axis] = anyMoved = true;

        if (axis > 1 || std::abs (v - driveWrote[axis]) > moveThreshold)
            fromDrive = false;
    }

    if (anyMoved)
    {
        ++changeCount;

        if (isOn())
            applyMoves (moved, fromDrive);
    }

    // The clock runs every tick while the timer runs and starts afresh after it
    // stopped, so the drive never jumps when it starts; a stall (a window being
    // dragged) counts as a quarter of a second at most.
    const auto now = hiResMs();
    auto dt = lastTickMs < 0.0 ? 0.0 : (now - lastTickMs) / 1000.0;
    dt = std::isfinite (dt) ? juce::jlimit (0.0, 0.25, dt) : 0.0;
    lastTickMs = now;

    drivingNow = isDriving() && isOn();
    if (drivingNow && ! touching)
    {
        const auto position = drivePosition (dt);
        const float xy[2] { position.x, position.y };

        for (int axis = 0; axis < 2; ++axis)
        {
            if (auto* p = axisParams[axis])
            {
                write (*p, xy[axis], true);
                driveWrote[axis] = sane (p->getValue());
            }
        }
        return;
    }

    // Automation and MIDI have no release: their gestures end when the moves stop.
    if (gestureOpen && ! touching && millis() - lastMoveMs > gestureTimeoutMs)
        endGestures();

    // Open gestures keep the 16 ms ticks: automation moving an axis in small steps
    // moves the targets as smoothly as a drag does, and its gestures end on time.
    if (touching || (isDriving() && isOn()) || gestureOpen || workWaiting)
        return;

    // Idle: the clock starts afresh when the ticks resume, so the drive never jumps.
    lastTickMs = -1.0;

    // Down before the last look at the flag, as announceWork raises the flag before it
    // looks at this: one of the two sees the other, so no announcement is left waiting.
    awake = false;
    if (workWaiting)
        awake = true;
    else
        stopTimer();
}

void Engine::wake()
{
    awake = true;
    if (! isTimerRunning())
        startTimer (tickMs);
}

void Engine::answerDoorbell()
{
    messageThread = juce::Thread::getCurrentThreadId();

    // The work announced elsewhere is done now, and the 16 ms ticks go on from here.
    if (workWaiting)
    {
        wake();
        timerCallback();
    }
}

void Engine::announceWork() noexcept
{
    workWaiting = true;

    // Only the message thread may start the timer. The thread is compared with the one
    // the timer last ran on, since asking the framework which thread is the message
    // thread takes a lock; any other thread (the audio thread too) rings the doorbell,
    // once, while the pad sleeps.
    if (juce::Thread::getCurrentThreadId() == messageThread.load())
        wake();
    else if (! awake)
        doorbell.ring();
}

//==============================================================================
void Engine::parameterChanged (const juce::String& parameterID, float)
{
    if (ignoreAxisChanges)
        return;

    for (int axis = 0; axis < 4; ++axis)
    {
        if (axisParams[axis] != nullptr && axisParams[axis]->paramID == parameterID)
        {
            axisMoved[axis] = true;
            announceWork();
        }
    }
}

void Engine::padTreeChanged (const juce::ValueTree& changed)
{
    // A pad setting that changed may start the drive or leave the pad without targets
    // (ensureTemplate): the next tick looks.
    if (changed.hasType (padType))
    {
        ++changeCount;
        announceWork();
    }
}

void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)  { padTreeChanged (tree); }
void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)             { padTreeChanged (child); }
void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)      { padTreeChanged (child); }

void Engine::valueTreeRedirected (juce::ValueTree&)
{
    treeRedirected = true;
    ++changeCount;
    announceWork();
}

} // namespace orvo::pad
