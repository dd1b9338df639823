# orvo_compile_in_batches(target root BATCH name files... BATCH name files...)
#
# A compile of one of the product's files goes mostly into parsing the framework's
# headers, not into the file itself. Each batch below is compiled as one translation unit
# (CMake's unity build, with the target's flags as each file would have alone), its files
# in the order of their paths. Files of any other folder, and the framework's module
# files, are compiled one by one.
#
# Which file goes into which batch is written down, file by file, so that adding a file
# moves no other one. A folder that has a file in some batch is a batched folder: every
# .cpp under it must be in a batch, and the configure stops at one that is not, so a new
# file is placed on purpose. Place it with one line: in its folder's last batch while that
# holds fewer than eight files, else in a new batch of its folder. A batch holds the files
# of one folder only.
#
# Files batched together share one file scope: two files of a folder may not give a name
# at file scope (or in an anonymous namespace) two meanings, and a `using namespace` at
# file scope reaches the files after it. scripts/alone.sh checks that each file also
# compiles on its own, so that none leans on the files before it in its batch.
function(orvo_compile_in_batches target root)
    set(problems)
    set(batch)
    set(listed)
    set(folders)
    set(expect_name FALSE)
    foreach(item IN LISTS ARGN)
        if(item STREQUAL "BATCH")
            set(expect_name TRUE)
            continue()
        endif()
        if(expect_name)
            set(batch "${item}")
            set(expect_name FALSE)
            continue()
        endif()

        set(file "${root}/${item}")
        string(REGEX REPLACE "/.*" "" folder "${item}")
        if("${batch}" STREQUAL "")
            list(APPEND problems "${item} comes before any BATCH name")
        elseif(NOT EXISTS "${file}")
            list(APPEND problems "${item} is in batch ${batch} but does not exist")
        elseif(file IN_LIST listed)
            list(APPEND problems "${item} is in two batches")
        elseif(DEFINED folder_of_${batch} AND NOT folder_of_${batch} STREQUAL folder)
            list(APPEND problems "${item} is in batch ${batch}, which holds files of ${folder_of_${batch}}/")
        else()
            set(folder_of_${batch} "${folder}")
            list(APPEND listed "${file}")
            list(APPEND folders "${folder}")
            set_source_files_properties("${file}" PROPERTIES UNITY_GROUP "${batch}")
        endif()
    endforeach()

    # Every .cpp of a batched folder among the target's sources is in a batch.
    list(REMOVE_DUPLICATES folders)
    get_target_property(sources ${target} SOURCES)
    foreach(file IN LISTS sources)
        foreach(folder IN LISTS folders)
            string(FIND "${file}" "${root}/${folder}/" at)
            if(at EQUAL 0 AND file MATCHES "\\.cpp$" AND NOT file IN_LIST listed)
                file(RELATIVE_PATH item "${root}" "${file}")
                list(APPEND problems "${item} is in no batch: add it to a batch of ${folder}/")
            endif()
        endforeach()
    endforeach()

    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "The batches of cmake/Batches.cmake do not hold the product's files:\n  ${text}")
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# The batches of the product's files, paths relative to source/: at most eight files, all
# of one folder, to a batch.
set(ORVO_BATCHES
    BATCH common_0
        common/FolderEntries.cpp
        common/KeyFocus.cpp
        common/MessageDoorbell.cpp
        common/NamesInLines.cpp
        common/RegularFileStream.cpp
        common/SafeInput.cpp
        common/SafeXml.cpp

    BATCH editor_0
        editor/CanvasBackground.cpp
        editor/EditorDocks.cpp
        editor/EditorGestures.cpp
        editor/EditorHistory.cpp
        editor/EditorLayout.cpp
        editor/EditorLoadMenus.cpp
        editor/EditorPadHosting.cpp
        editor/EditorPainter.cpp
    BATCH editor_1
        editor/EditorPanels.cpp
        editor/EditorPresets.cpp
        editor/EditorTimer.cpp
        editor/EditorVaiven.cpp
        editor/EditorViewMenu.cpp
        editor/HelpTexts.cpp
        editor/KeyFocusKeeper.cpp
        editor/MidiLearnMenu.cpp
    BATCH editor_2
        editor/ModuleZones.cpp
        editor/OrvoVelunorEditor.cpp
        editor/Settings.cpp
        editor/StandaloneDevices.cpp
        editor/StatusLines.cpp
        editor/thanks/Credits.cpp
        editor/thanks/NameSpot.cpp
        editor/thanks/ThanksPage.cpp
    BATCH editor_3
        editor/ControlLinks.cpp
        editor/widgets/IconKey.cpp
        editor/widgets/LfoScope.cpp
        editor/widgets/SkinButton.cpp

    BATCH look_0
        look/FittedFields.cpp
        look/FittedText.cpp
        look/Fonts.cpp
        look/KeptShape.cpp
        look/LookAndFeel.cpp
        look/MenuColumns.cpp
        look/ShapeRenderer.cpp
        look/Skins.cpp

    BATCH pad_0
        pad/PadEngine.cpp
        pad/PadPanel.cpp
        pad/PadPanelPainting.cpp
        pad/PadTemplates.cpp

    BATCH processor_0
        processor/AudioPath.cpp
        processor/Idle.cpp
        processor/Lfos.cpp
        processor/MapServices.cpp
        processor/MidiMap.cpp
        processor/OrvoVelunorProcessor.cpp
        processor/PadSetup.cpp
        processor/Vst3Extensions.cpp
    BATCH processor_1
        processor/ParameterMoves.cpp
        processor/Presets.cpp
        processor/ProcessorState.cpp
        processor/ProcessorTimer.cpp
        processor/ProductFiles.cpp
        processor/Random.cpp
        processor/RandomRoll.cpp
        processor/Reset.cpp
    BATCH processor_2
        processor/Shores.cpp
        processor/StepNames.cpp
        processor/ThreadSlots.cpp
        processor/Vaiven.cpp

    BATCH views_0
        views/HeardValues.cpp
        views/HistoryPanel.cpp
        views/MapGeometry.cpp
        views/MapView.cpp
        views/MapViewPainting.cpp
        views/RandomDock.cpp
        views/SoundLoader.cpp
        views/ThreadGeometry.cpp
    BATCH views_1
        views/ThreadView.cpp
        views/ThreadViewCanvas.cpp
        views/ThreadViewPainting.cpp
        views/VaivenGeometry.cpp
        views/VaivenStrip.cpp
        views/VaivenStripPainting.cpp
)
