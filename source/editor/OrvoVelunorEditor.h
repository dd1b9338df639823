#pragma once

// The product's window. Every control lives on one fixed design canvas (`Content`, its
// size and places in CanvasGeometry.h), which the editor scales as a whole, so layout,
// painting and hit tests all work in canvas units whatever the window's size.
//
// The members are declared in the order they are built: the look-and-feel before every
// component, so that it outlives them all, and the registers of attachments after every
// control, so that each attachment goes before the control it drives.

#include "editor/CanvasBackground.h"
#include "editor/CanvasPanels.h"
#include "editor/ChooserRequest.h"
#include "editor/ControlLinks.h"
#include "editor/HelpTexts.h"
#include "editor/KeyFocusKeeper.h"
#include "editor/ModuleZones.h"
#include "editor/StatusLines.h"
#include "look/LookAndFeel.h"
#include "look/Skins.h"
#include "editor/thanks/NameSpot.h"
#include "editor/thanks/ThanksPage.h"
#include "editor/widgets/IconKey.h"
#include "editor/widgets/Learnable.h"
#include "editor/widgets/LfoScope.h"
#include "editor/widgets/LiveTooltip.h"
#include "editor/widgets/SkinButton.h"
#include "pad/PadPanel.h"
#include "processor/OrvoVelunorProcessor.h"
#include "views/HeardValues.h"
#include "views/HistoryPanel.h"
#include "views/MapView.h"
#include "views/RandomDock.h"
#include "views/ThreadView.h"
#include "views/VaivenStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class OrvoVelunorEditor : public juce::AudioProcessorEditor,
                          public juce::Timer
{
public:
    explicit OrvoVelunorEditor (OrvoVelunorProcessor&);
    ~OrvoVelunorEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    /** Puts a transient line on the message strip; an empty text clears it. */
    void showMessage (const juce::String& text);

    /** Places every control on the canvas, in line or square mode for VAIVÉN. */
    void layoutContent();

    /** Shows the MAP view (true) or the thread view (false) in the thread area. */
    void showMap (bool show);

    /** Opens the WXYZ pad over the canvas, or closes it. */
    void toggleOrvoPad() { togglePanel (orvo::velunor::CanvasPanel::pad); }

    /** Makes a skin current, recolours the canvas and the open panels and remembers it. */
    void applySkin (orvo::velunor::Skin skin);

    //==============================================================================
    // Menus (MIDI key, presets, view): each menu is built by one function and its result
    // handled by another, so that both work without a window.

    /** The preset menu: factory presets 1..101 under their category headings, in columns
        of whole categories when it is taller than the screen where its key is; the user's
        files 1000 + their index. */
    juce::PopupMenu presetMenu (const juce::Array<juce::File>& userPresets) const;
    void presetMenuResult (int result, const juce::Array<juce::File>& userPresets);

    /** Writes the current settings as a user preset: the save dialog's answer (an empty
        file when it was cancelled). */
    void saveChosenPreset (const juce::File& chosen);

    /** The view menu: 1 NOCHE, 2 ORVO, 10..16 the seven sizes. */
    juce::PopupMenu viewMenu() const;
    void viewMenuResult (int result);

    /** The message line as it stands (empty when none). */
    const juce::String& getMessage() const { return message; }

    //==============================================================================
    // Threads: the LOAD key's menu, the thread menus and the sound chooser. Each menu is
    // built by one function and answered by another, so both work without a window.

    /** What a thread menu acts on, read when the menu is built. */
    struct ThreadMenuFacts
    {
        int thread = 0;
        juce::String name;           // the sound's name in upper case, empty without a sound
        bool hasSound = false;
        juce::File startFolder;      // where LOAD A SOUND FILE opens
        juce::String missingPath;    // a file the restored state named that gave no sound
        bool recordingThis = false;  // a take into this thread is under way
        bool recording = false;      // any take is under way
    };

    juce::PopupMenu loadMenu (int first);
    void loadMenuChosen (int id, int first);
    ThreadMenuFacts threadMenuFacts (int thread);
    juce::PopupMenu threadMenu (const ThreadMenuFacts&);
    void threadMenuChosen (int id, const ThreadMenuFacts&);

    /** Asks for a sound file for a thread 0..4, starting in `folder` (the music folder
        when that is not a directory), and loads it onto the thread. */
    void chooseSoundForThread (int thread, juce::File folder);

    /** Opens the editor's file choosers; tests put their own in its place. */
    orvo::velunor::FileChooserLauncher chooseFiles;

    //==============================================================================
    // Presses and their undo steps, module menus.
    using ModuleZone = orvo::velunor::ModuleZone;

    /** Names the current undo step after the parameters that changed since the press
        that began it, when it is still that press's unnamed step and holds actions. */
    void nameGestureStep();

    /** Acts on a result of a module's menu, whose targets were collected when it opened:
        one named undo step and a message. */
    void moduleMenuResult (const juce::String& name, const orvo::velunor::ModuleTargets& targets, int result);

    /** A message sink for callbacks that may outlive the editor: gone, it does nothing. */
    std::function<void (const juce::String&)> messageSink();

    /** The design canvas that every control lives on. */
    class Content : public juce::Component
    {
    public:
        explicit Content (OrvoVelunorEditor&);
        ~Content() override;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        OrvoVelunorEditor& editor;
    };

private:
    using Knob = orvo::velunor::ui::Learnable<juce::Slider>;
    using Key = orvo::velunor::ui::Learnable<juce::TextButton>;
    using LearnableIconKey = orvo::velunor::ui::Learnable<orvo::velunor::ui::IconKey>;

    /** A control and the table parameter it is bound to. */
    struct Bound
    {
        juce::Component* control;
        int index;

        /** The heard mark the timer last wrote into the control's properties, none while it
            has none: a knob's travel position, a key's or a box's heard state as 1 or 0.
            Only the timer writes the mark, so a tick compares this copy instead of looking
            the property up in every control. */
        std::optional<double> mark {};
    };

    /** A slider and the caption the canvas painter draws under it. */
    struct Caption
    {
        juce::Slider* slider;
        juce::String text;

        /** Where the caption's letters reach in its box of `inkBoxSize`, found once: the box
            is wider than the letters, and a repaint that meets only its empty ends (an LFO
            scope beside a DEPTH knob, every tick) then skips drawing them. */
        juce::Rectangle<int> ink {};
        juce::Point<int> inkBoxSize {};
    };

    void bindKnob (juce::Slider&, int index, const juce::String& label, const juce::String& tooltip, juce::String side);
    void bindFader (juce::Slider&, int index, juce::String label, const juce::String& tooltip);
    void bindKey (juce::Button&, int index, const juce::String& tooltip, juce::String style);
    void bindCombo (juce::ComboBox&, int index, const juce::String& tooltip);

    /** What knobs and faders share: text box, popup, tooltip, target, attachment, default. */
    void bindSlider (juce::Slider&, int index, const juce::String& tooltip);

    /** Wires the top bar; the first block of the constructor. */
    void buildTopBar();

    /** Binds the module controls in their fixed order. */
    void bindModules();

    /** The parts of layoutContent: the top bar, each module's controls in its zone by one
        table, then the panels open over the canvas. */
    void layoutTopBar();
    void layoutZones();
    void layoutPanels();

    /** Paints the canvas beneath the controls. */
    void paintContent (juce::Graphics&);

    /** Where the mixer's band shows its counter. */
    juce::Rectangle<int> counterArea() const;

    /** Where the name of thread slot 0..4's sound is drawn, under its level fader. */
    juce::Rectangle<int> threadNameArea (int slot) const;

    /** Where a caption's letters reach when drawn centred in `box` in the captions' font
        (always the same one), laid out again only when the box's size changes. */
    static juce::Rectangle<int> captionInk (Caption&, juce::Rectangle<int> box, const juce::Font&);

    /** Where VAIVÉN's caption is drawn, beside its controls or under the pad's sliders. */
    juce::Rectangle<int> vaivenCaptionArea() const;

    /** A level fader's tooltip: its help, and the whole name of the thread's sound when
        the name under the fader cannot show it. */
    juce::String levelFaderTip (int slot) const;

    bool isRecording() const;

    // Threads: helpers of the menus above.
    juce::File startFolderFor (int slot) const;
    void launchFileChooser (const orvo::velunor::ChooserRequest&, std::function<void (const juce::Array<juce::File>&)>);

    /** Asks chooseFiles for files; when the chooser closes, whatever its answer, the
        editor takes the keyboard focus back before `done` hears the answer. */
    void openChooser (const orvo::velunor::ChooserRequest&, std::function<void (const juce::Array<juce::File>&)> done);

    // Commands of the keys and views, each with its own menu or panel.
    void stepPreset (int step);
    void showPresetMenu();
    void savePreset();
    void showMidiLinks();
    void showViewMenu();
    void toggleRandomDock() { togglePanel (orvo::velunor::CanvasPanel::random); }
    void toggleResetPanel() { togglePanel (orvo::velunor::CanvasPanel::reset); }
    void toggleHistory() { togglePanel (orvo::velunor::CanvasPanel::history); }
    void showThreadMenu (int thread);
    void showLoadMenu();
    void keepVaiven();

    /** The thread view's line about its source: THREAD or LIVE, SIZE, DENSITY, GRID, as
        the tick's values and display block have them. */
    juce::String sourceLine() const;

    /** The last source line and the values it was made from. */
    struct SourceLine
    {
        std::array<double, 6> inputs {};
        juce::String text;
        bool made = false;
    };
    mutable SourceLine shownSource;

    // The panels over the canvas (CanvasPanels.h): one lookup of each one's parts, one
    // way to open, one to close, and one posted close for a request from inside a panel.

    /** What the editor holds of one panel, all in one place. */
    struct PanelParts
    {
        juce::Component* open;                             // the panel while it is open, else null
        juce::Button& key;                                 // its top-bar key, lit while it is open
        juce::Component& (OrvoVelunorEditor::*build)();    // its builder
        std::function<void()> drop;                        // destroys it, storing what it keeps between openings
        juce::Rectangle<int> bounds;                       // where it stands on the canvas while open
        bool sharesBottom;                                 // never open together with another panel that does
        bool takesKeys;                                    // takes the keyboard focus when it opens (its RETURN and ESC)
    };
    PanelParts partsOf (orvo::velunor::CanvasPanel);

    void togglePanel (orvo::velunor::CanvasPanel);
    void openPanel (orvo::velunor::CanvasPanel);
    void closePanel (orvo::velunor::CanvasPanel);
    std::optional<orvo::velunor::CanvasPanel> firstOpenPanel();   // in ESC's order

    /** A close asked from inside a panel: it closes only that very panel, if it and the
        editor are still there. closeRequest posts it to the message loop, so the panel is
        never destroyed inside its own handler; closeIfStillOpen runs it at once, for a
        panel that posts its close request itself. */
    std::function<void()> closeRequest (orvo::velunor::CanvasPanel, juce::Component& which);
    std::function<void()> closeIfStillOpen (orvo::velunor::CanvasPanel, juce::Component& which);

    // Each panel's builder: makes it with its handlers and its stored settings and returns
    // it, not yet shown.
    juce::Component& buildRandomDock();
    juce::Component& buildResetDock();
    juce::Component& buildHistoryPanel();
    juce::Component& buildOrvoPad();

    // The RANDOM and RESET docks' action handlers.
    void showRandomStatus (const juce::String& status);
    void resetGroups (const juce::StringArray& groups);

    //==============================================================================
    OrvoVelunorProcessor& processor;
    orvo::velunor::LookAndFeel lookAndFeel;
    Content content { *this };

    // Top bar.
    Key previousPresetKey { "<" }, nextPresetKey { ">" };
    juce::TextButton presetKey;
    juce::TextButton saveKey { "SAVE" };
    orvo::velunor::ui::IconKey midiKey { "MIDI", orvo::velunor::ui::IconKey::socket };
    orvo::velunor::ui::SkinButton skinKey;
    LearnableIconKey randomKey { orvo::velunor::helpText (orvo::velunor::HelpKey::random), orvo::velunor::ui::IconKey::die };
    LearnableIconKey undoKey { orvo::velunor::helpText (orvo::velunor::HelpKey::undo), orvo::velunor::ui::IconKey::undoArrow };
    LearnableIconKey redoKey { orvo::velunor::helpText (orvo::velunor::HelpKey::redo), orvo::velunor::ui::IconKey::redoArrow };
    LearnableIconKey historyKey { orvo::velunor::helpText (orvo::velunor::HelpKey::history), orvo::velunor::ui::IconKey::clock };
    LearnableIconKey resetKey { orvo::velunor::helpText (orvo::velunor::HelpKey::reset), orvo::velunor::ui::IconKey::dial };
    orvo::velunor::ui::IconKey padKey { orvo::velunor::helpText (orvo::velunor::HelpKey::wxyz), orvo::velunor::ui::IconKey::crosshair };

    std::unique_ptr<orvo::pad::Panel> padPanel;   // the pad, while it is open

    // 01 EL HILO.
    orvo::velunor::ui::ThreadView threadView { processor };
    juce::ComboBox sourceBox, gridBox;
    juce::TextButton loadKey { "LOAD" };
    Knob positionKnob, scanKnob, sprayKnob, sizeKnob, densityKnob, chaosKnob, threadKnob;
    orvo::velunor::ui::MapView mapView { processor };
    juce::TextButton threadsTab { "THREADS" }, mapTab { "MAP" };
    Key escarchaKey;

    // 02 LAS GOTAS to 07 THE MIXER.
    Knob pitchKnob, fineKnob, scatterKnob, reverseKnob, panKnob;
    juce::ComboBox stepsBox, shapeBox;
    Key keysKey, colorKey, echoKey, spaceKey;
    juce::ComboBox keysModeBox, echoTypeBox, echoTimeBox, spaceTypeBox;
    Knob attackKnob, releaseKnob, toneKnob, resonanceKnob, driveKnob, bitsKnob, feedbackKnob, wowKnob, echoMixKnob,
         spaceSizeKnob, decayKnob, spaceMixKnob, tempoKnob, mixKnob, lowCutKnob, widthKnob;
    Knob volumeFader, weaveKnob;
    std::array<orvo::velunor::ui::LiveTooltip<Knob>, 5> levelFaders;

    // 08 VAIVÉN.
    Key dryKey, mixLockKey { "LOCK" }, vaivenKey, tideKey, vaivenPadKey;
    Knob padXSlider, padYSlider;
    bool padShown = false;   // the layout was made for the square (PAD on)
    juce::ComboBox routeBox, crossingBox, tideRateBox, tideShapeBox;
    Knob ferryKnob;
    juce::TextButton keepKey { "KEEP" };
    orvo::velunor::ui::VaivenStrip vaivenStrip { processor };

    // 09 LFO.
    std::array<Key, 3> lfoKeys;
    std::array<juce::ComboBox, 3> waveBoxes, rateBoxes, targetBoxes;
    std::array<Knob, 3> depthKnobs;
    std::array<orvo::velunor::ui::LfoScope, 3> lfoScopes;

    // Registers, filled by the bind functions in binding order.
    std::vector<Bound> heardKnobs, heardKeys, heardBoxes;
    std::vector<std::unique_ptr<orvo::velunor::ui::SliderLink>> sliderLinks;
    std::vector<std::unique_ptr<orvo::velunor::ui::ButtonLink>> buttonLinks;
    std::vector<std::unique_ptr<orvo::velunor::ui::ComboLink>> comboLinks;
    std::vector<Caption> knobCaptions;

    // Panels, while they are open.
    std::unique_ptr<orvo::velunor::ui::RandomDock> randomDock, resetDock;
    std::unique_ptr<orvo::velunor::ui::HistoryPanel> historyPanel;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::optional<juce::uint32> pointerAwaySince;   // the millisecond counter when the pointer was first seen off the editor
    orvo::thanks::NameSpot titleSpot;
    orvo::thanks::Page thanksPage { "ORVO VELUNOR" };
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<juce::FileChooser> fileChooser;

    /** Shows what the parameters and the preset's label are now on the controls and the
        preset key. The timer does it every tick, for changes made anywhere (a host, the
        audio thread); a change the editor makes itself on the message thread (a preset,
        an undo, RANDOM, RESET) calls it as soon as it is made, so that the knobs show in
        the same paint as the name, outside every parameter's lock. */
    void followControls();

    // Steps of the painter, the timer and the presses.
    void showModuleMenu (const ModuleZone& zone);
    std::array<float, orvo::velunor::numParams> recordedValues() const;
    void followThreads();
    void followMixerBand();
    void followHint();
    void markHeardValues();
    void followModuleLights();
    void followUndoSteps();
    void followPointer (juce::uint32 now);
    void openTooltipWindow (bool shown);
    void closeTooltipWindow();

    orvo::velunor::CanvasBackground background;
    std::array<float, orvo::velunor::numParams> lastRecorded {};   // the values at the last flush into the undo history
    std::optional<juce::String> stepBelowGesture;                    // the newest undo step at the last press

    // Gestures, message line and the timer's working state.
    std::array<float, orvo::velunor::numParams> gestureSnapshot {};
    int gestureCount = 0;

    /** The undo step the wheel's last notch on a knob made, which the next notches on the
        same knob join while they follow within a short pause. */
    struct WheelStep
    {
        const juce::Slider* knob = nullptr;
        float from = 0.0f;             // the knob's value before the first notch
        juce::String name;             // the step's name as last given
        juce::uint32 time = 0;         // the millisecond counter at the last notch
        juce::Time eventTime;          // the last notch's event, met again when it comes twice
    };
    WheelStep wheelStep;

    /** One wheel notch on a knob: the knob moves as the framework's own wheel would move
        it, and the notch joins the knob's wheel step or begins one. */
    void turnKnob (juce::Slider& knob, int index, const juce::MouseEvent&, const juce::MouseWheelDetails&);

    /** "NAME  from > to" in the parameter's own words, as a drag's step is named. */
    juce::String changeText (int index, float from, float to) const;
    juce::String message;
    juce::uint32 messageTime = 0;
    orvo::velunor::GrainEngine::Display display;
    orvo::velunor::ui::HeardValues tickValues;   // the parameters as set and as heard, read once a tick for all it paints
    juce::String hint;
    std::optional<orvo::velunor::HintInputs> hintInputs;   // what the hint was last worked out from
    std::array<bool, 8> moduleLights {};

    /** What the mixer's band shows: the counter, and per thread its sound and whether a
        drop of it sounds. */
    struct MixerBand
    {
        int drops = -1, keys = -1;
        bool keysOn = false;
        std::array<orvo::velunor::SamplePtr, orvo::velunor::GrainEngine::numSlots> sounds;
        std::array<bool, orvo::velunor::GrainEngine::numSlots> sounding {};
    };
    MixerBand shownBand;

    // Last, so that it is gone before anything it might hand the focus to.
    orvo::velunor::KeyFocusKeeper keyFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoVelunorEditor)
};
