// Reading input from outside: the XML reader against the framework's parser and what it
// refuses, small files (and what is no file to read), and numbers from text.
#include "TestKit.h"
#include "common/SafeInput.h"
#include "common/SafeXml.h"

#include <gtest/gtest.h>

namespace
{
    juce::String nested (int levels)
    {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    }

    juce::String withAttributes (int count)
    {
        juce::String text ("<a");
        for (int i = 0; i < count; ++i)
            text << " n" << i << "=\"" << i << "\"";
        return text + "/>";
    }
}

TEST (SafeInput, WellFormedDocumentsReadAsTheFrameworkReadsThem)
{
    const juce::String documents[] {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<A x=\"1\" y='two'>\r\n  <B/>\r\n  <C z=\"\"></C>\r\n</A>\r\n",
        "<A v=\"&amp;&lt;&gt;&quot;&apos;&#13;&#10;&#x9;&#233;&#128512;&AMP;\">a &amp; b &#60;c&#62;</A>",
        "<!-- before --><?pi x?><A><!-- > --><?p </x> ?><B a=\"&gt;\"/>text<!-- mid -->more<C/></A><!-- after -->",
        "<A><![CDATA[<not> & elements ]]></A>",
        "<A>line\r\nnext\rlast\n</A>",
        "<A  x = \"1\"\n\ty\t=\t'2' ><B\n/></A >",
        juce::String::fromUTF8 ("<A name=\"VAIV\xc3\x89N \xe2\x86\x92\" q='say \"hi\"' a=\"it's\">\xc3\x89" "CHO</A>"),
        "<A x=\"1\"y=\"2\"/>",
        "<A v=\"<raw> \n\r\t\"/>",
        "<A/>trailing <B> text that is never read",
        "<n:A x.y-z_1=\"1\" _b=\"2\"><B.C/></n:A>",
        nested (48),
    };

    for (const auto& text : documents)
    {
        SCOPED_TRACE (text.substring (0, 80));
        const auto ours = orvo::parseXmlText (text);
        const auto framework = juce::parseXML (text);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (framework, nullptr);
        EXPECT_EQ (ours->toString(), framework->toString());
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
    }
}

TEST (SafeInput, WhatIsNotAWellFormedDocumentOfOursIsRefused)
{
    const std::pair<const char*, juce::String> cases[] {
        { "empty", "" },
        { "text", "not xml" },
        { "text before the root", "x<A/>" },
        { "unclosed", "<A><B/>" },
        { "mismatched end tag", "<A></B>" },
        { "unquoted value", "<A b=x/>" },
        { "quote that follows no equals sign", "<A><a b=x'></a></A>" },
        { "no value", "<A b/>" },
        { "unterminated value", "<A b=\"x/>" },
        { "document type", "<!DOCTYPE A [<!ENTITY e SYSTEM \"/etc/passwd\">]><A>&e;</A>" },
        { "declaration inside", "<A><!ELEMENT x></A>" },
        { "unterminated comment", "<A><!-- x</A>" },
        { "unterminated processing instruction", "<A><?p x</A>" },
        { "unterminated CDATA", "<A><![CDATA[x</A>" },
        { "name starting with a digit", "<1A/>" },
        { "blank after the bracket", "< A/>" },
        { "slash apart from the bracket", "<A/ >" },
        { "comment inside a tag", "<A <!-- c --> b=\"1\"/>" },
        { "nested a level too deep", nested (49) },
        { "too many attributes", withAttributes (257) },
        { "too large", "<A>" + juce::String::repeatedString (" ", orvo::largestDocument) + "</A>" },
    };

    for (const auto& [what, text] : cases)
        EXPECT_EQ (orvo::parseXmlText (text), nullptr) << what;

    // A '&' that begins no reference to a character is kept as it stands (the
    // framework's parser would drop it, or read on as far as the next ';').
    const auto loose = orvo::parseXmlText ("<A v=\"R&B; &c &#; &#x; &#0; &#xD800; &#1114112; &#123456789;\">&nope; &</A>");
    ASSERT_NE (loose, nullptr);
    EXPECT_EQ (loose->getStringAttribute ("v"), "R&B; &c &#; &#x; &#0; &#xD800; &#1114112; &#123456789;");
    EXPECT_EQ (loose->getAllSubText(), "&nope; &");

    EXPECT_NE (orvo::parseXmlText (withAttributes (256)), nullptr);
    EXPECT_NE (orvo::parseXmlText ("<A>" + juce::String::repeatedString (" ", orvo::largestDocument - 16) + "</A>"), nullptr);
}

