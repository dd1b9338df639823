// Where the editor places its controls on the canvas: a table of every control's place,
// in line and square mode and at any window size, and where a RANDOM or RESET dock stands.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/CanvasGeometry.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "params/ParamTable.h"

#include <cxxabi.h>

using namespace orvo::velunor;

namespace
{
/** What a test calls a child of the canvas: its parameter's ID, else a key's text up to
    its explanation (an icon key's text is its help), else its class. */
juce::String nameOnTheCanvas (juce::Component& child, const OrvoVelunorProcessor& processor)
{
    if (const auto* target = child.getProperties().getVarPointer ("midiTarget");
        target != nullptr && juce::isPositiveAndBelow ((int) *target, numParams))
        return processor.params[(int) *target]->getParameterID();

    if (auto* key = dynamic_cast<juce::Button*> (&child))
        return key->getButtonText().upToFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (" (", false, false);

    int status = 0;
    std::unique_ptr<char, decltype (&std::free)> name (abi::__cxa_demangle (typeid (child).name(), nullptr, nullptr, &status),
                                                       &std::free);
    return juce::String (status == 0 ? name.get() : typeid (child).name()).fromLastOccurrenceOf ("::", false, false);
}

/** One row for each child of the canvas in its order, front last: its name, its place, and
    whether it is hidden. The tooltip window places itself. */
std::vector<juce::String> placesOnTheCanvas (juce::Component& canvas, const OrvoVelunorProcessor& processor)
{
    std::vector<juce::String> rows;
    for (auto* child : canvas.getChildren())
    {
        if (dynamic_cast<juce::TooltipWindow*> (child) != nullptr)
            continue;
        const auto r = child->getBounds();
        rows.push_back (juce::StringArray { nameOnTheCanvas (*child, processor), r.toString(), child->isVisible() ? "" : "hidden" }
                            .joinIntoString (" ")
                            .trim());
    }
    return rows;
}

/** A table's rows, each with its words one space apart. */
std::vector<juce::String> rowsOf (const char* table)
{
    std::vector<juce::String> rows;
    for (const auto& row : juce::StringArray::fromLines (juce::String (table).trim()))
    {
        auto words = juce::StringArray::fromTokens (row, " ", "");
        words.removeEmptyStrings();
        rows.push_back (words.joinIntoString (" "));
    }
    return rows;
}

void expectRows (const std::vector<juce::String>& actual, const std::vector<juce::String>& expected)
{
    EXPECT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < std::min (actual.size(), expected.size()); ++i)
        EXPECT_EQ (actual[i], expected[i]) << "row " << i;
}

// Every child of the canvas with PAD off (a line of shores), in its order, front last:
// x, y, width and height in canvas units.
const char* const linePlaces = R"(
    NameSpot          20   12  240   32
    <                270   16   24   26
    >                522   16   24   26
    INIT             320   14  200   30
    SAVE             554   17   46   24
    MIDI             924   16   26   26
    RANDOM           768   16   26   26
    UNDO             794   16   26   26
    REDO             820   16   26   26
    HISTORY          846   16   26   26
    RESET            872   16   26   26
    WXYZ             898   16   26   26
    skin             951   16   26   26
    ThreadView        36   96  576  262
    MapView           36   96  576  262  hidden
    THREADS          466   70   70   20
    MAP              540   70   70   20
    source            38  374   92   24
    LOAD              38  404   92   24
    position         191  372   42   42
    scan             244  372   42   42
    spray            297  372   42   42
    size             350  372   42   42
    density          403  372   42   42
    thread           138  372   42   42
    chaos            456  372   42   42
    grid             514  404   96   24
    freeze           514  372   96   28
    pitch            654   94   40   40
    fine             714   94   40   40
    scatter          774   94   40   40
    steps            840  102  122   24
    reverse          654  160   40   40
    pan              714  160   40   40
    shape            840  168  122   24
    keysOn           650  261   70   24
    keysMode         728  261   80   24
    keysAttack       837  255   34   34
    keysRelease      909  255   34   34
    colorOn          650  343   70   24
    tone             740  337   34   34
    resonance        798  337   34   34
    drive            856  337   34   34
    bits             914  337   34   34
    echoOn           650  425   70   24
    echoType         728  425   70   24
    echoTime         802  425   56   24
    echoFeedback     865  422   30   30
    echoWow          897  422   30   30
    echoMix          929  422   30   30
    spaceOn           38  512   70   24
    spaceType        116  512   84   24
    spaceSize         40  550   40   40
    spaceDecay        99  550   40   40
    spaceMix         158  550   40   40
    tempo             44  662   36   36
    mix              240  522   62   62
    dryOn            244  616   54   24
    mixLock          244  646   54   24
    lowCut           394  658   34   34
    width            450  658   34   34
    output           554  512   36  168
    thread1Level     324  512   28  118
    thread2Level     362  512   28  118
    thread3Level     400  512   28  118
    thread4Level     438  512   28  118
    thread5Level     476  512   28  118
    weave            326  654   40   40
    vaivenOn         650  512   84   24
    vaivenRoute      742  512   96   24
    vaivenCrossing   710  618   86   24
    vaivenTide       808  618   56   24
    vaivenTideRate   870  618   92   24
    vaivenTideShape  870  648   92   24
    vaivenPad        846  512   48   24
    vaivenPadX         0    0    0    0  hidden
    vaivenPadY         0    0    0    0  hidden
    vaivenPos        654  610   40   40
    KEEP             910  512   52   24
    VaivenStrip      650  546  312   52
    lfo1On            38  762   58   24
    lfo1Wave         102  762   92   24
    lfo1Rate         200  762   76   24
    lfo1Target        38  794  156   24
    lfo1Depth        286  764   42   42
    LfoScope         200  794   76   24
    lfo2On           350  762   58   24
    lfo2Wave         414  762   92   24
    lfo2Rate         512  762   76   24
    lfo2Target       350  794  156   24
    lfo2Depth        598  764   42   42
    LfoScope         512  794   76   24
    lfo3On           662  762   58   24
    lfo3Wave         726  762   92   24
    lfo3Rate         824  762   76   24
    lfo3Target       662  794  156   24
    lfo3Depth        910  764   42   42
    LfoScope         824  794   76   24)";

