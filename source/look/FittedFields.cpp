#include "look/FittedFields.h"

#include "look/FittedText.h"

namespace orvo::velunor
{

namespace
{
    /** The field's property holding the text whose letters were last fitted. */
    const juce::Identifier fittedTextId ("fittedLetters");

    bool isFitted (juce::TextEditor& field, const juce::String& text)
    {
        const auto* fitted = field.getProperties().getVarPointer (fittedTextId);
        return fitted != nullptr && fitted->toString() == text;
    }

    /** Puts each stretch of stand-in letters in again in its own font, as a typed letter
        is put in: the field keeps its text, its caret and its selection, and an undo takes
        the typing and its fitting back together. */
    void fitNow (juce::TextEditor& field)
    {
        const auto text = field.getText();
        if (isFitted (field, text))
            return;
        field.getProperties().set (fittedTextId, text);

        const auto font = field.getFont();
        const auto runs = standInRuns (font, text);
        if (runs.empty())
            return;

        const int caret = field.getCaretPosition();
        const auto selected = field.getHighlightedRegion();
        for (const auto& run : runs)
        {
            field.setHighlightedRegion (run.characters);
            field.setFont (run.font);
            field.insertTextAtCaret (text.substring (run.characters.getStart(), run.characters.getEnd()));
        }
        field.setFont (font);   // what is typed next starts in the field's own font

        if (selected.isEmpty())
            field.setCaretPosition (caret);
        else
            field.setHighlightedRegion (selected);

        // The field sizes its lines by the font it types in, a stand-in's at the last
        // insertion, which would cut its own letters: laid out again in its own.
        field.resized();
    }
}

void fitLettersOf (juce::TextEditor& field)
{
    if (field.getPasswordCharacter() != 0)
        return;

    const auto text = field.getText();
    if (isFitted (field, text))
        return;
    if (hasAllLetters (field.getFont(), text))
    {
        // No stand-in letter left, so no stretch in another font either.
        field.getProperties().set (fittedTextId, text);
        return;
    }

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::TextEditor> (&field)]
    {
        if (safe != nullptr)
            fitNow (*safe);
    });
}

} // namespace orvo::velunor