TEST (SafeInput, DeepInputIsRefusedWithoutRecursionAndWideInputReadWhole)
{
    for (const auto& [what, text] : testkit::deeplyNested ("A"))
    {
        std::unique_ptr<juce::XmlElement> xml;
        testkit::onSmallStack ([&] { xml = orvo::parseXmlText (text); });
        EXPECT_EQ (xml, nullptr) << what;
    }

    // Siblings, attributes and character data by the hundred thousand, read whole. No
    // step may walk all that came before it: the benchmark's wide input section shows
    // how the time grows with the input.
    const auto siblings = orvo::parseXmlText ("<A>" + juce::String::repeatedString ("<b/>", 300000) + "</A>");
    const auto entities = orvo::parseXmlText ("<A v=\"" + juce::String::repeatedString ("&amp;", 300000) + "\">"
                                              + juce::String::repeatedString ("x&lt;", 300000) + "</A>");
    const auto attributes = orvo::parseXmlText ("<A>" + juce::String::repeatedString (withAttributes (256), 400) + "</A>");

    ASSERT_NE (siblings, nullptr);
    EXPECT_EQ (siblings->getNumChildElements(), 300000);
    ASSERT_NE (entities, nullptr);
    EXPECT_EQ (entities->getStringAttribute ("v").length(), 300000);
    EXPECT_EQ (entities->getAllSubText().length(), 600000);
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (attributes->getNumChildElements(), 400);
}

TEST (SafeInput, OnlySmallRegularFilesAreRead)
{
    testkit::TemporaryFolder folder ("safe-input-");
    const auto file = folder.file.getChildFile ("small.txt");
    ASSERT_TRUE (file.replaceWithText ("12345678"));

    ASSERT_TRUE (orvo::readSmallFile (file, 8).has_value());
    EXPECT_EQ (orvo::readSmallFile (file, 8)->toString(), "12345678");
    EXPECT_FALSE (orvo::readSmallFile (file, 7).has_value());
    EXPECT_FALSE (orvo::readSmallFile (folder.file.getChildFile ("missing.txt"), 100).has_value());
    EXPECT_FALSE (orvo::readSmallFile (folder.file, 100).has_value());

    const auto pipe = folder.file.getChildFile ("pipe.txt");
    ASSERT_TRUE (testkit::makePipe (pipe));
    bool read = true;
    EXPECT_TRUE (testkit::endsWithoutWaitingOn (pipe, [&] { read = orvo::readSmallFile (pipe, 100).has_value(); }));
    EXPECT_FALSE (read);

    // Text as the framework decodes a file, but never malformed UTF-8.
    const std::pair<juce::MemoryBlock, std::optional<juce::String>> texts[] {
        { juce::MemoryBlock ("\xef\xbb\xbf<A/>", 7), juce::String ("<A/>") },
        { juce::MemoryBlock ("\xff\xfe<\0A\0/\0>\0", 10), juce::String ("<A/>") },
        { juce::MemoryBlock ("\xc3\x89", 2), juce::String::fromUTF8 ("\xc3\x89") },
        { juce::MemoryBlock ("<A v=\"\xe9\"/>", 10), std::nullopt },          // Latin-1
        { juce::MemoryBlock ("<A/>\xf0", 5), std::nullopt },                    // cut inside a character
        { juce::MemoryBlock ("\xed\xa0\x80", 3), std::nullopt },                // a surrogate
        { juce::MemoryBlock ("\xef\xbb\xbf<A/>\xc3", 8), std::nullopt },        // after a byte order mark
        { juce::MemoryBlock ("<A/>\0junk", 9), juce::String ("<A/>") },         // text ends at a zero byte
        { juce::MemoryBlock ("<A/>\0\xff", 6), std::nullopt },                  // but all of it is checked

        // UTF-16: a pair of surrogates is one character; either half alone, or a byte
        // left over, is no text.
        { juce::MemoryBlock ("\xfe\xff\0<\0A\0/\0>", 10), juce::String ("<A/>") },
        { juce::MemoryBlock ("\xff\xfe=\xd8\x00\xde", 6), juce::String::fromUTF8 ("\xf0\x9f\x98\x80") },
        { juce::MemoryBlock ("\xff\xfe<\0=\xd8", 6), std::nullopt },            // high half at the end
        { juce::MemoryBlock ("\xff\xfe=\xd8<\0", 6), std::nullopt },            // high half before a character
        { juce::MemoryBlock ("\xff\xfe\x00\xde<\0", 6), std::nullopt },        // low half alone
        { juce::MemoryBlock ("\xff\xfe<\0A", 5), std::nullopt },                 // a byte left over
    };

    for (const auto& [bytes, expected] : texts)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (orvo::readSmallTextFile (file, 100), expected) << juce::String::toHexString (bytes.getData(), (int) bytes.getSize());
    }

    ASSERT_TRUE (file.deleteFile() && file.create());
    EXPECT_EQ (orvo::readSmallTextFile (file, 100), juce::String());
}