// VAIVÉN's controls with PAD on, from its switch on: the square's controls come to lie
// just above the strip, the line's are hidden.
const char* const squareVaivenPlaces = R"(
    vaivenOn         650  512   84   24
    vaivenRoute      742  512   96   24  hidden
    vaivenPad        846  512   48   24
    vaivenPos        654  610   40   40  hidden
    KEEP             910  512   52   24
    VaivenStrip      650  544  312  132
    vaivenTideShape  888  658   74   22
    vaivenTideRate   810  658   74   22
    vaivenTide       886  632   76   22
    vaivenCrossing   810  632   70   22
    vaivenPadY       784  544   18  132
    vaivenPadX       650  678  132   18)";
} // namespace

TEST (EditorLayout, EveryControlHasItsPlaceInLineAndSquareModeAtEverySize)
{
    const auto line = rowsOf (linePlaces);
    const auto vaivenFrom = std::find_if (line.begin(), line.end(), [] (const auto& row) { return row.startsWith ("vaivenOn "); });
    const auto vaivenTo = std::find_if (line.begin(), line.end(), [] (const auto& row) { return row.startsWith ("VaivenStrip "); });
    ASSERT_LT (vaivenFrom, vaivenTo);
    auto square = std::vector<juce::String> (line.begin(), vaivenFrom);
    for (const auto& row : rowsOf (squareVaivenPlaces))
        square.push_back (row);
    square.insert (square.end(), vaivenTo + 1, line.end());

    // Opened at each size, and resized: the canvas is scaled as a whole, so no place moves.
    for (const float scale : { 1.0f, 0.7f, 1.3f, 1.75f })
    {
        SCOPED_TRACE (scale);
        storeSetting (openSettings().get(), "scale", scale);
        OrvoVelunorProcessor processor;
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
        {
            auto& canvas = editorkit::canvasOf (editor);
            EXPECT_EQ (editor.getWidth(), editorSizeAt (scale).x);
            editorkit::timerOf (editor).timerCallback();   // the preset key shows the preset's name
            expectRows (placesOnTheCanvas (canvas, processor), line);

            const auto other = editorSizeAt (1.15f);
            editor.setSize (other.x, other.y);
            expectRows (placesOnTheCanvas (canvas, processor), line);

            testkit::setPlain (*processor.params[pid::vaivenPad], 1.0f);
            editorkit::timerOf (editor).timerCallback();
            expectRows (placesOnTheCanvas (canvas, processor), square);
        });
    }
}

TEST (EditorLayout, ADockStandsOnTheLfoZonesBottomOneRowTallerForEachRowOfChips)
{
    for (const auto& [rows, place] : { std::pair (1, juce::Rectangle<int> (24, 694, 600, 146)),
                                       { 2, { 24, 664, 600, 176 } },
                                       { 3, { 24, 634, 600, 206 } } })
        EXPECT_EQ (canvas::dockArea (rows), place) << rows;
}
