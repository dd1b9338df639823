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

    /** Holds a field read only while its letters are fitted, for the framework records no
        undo step for what is put into a read-only field. A disabled field, whose own
        setting cannot be read back, is left as it is. */
    class UnrecordedEdits
    {
    public:
        explicit UnrecordedEdits (juce::TextEditor& f) : field (f), held (f.isEnabled() && ! f.isReadOnly())
        {
            if (held)
                field.setReadOnly (true);
        }
        ~UnrecordedEdits()
        {
            if (held)
                field.setReadOnly (false);
        }

    private:
        juce::TextEditor& field;
        const bool held;
    };

    /** Puts each stretch of stand-in letters in again in its own font, as a typed letter
        is put in: the field keeps its text, its caret and its selection. The fitting is no
        step of the field's undo: an undo or a redo brings a text back, and one recorded
        fitting after it would take the next undo for itself and clear what there is to
        redo; so an undo takes the typing back at once, and what a redo brings back in the
        field's own font is fitted again. */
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

        const UnrecordedEdits unrecorded (field);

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
