# orvo_warnings_as_errors(targets...)
#
# A warning in the product's own code fails the build: the listed targets compile with
# -Werror (the warnings themselves are the framework's recommended set, which the
# library hands on to everything that links it). The framework's module files compiled
# into the same targets keep their warnings as warnings: a newer compiler may find
# something in them, and that is not ours to mend. Their -Wno-error is a property of
# those files alone, so the product's own files, compiled in batches, stay batched.
file(GLOB ORVO_FRAMEWORK_MODULE_FILES
    "${ORVO_JUCE_DIR}/modules/*/*.cpp"
    "${ORVO_JUCE_DIR}/modules/*/*.c")

function(orvo_warnings_as_errors)
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            target_compile_options(${target} PRIVATE -Werror)
            set_source_files_properties(${ORVO_FRAMEWORK_MODULE_FILES} TARGET_DIRECTORY ${target}
                PROPERTIES COMPILE_OPTIONS -Wno-error)
        endif()
    endforeach()
endfunction()
