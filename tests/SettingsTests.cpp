// The user-interface settings file, shared by every editor of every deliverable.

#include "TestKit.h"
#include "editor/Settings.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;

TEST (Settings, LiveInTheMakersFolderUnderHome)
{
    const auto file = openSettings()->getFile();
    EXPECT_EQ (file, juce::File ("~/Marvesk/ORVO VELUNOR.settings"));
    EXPECT_FALSE (file.exists());   // opening writes nothing
}

TEST (Settings, ReadScaleAndSkin)
{
    EXPECT_EQ (storedSkin (nullptr), 1);
    EXPECT_FLOAT_EQ (storedScale (nullptr), 1.0f);

    auto settings = openSettings();
    const std::pair<const char*, float> scales[] = {
        { "1.3", 1.3f }, { "0.7", 0.7f }, { "0.2", 0.7f }, { "1.75", 1.75f }, { "1e300", 1.75f },
        { "abc", 0.7f }, { "nan", 1.0f }, { "inf", 1.0f }, { "-inf", 1.0f },
    };
    for (const auto& [text, scale] : scales)
    {
        settings->setValue ("scale", text);
        EXPECT_FLOAT_EQ (storedScale (settings.get()), scale) << text;
    }

    const std::pair<const char*, int> skins[] = { { "0", 0 }, { "1", 1 }, { "7", 1 }, { "-1", 1 }, { "NOCHE", 0 } };
    for (const auto& [text, skin] : skins)
    {
        settings->setValue ("skin", text);
        EXPECT_EQ (storedSkin (settings.get()), skin) << text;
    }

    EXPECT_EQ (editorSizeAt (0.7f), juce::Point<int> (700, 605));
    EXPECT_EQ (editorSizeAt (1.15f), juce::Point<int> (1150, 994));
    EXPECT_EQ (editorSizeAt (1.75f), juce::Point<int> (1750, 1512));
}

TEST (Settings, TwoEditorsKeepEachOthersKeys)
{
    // Both open while the file is still empty, as two plug-in instances in one song.
    auto first = openSettings();
    auto second = openSettings();

    storeSetting (first.get(), "skin", 0);
    storeSetting (second.get(), "scale", 1.3);
    storeSetting (first.get(), "random", "40|THREAD DROPS");

    auto reader = openSettings();
    EXPECT_EQ (reader->getIntValue ("skin", 1), 0);
    EXPECT_DOUBLE_EQ (reader->getDoubleValue ("scale", 1.0), 1.3);
    EXPECT_EQ (reader->getValue ("random"), "40|THREAD DROPS");

    // A key the other editor removed by hand stays removed.
    reader->removeValue ("random");
    ASSERT_TRUE (reader->save());
    storeSetting (second.get(), "skin", 1);
    auto after = openSettings();
    EXPECT_FALSE (after->containsKey ("random"));
    EXPECT_EQ (after->getIntValue ("skin", 0), 1);
    EXPECT_DOUBLE_EQ (after->getDoubleValue ("scale", 1.0), 1.3);

    storeSetting (nullptr, "skin", 0);   // no settings: nothing happens
}

TEST (Settings, AFileTheReaderRefusesIsSetAsideWhole)
{
    // Deep nesting would take the framework's recursive parser into the ground; the rest
    // are files edited past repair. Each opens as default settings and is kept aside.
    auto cases = testkit::deeplyNested ("PROPERTIES");
    cases.push_back ({ "not XML", "scale=1.3" });
    cases.push_back ({ "another root", "<SETTINGS><VALUE name=\"scale\" val=\"1.3\"/></SETTINGS>" });

    const auto file = openSettings()->getFile();
    const auto aside = file.getSiblingFile ("ORVO VELUNOR (unreadable).settings");

    for (const auto& [name, text] : cases)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text)) << name;

        auto settings = openSettings();
        EXPECT_FLOAT_EQ (storedScale (settings.get()), 1.0f) << name;
        storeSetting (settings.get(), "skin", 0);

        EXPECT_EQ (aside.loadFileAsString(), text) << name;
        EXPECT_EQ (openSettings()->getIntValue ("skin", 1), 0) << name;
        aside.deleteFile();
        file.deleteFile();
    }

    // A pipe under the settings' name never keeps the editor waiting.
    ASSERT_TRUE (testkit::makePipe (file));
    EXPECT_FLOAT_EQ (storedScale (openSettings().get()), 1.0f);
    EXPECT_TRUE (aside.exists());
}
