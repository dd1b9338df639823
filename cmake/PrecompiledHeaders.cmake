# orvo_precompile_for_includers(target header root files...)
#
# Most of the time spent compiling a product file that reaches the framework's plug-in
# headers goes into parsing them. This precompiles <header> once for <target> and lets
# only the files among <files> that include it anyway (directly or through the
# product's own headers, resolved against <root> or the including file's folder) use it:
# their objects come out byte for byte as without it. Every other source of the target
# (the rest of the product's files, and the framework's module files, which set their
# own options before their headers) is compiled exactly as before.
#
# The inclusion is read once at configure time; a file that starts or stops including
# the header is sorted again at the next configure (adding or removing a file runs one).
set(ORVO_CCACHE_PCH "${CMAKE_CURRENT_LIST_DIR}/ccache-pch.sh")

function(orvo_precompile_for_includers target header root)
    set(files ${ARGN})

    # What each file includes of the others, and which include the header themselves.
    set(reaching)
    foreach(file IN LISTS files)
        get_filename_component(folder "${file}" DIRECTORY)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
        set(includes_${file})
        foreach(line IN LISTS lines)
            if(line MATCHES "<${header}>")
                list(APPEND reaching "${file}")
            elseif(line MATCHES "\"([^\"]+)\"")
                foreach(base IN ITEMS "${folder}" "${root}")
                    get_filename_component(included "${base}/${CMAKE_MATCH_1}" ABSOLUTE)
                    if("${included}" IN_LIST files)
                        list(APPEND includes_${file} "${included}")
                        break()
                    endif()
                endforeach()
            endif()
        endforeach()
    endforeach()

    # Through the product's headers, until no file is added.
    set(changed TRUE)
    while(changed)
        set(changed FALSE)
        foreach(file IN LISTS files)
            if(NOT "${file}" IN_LIST reaching)
                foreach(included IN LISTS includes_${file})
                    if("${included}" IN_LIST reaching)
                        list(APPEND reaching "${file}")
                        set(changed TRUE)
                        break()
                    endif()
                endforeach()
            endif()
        endforeach()
    endwhile()

    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${header}>>")
    foreach(file IN LISTS files)
        if(file MATCHES "\\.cpp$" AND NOT "${file}" IN_LIST reaching)
            set_source_files_properties("${file}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    # The framework's module files reach the target through its modules' interfaces.
    file(GLOB module_sources "${ORVO_JUCE_DIR}/modules/*/*.cpp" "${ORVO_JUCE_DIR}/modules/*/*.c")
    set_source_files_properties(${module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

    if(CCACHE_PROGRAM)
        set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER "${ORVO_CCACHE_PCH}" "${CCACHE_PROGRAM}")
    endif()
endfunction()