TEST (SafeInput, TextFromOutsideIsCheckedBeforeItBecomesAString)
{
    // As the framework keeps bytes it was handed (a dropped path, a host's block): as
    // they are, unchecked.
    const auto keptAsTheyAre = [] (const std::string& bytes) { return juce::MemoryBlock (bytes.data(), bytes.size()).toString(); };
    const auto bytesOf = [] (const juce::String& text) { return std::string (text.toRawUTF8()); };

    for (const auto& c : testkit::malformedUtf8())
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (orvo::strictUtf8 (c.bytes.data(), c.bytes.size()).has_value());
        EXPECT_EQ (bytesOf (orvo::repairedUtf8 (c.bytes.data(), c.bytes.size())), c.repaired);

        const auto unchecked = keptAsTheyAre (c.bytes);
        EXPECT_EQ (bytesOf (orvo::repairedUtf8 (unchecked)), c.repaired.substr (0, c.repaired.find ('\0')));
        if (c.bytes.find ('\0') == std::string::npos)
        {
            EXPECT_FALSE (orvo::strictUtf8 (unchecked).has_value());
        }
    }

    // The first and last of every length and the ranges next to the gaps are text as
    // they are, and only what is given is read (the bytes after are not zero here).
    const std::string wellFormed[] {
        "", "plain", "\x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbf",
        "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "VAIV\xc3\x89N \xe2\x86\x92 \xf0\x9f\x8c\xa7",
    };
    for (const auto& text : wellFormed)
    {
        const auto padded = text + "\xff\xff\xff";
        const auto strict = orvo::strictUtf8 (padded.data(), text.size());
        ASSERT_TRUE (strict.has_value()) << text;
        EXPECT_EQ (bytesOf (*strict), text);
        EXPECT_EQ (bytesOf (orvo::repairedUtf8 (padded.data(), text.size())), text);
        EXPECT_EQ (orvo::strictUtf8 (keptAsTheyAre (text)), *strict);
    }

    // Random bytes, as a fuzzing host sends them: what is strict is exactly what is
    // well formed, and a repaired text is always well formed.
    juce::Random random (29);
    for (int round = 0; round < 2000; ++round)
    {
        std::string bytes ((size_t) random.nextInt (130), '\0');
        for (auto& b : bytes)
            b = (char) (random.nextInt (3) == 0 ? 0x80 + random.nextInt (0x80) : 1 + random.nextInt (255));

        const auto repaired = bytesOf (orvo::repairedUtf8 (bytes.data(), bytes.size()));
        ASSERT_TRUE (orvo::isStrictUtf8 (repaired.data(), repaired.size())) << round;
        ASSERT_EQ (orvo::strictUtf8 (bytes.data(), bytes.size()).has_value(), repaired == bytes) << round;
    }
}

TEST (SafeInput, NumbersFromTextAreTheNumbersTheTextWrites)
{
    struct Case { juce::var value; int whole; bool flag; };
    const Case cases[] {
        { juce::var(), -7, true },                 // missing: the fallbacks
        { "12", 12, true },
        { " 12abc", 12, true },
        { "2.9", 2, true },
        { "-2.9", -2, true },
        { "0.5", 0, false },
        { "0", 0, false },
        { "some text", 0, false },
        { "true", 0, true },
        { " Yes ", 0, true },
        { "nan", -7, false },                      // not a finite number: the fallback, never a flag
        { "-inf", -7, false },
        { "2147483648", std::numeric_limits<int>::max(), true },
        { "-2147483649", std::numeric_limits<int>::min(), true },
        { "4294967296", std::numeric_limits<int>::max(), true },
        { "99999999999999999999999999", std::numeric_limits<int>::max(), true },
        { 5, 5, true },
        { false, 0, false },
        { std::nan (""), -7, true },               // a number in memory, as the framework gives it
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (orvo::wholeNumber (c.value, -7), c.whole) << c.value.toString();
        EXPECT_EQ (orvo::flagValue (c.value, true), c.flag) << c.value.toString();
    }

    EXPECT_EQ (orvo::wholeNumber ("40", 1, 1, 16), 16);
    EXPECT_EQ (orvo::wholeNumber ("-3", 1, 1, 16), 1);
}
