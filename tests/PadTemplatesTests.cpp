// The user's pad templates file: what is written, what is read back, and how damaged or
// hand-edited files are taken.
#include "TestKit.h"
#include "pad/PadTemplates.h"

#include <gtest/gtest.h>

using orvo::pad::PadTemplate;
using orvo::pad::readUserTemplates;
using orvo::pad::writeUserTemplates;

namespace
{
    // Each test works on one path inside its own temporary folder. Nothing exists at that path
    // until the test writes it, so a test can start from a missing file.
    struct PadTemplates : ::testing::Test
    {
        testkit::TemporaryFolder folder { "pad-templates-" };
        // Initialised from folder, so it must stay declared after it. The subfolder is only named
        // here, not created.
        juce::File file = folder.file.getChildFile ("Marvesk").getChildFile ("Pad Templates.xml");

        // Puts raw text in place without going through writeUserTemplates, so that malformed
        // content can be tested. A failed ASSERT in here returns from this helper only, and the
        // calling test carries on.
        void writeText (const juce::String& text)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (text));
        }
    };

    // Compares field by field so that a failure names the field. A field added to PadTemplate
    // needs its own line here, or the round trip would not notice its loss.
    void expectSame (const PadTemplate& a, const PadTemplate& b)
    {
        EXPECT_EQ (a.name, b.name);
        EXPECT_EQ (a.corners, b.corners);
        EXPECT_EQ (a.axisTargets, b.axisTargets);
        EXPECT_EQ (a.cornerTargets, b.cornerTargets);
        EXPECT_EQ (a.pullsDown, b.pullsDown);
    }
}

TEST_F (PadTemplates, WrittenListReadsBackInOrderInTheFileFormat)
{
    PadTemplate axes;
    // The ampersand, quotes and angle brackets must be escaped in XML, and the two escaped bytes
    // form one non-ASCII UTF-8 character.
    axes.name = juce::String::fromUTF8 ("VAIV\xc3\x89N & \"FRIENDS\" <1>");
    // The gap in slot 2 must survive as an empty string, or "density" would slide from slot 3 into
    // its place.
    axes.axisTargets = { "position", "size", "", "density" };

    PadTemplate corners;
    corners.name = "SINK";
    corners.corners = true;
    corners.cornerTargets = { "pitch", "tone", "", "size" };
    // Slot 2 pulls down although its target is empty, so the flag has to be stored independently
    // of the target.
    corners.pullsDown = { true, false, true, false };

    ASSERT_TRUE (writeUserTemplates (file, { axes, corners }));   // the folder is made too

    const auto read = readUserTemplates (file);
    EXPECT_TRUE (read.readable);
    ASSERT_EQ (read.templates.size(), 2u);
    expectSame (read.templates[0], axes);
    expectSame (read.templates[1], corners);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("<PADTEMPLATES>"));
    // Long elements wrap; the attributes keep their order.
    auto words = juce::StringArray::fromTokens (text, " \r\n", "\"");
    // Line breaks and indentation leave empty tokens. Dropping them and joining with single spaces
    // makes the check below independent of where the writer wraps.
    words.removeEmptyStrings();
    const auto oneLine = words.joinIntoString (" ");
    // Each slot is written as its t, c and d attributes together. The axis targets a corner
    // template does not use still appear as empty strings, and flags are written as 1 or 0.
    EXPECT_TRUE (oneLine.contains ("name=\"SINK\" corners=\"1\" t0=\"\" c0=\"pitch\" d0=\"1\" t1=\"\" c1=\"tone\" d1=\"0\" t2"));

    // Written whole: nothing but the file is left beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Writing an empty list over the two entries must replace them, not add to them.
    ASSERT_TRUE (writeUserTemplates (file, {}));
    EXPECT_TRUE (readUserTemplates (file).templates.empty());
}

