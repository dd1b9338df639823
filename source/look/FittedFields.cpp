#include "look/FittedFields.h"

#include "look/FittedText.h"

#include <algorithm>
#include <vector>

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

    /** Holds a field to longestTypedName, or longestTypedPath in a file chooser: a paste
        past it is cut there, a letter typed past it is left out. What the look puts in
        again in another font passes. */
    class TypedNameLength final : public juce::TextEditor::InputFilter
    {
    public:
        juce::String filterNewText (juce::TextEditor& field, const juce::String& typed) override
        {
            if (refitting)
                return typed;
            const int longest = field.findParentComponentOfClass<juce::FileBrowserComponent>() != nullptr ? longestTypedPath
                                                                                                         : longestTypedName;
            const int room = longest - (field.getTotalNumChars() - field.getHighlightedRegion().getLength());
            return room > 0 ? typed.substring (0, room) : juce::String();
        }

        bool refitting = false;
    };

    /** Holds a field read only while its letters are fitted, for the framework records no
        undo step for what is put into a read-only field. A disabled field, whose own
        setting cannot be read back, is left as it is. Lets what is put in again pass the
        field's length. */
    class UnrecordedEdits
    {
    public:
        explicit UnrecordedEdits (juce::TextEditor& f)
            : field (f), held (f.isEnabled() && ! f.isReadOnly()),
              length (dynamic_cast<TypedNameLength*> (f.getInputFilter()))
        {
            if (held)
                field.setReadOnly (true);
            if (length != nullptr)
                length->refitting = true;
        }
        ~UnrecordedEdits()
        {
            if (length != nullptr)
                length->refitting = false;
            if (held)
                field.setReadOnly (false);
        }

    private:
        juce::TextEditor& field;
        const bool held;
        TypedNameLength* const length;
    };

    /** Puts the field's text in again piece by piece, each stretch of stand-in letters in
        its own font and the field's own letters between them in the field's, as typed
        letters are put in: the field keeps its text, its caret and its selection. Put in
        from the start, each piece comes after pieces already in their fonts, which the
        field lays out at once; a stretch replaced where it stands would have the field
        lay out every stretch still in its own font again, and ask the system for a face
        for each, at every stretch. The fitting is no step of the field's undo: an undo or
        a redo brings a text back, and one recorded fitting after it would take the next
        undo for itself and clear what there is to redo; so an undo takes the typing back
        at once, and what a redo brings back in the field's own font is fitted again. */
    void fitNow (juce::TextEditor& field)
    {
        const auto text = field.getText();
        if (isFitted (field, text))
            return;
        field.getProperties().set (fittedTextId, text);

        const auto font = field.getFont();
        auto runs = standInRuns (font, text);
        if (runs.empty())
            return;

        // Words of one script take the blanks between them into their stretch: a name of
        // many words is put in again as one piece, not word by word.
        std::vector<bool> blank;
        for (const auto c : text)
            blank.push_back (juce::CharacterFunctions::isWhitespace (c));
        const auto onlyBlanks = [&blank] (int from, int to)
        {
            return std::all_of (blank.begin() + from, blank.begin() + to, [] (bool b) { return b; });
        };
        std::vector<StandInRun> joined { runs.front() };
        for (size_t i = 1; i < runs.size(); ++i)
        {
            auto& last = joined.back();
            if (last.font == runs[i].font && onlyBlanks (last.characters.getEnd(), runs[i].characters.getStart()))
                last.characters.setEnd (runs[i].characters.getEnd());
            else
                joined.push_back (runs[i]);
        }
        runs = std::move (joined);

        const UnrecordedEdits unrecorded (field);

        const int caret = field.getCaretPosition();
        const auto selected = field.getHighlightedRegion();
        const auto putIn = [&field, &text] (juce::Range<int> stretch, const juce::Font& stretchFont)
        {
            if (stretch.isEmpty())
                return;
            field.setFont (stretchFont);
            field.insertTextAtCaret (text.substring (stretch.getStart(), stretch.getEnd()));
        };

        field.setHighlightedRegion ({ 0, text.length() });   // not selectAll, which begins a step of the undo
        field.insertTextAtCaret ({});
        int at = 0;
        for (const auto& run : runs)
        {
            putIn ({ at, run.characters.getStart() }, font);
            putIn (run.characters, run.font);
            at = run.characters.getEnd();
        }
        putIn ({ at, text.length() }, font);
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
    // Painted before it can take a letter, a field is held to its length from the start.
    if (field.getInputFilter() == nullptr)
        field.setInputFilter (new TypedNameLength(), true);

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
