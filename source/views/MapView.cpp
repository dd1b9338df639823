#include "views/MapView.h"

namespace orvo::velunor::ui
{

MapView::MapView (OrvoVelunorProcessor& p)
    : processor (p)
{
    folderKey.getProperties().set ("style", "pill");
    folderKey.setTooltip ("FOLDER: the folder of sounds the MAP lays out (and its folders inside, up to 3000 sounds). "
                          "Kept with the song");
    folderKey.onClick = [this] { chooseFolder(); };
    addAndMakeVisible (folderKey);

    recKey.getProperties().set ("style", "pill");
    recKey.setClickingTogglesState (true);
    recKey.setTooltip ("REC: on, everything you hear while you drag across the MAP is recorded; let go and the take "
                       "becomes the INTO thread (kept in Music / Marvesk / ORVO VELUNOR / Takes; UNDO takes it back)");
    recKey.onClick = [this]
    {
        recordOn = recKey.getToggleState();
        repaint();
    };
    addAndMakeVisible (recKey);
}

MapView::~MapView() = default;

void MapView::chooseFolder()
{
    // The folder chooser comes with the MAP's drawing and gestures.
}

void MapView::resized()
{
    // The top row is right-aligned on the inner width.
    const int inner = std::max (getWidth() - 16, 0);
    folderKey.setBounds (inner - 56, 6, 64, 18);
    recKey.setBounds (inner - 110, 6, 48, 18);
}

} // namespace orvo::velunor::ui