TEST_F (PadTemplates, HandEditedFilesAreReadTolerantly)
{
    // Three entries are expected: element names are not checked, the loose text is skipped, and an
    // element without attributes still counts.
    writeText ("<ANYTHING>\n"
               "  text between the entries\n"
               "  <TEMPLATE name=\"BARE\" t0=\"position\"/>\n"
               "  <OTHER name=\"FLAGS\" corners=\" yes\" d0=\"True\" d1=\"y\" d2=\"no\" d3=\"0\"/>\n"
               "  <TEMPLATE/>\n"
               "</ANYTHING>");

    const auto read = readUserTemplates (file);
    EXPECT_TRUE (read.readable);
    ASSERT_EQ (read.templates.size(), 3u);

    const auto& bare = read.templates[0];
    EXPECT_EQ (bare.name, "BARE");
    EXPECT_FALSE (bare.corners);
    EXPECT_EQ (bare.axisTargets[0], "position");
    EXPECT_EQ (bare.axisTargets[1], "");
    // The entry has no d attributes at all, and a missing flag reads as false.
    EXPECT_EQ (bare.pullsDown, (std::array<bool, 4> {}));

    const auto& flags = read.templates[1];
    EXPECT_TRUE (flags.corners);
    // " yes" with its leading space, "True" and "y" all count as true, while "no" and "0" count as
    // false.
    EXPECT_EQ (flags.pullsDown, (std::array<bool, 4> { true, true, false, false }));

    EXPECT_EQ (read.templates[2].name, "");
}

TEST_F (PadTemplates, MissingOrBlankFilesAreEmptyButDamagedOnesAreNotWritable)
{
    // No file has been written yet at this point, so this is the missing-file case.
    EXPECT_TRUE (readUserTemplates (file).readable);
    EXPECT_TRUE (readUserTemplates (file).templates.empty());

    struct Case { const char* what; juce::String text; bool readable; };
    // Templates come back empty in every case, so readable is all that tells a blank file from a
    // damaged one. The cut-short text already names an entry "A", yet no partial list may be
    // returned.
    const Case cases[] {
        { "empty", "", true },
        { "blank", " \r\n\t ", true },
        { "not XML", "MY PAD, position, size", false },
        { "cut short", "<PADTEMPLATES><TEMPLATE name=\"A\"", false },
        { "a document type", "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><PADTEMPLATES/>", false },
        { "nested without end", juce::String::repeatedString ("<A>", 5000), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeText (c.text);
        const auto read = readUserTemplates (file);
        EXPECT_EQ (read.readable, c.readable);
        EXPECT_TRUE (read.templates.empty());
    }
}

TEST_F (PadTemplates, CraftedOversizedOrPipedFilesAreUnreadableAndKept)
{
    auto cases = testkit::deeplyNested ("PADTEMPLATES");
    // Real templates padded far past any list a user makes.
    cases.push_back ({ "oversized", "<PADTEMPLATES><TEMPLATE name=\"A\"/>" + juce::String::repeatedString (" ", 5 * 1024 * 1024)
                                        + "</PADTEMPLATES>" });

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        writeText (text);
        orvo::pad::UserTemplates read;
        // A reader that recurses per nesting level uses stack for each one, so only the read runs
        // on the small stack; its result is checked outside.
        testkit::onSmallStack ([&] { read = readUserTemplates (file); });
        EXPECT_FALSE (read.readable);
        EXPECT_TRUE (read.templates.empty());
        // A refused file must stay on disk at its full length, so that the user's content is not
        // lost.
        EXPECT_EQ (file.getSize(), (juce::int64) text.getNumBytesAsUTF8());
    }

    // Opening a named pipe for reading normally blocks until something opens it for writing, so
    // the reader has to turn it down without waiting.
    ASSERT_TRUE (testkit::makePipe (file));
    orvo::pad::UserTemplates read;
    EXPECT_TRUE (testkit::endsWithoutWaitingOn (file, [&] { read = readUserTemplates (file); }));
    EXPECT_FALSE (read.readable);
}

TEST_F (PadTemplates, AFailedWriteSaysSoAndLeavesNoFile)
{
    // The folder the file should go in is a file.
    const auto blocked = folder.file.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("in the way"));

    // The parent of this path is an ordinary file, so the folder cannot be created and the write
    // has to report false.
    EXPECT_FALSE (writeUserTemplates (blocked.getChildFile ("Pad Templates.xml"), { PadTemplate {} }));
    EXPECT_FALSE (writeUserTemplates (juce::File(), {}));
    // The file in the way must keep its content: a failed write may not clear its path by
    // replacing what stands there.
    EXPECT_EQ (blocked.loadFileAsString(), "in the way");
}
