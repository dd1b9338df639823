// Shapes filled a few pixels at a time: the thread view draws its strands into strips and
// small areas of its kept images from edge tables kept with each shape, and puts those
// areas together with what a whole paint drew. Every pixel must be what filling the whole
// path gives, at any scale, for any area.

#include "EditorTestKit.h"
#include "look/KeptShape.h"
#include "look/ShapeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace orvo::velunor;

namespace
{
/** A ground that differs from pixel to pixel, so that a blend a level apart shows. */
juce::Image keptShapeGround()
{
    juce::Image image (juce::Image::RGB, 420, 140, false, juce::SoftwareImageType());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7 + y), (juce::uint8) (y * 3), (juce::uint8) (x ^ y)));
    return image;
}

/** Paints into a copy of the ground within one area, through the product's context. */
juce::Image paintedWithin (const juce::Image& ground, juce::Rectangle<int> area, float scale,
                           const std::function<void (juce::Graphics&)>& paint)
{
    auto image = ground.createCopy();
    ShapeRenderer context (image, {}, juce::RectangleList<int> (area));
    juce::Graphics g (context);
    g.addTransform (juce::AffineTransform::scale (scale).translated (3.0f, 2.0f));
    paint (g);
    return image;
}

/** The whole path filled over the whole image by the framework's own context. */
juce::Image filledWhole (const juce::Image& ground, float scale, const juce::Path& path, juce::Colour colour)
{
    auto image = ground.createCopy();
    juce::LowLevelGraphicsSoftwareRenderer context (image);
    juce::Graphics g (context);
    g.addTransform (juce::AffineTransform::scale (scale).translated (3.0f, 2.0f));
    g.setColour (colour);
    g.fillPath (path);
    return image;
}

/** The first pixel of `area` where two images differ, as text; empty when none does. */
std::string firstDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());   // outside, both are empty
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        if (editorkit::sameBytesInRow (da, db, y, area.getX(), area.getWidth()))
            continue;
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return "(" + std::to_string (x) + ", " + std::to_string (y) + ")";
    }
    return {};
}

juce::Path strokedWave (int points, float width, float thickness)
{
    juce::Path line;
    for (int j = 0; j < points; ++j)
    {
        const float t = (float) j / (float) (points - 1);
        const juce::Point<float> p (10.0f + width * t, 40.0f + 14.0f * std::sin (23.0f * t) * t + 6.0f * t * (1.0f - t));
        if (j == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }
    juce::Path outline;
    juce::PathStrokeType (thickness).createStrokedPath (outline, line);
    return outline;
}
}

TEST (KeptShape, FilledWithinAnyAreaGivesThePixelsOfFillingTheWholePath)
{
    juce::Path dashed;
    const float dashes[] { 3.0f, 4.0f };
    juce::PathStrokeType (0.7f).createDashedStroke (dashed, strokedWave (50, 200.0f, 0.1f), dashes, 2);
    juce::Path ellipse;
    ellipse.addEllipse (40.0f, 10.0f, 90.0f, 50.0f);

    struct Shape
    {
        const char* name;
        juce::Path path;
    };
    const std::vector<Shape> shapes {
        { "a strand: 200 short edges", strokedWave (200, 220.0f, 0.6f) },
        { "a thicker strand", strokedWave (200, 220.0f, 1.1f) },
        { "long edges, 30 px across", strokedWave (9, 220.0f, 0.8f) },
        { "a dashed line of many parts", dashed },
        { "curves: kept whole", ellipse },
    };

    // Strips from a pixel to a few bands wide, on and off the bands' sides, small areas,
    // and the whole.
    std::vector<juce::Rectangle<int>> areas { { 0, 0, 420, 140 } };
    for (const int width : { 1, 2, 5, 8, 9, 17, 40 })
        for (int x = 0; x < 400; x += 37)
            areas.push_back ({ x + width % 5, 0, width, 140 });
    for (int x = 3; x < 400; x += 29)
        areas.push_back ({ x, 20 + x % 50, 6, 5 });

    const auto ground = keptShapeGround();
    const auto colour = juce::Colour (0x9e, 0xe0, 0xd0).withAlpha ((juce::uint8) 0xa0);
    for (const auto& shape : shapes)
        for (const float scale : { 1.0f, 1.75f })
        {
            KeptShape kept;
            kept.set (shape.path);
            const auto whole = filledWhole (ground, scale, shape.path, colour);
            for (const auto& area : areas)
            {
                const auto kind = std::string (shape.name) + " at " + std::to_string (scale) + " within " + area.toString().toStdString();
                const auto fromTables = paintedWithin (ground, area, scale, [&] (juce::Graphics& g)
                {
                    g.setColour (colour);
                    kept.fill (g);
                });
                EXPECT_EQ (firstDifference (fromTables, whole, area), "") << "kept tables, " << kind;
                EXPECT_EQ (firstDifference (fromTables, ground, area.withX (area.getRight()).withRight (420)), "") << "drawn beyond, " << kind;

                // A path the context fills within the rows it reaches: alike, away from
                // the clip's sides, where any clip changes the framework's own fill.
                const auto asPath = paintedWithin (ground, area, scale, [&] (juce::Graphics& g)
                {
                    g.setColour (colour);
                    g.fillPath (shape.path);
                });
                juce::Image framework = ground.createCopy();
                {
                    juce::LowLevelGraphicsSoftwareRenderer context (framework, {}, juce::RectangleList<int> (area));
                    juce::Graphics g (context);
                    g.addTransform (juce::AffineTransform::scale (scale).translated (3.0f, 2.0f));
                    g.setColour (colour);
                    g.fillPath (shape.path);
                }
                EXPECT_EQ (firstDifference (asPath, framework, area), "") << "path, " << kind;
            }
        }
}
