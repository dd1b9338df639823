# Files embedded in the program as C++ arrays: the same sources, header and functions as
# the framework's juce_add_binary_data writes, made by CMake itself. The framework makes
# them with its build tool (juceaide), which is a program of several of its GUI modules
# and minutes of compiling on a fresh machine; here it would do nothing else.
#
# Meant for binary files such as typefaces: the framework writes a small file of mostly
# printable text as a string literal instead, the same bytes with one zero less at the end.
#
# Included, it defines orvo_add_binary_data (target NAMESPACE name SOURCES files...).
# Run as a script (cmake -P) at build time, it writes the sources:
#   -DNAMESPACE=... -DFOLDER=<output folder> -DSOURCES=<file;file...>

if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(ORVO_BINARY_DATA_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

    function(orvo_add_binary_data target)
        cmake_parse_arguments(ARG "" "NAMESPACE" "SOURCES" ${ARGN})
        # The framework's folder and file names, so the compile lines stay as they were.
        set(folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
        set(outputs "${folder}/BinaryData.h")
        list(LENGTH ARG_SOURCES count)
        foreach(index RANGE 1 ${count})
            list(APPEND outputs "${folder}/BinaryData${index}.cpp")
        endforeach()
        add_custom_command(OUTPUT ${outputs}
            COMMAND "${CMAKE_COMMAND}" "-DNAMESPACE=${ARG_NAMESPACE}" "-DFOLDER=${folder}"
                    "-DSOURCES=${ARG_SOURCES}" -P "${ORVO_BINARY_DATA_SCRIPT}"
            DEPENDS ${ARG_SOURCES} "${ORVO_BINARY_DATA_SCRIPT}"
            VERBATIM)
        add_library(${target} STATIC ${outputs})
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
        target_include_directories(${target} INTERFACE "${folder}")
        target_compile_features(${target} PRIVATE cxx_std_17)
        target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
    endfunction()
    return()
endif()

# ---- the generator: the framework's text, line for line ----------------------------
cmake_minimum_required(VERSION 3.22)
set(comment "\n\n   This is an auto-generated file: Any edits you make may be overwritten!\n\n*/\n\n")

# Decimal text of every byte, and the width it takes on a line with its comma.
foreach(value RANGE 255)
    math(EXPR high "${value} / 16")
    math(EXPR low "${value} % 16")
    string(SUBSTRING "0123456789abcdef" ${high} 1 h)
    string(SUBSTRING "0123456789abcdef" ${low} 1 l)
    set(decimal_${h}${l} "${value}")
    string(LENGTH "${value}," width_${h}${l})
endforeach()

# Identifiers: the file name with spaces and dots as underscores, other characters dropped.
set(names)
set(sizes)
foreach(file IN LISTS SOURCES)
    get_filename_component(base "${file}" NAME)
    string(REGEX REPLACE "[ .]" "_" name "${base}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" name "${name}")
    if(name MATCHES "^[0-9]")
        set(name "_${name}")
    endif()
    set(root "${name}")
    set(suffix 2)
    while("${name}" IN_LIST names)
        set(name "${root}${suffix}")
        math(EXPR suffix "${suffix} + 1")
    endwhile()
    list(APPEND names "${name}")
    file(SIZE "${file}" size)
    list(APPEND sizes "${size}")
endforeach()

# The entries of a list as lines of quoted strings, separated by commas.
function(quoted_lines entries out)
    set(lines "")
    list(LENGTH entries length)
    set(position 0)
    foreach(entry IN LISTS entries)
        math(EXPR position "${position} + 1")
        string(APPEND lines "    \"${entry}\"")
        if(position LESS length)
            string(APPEND lines ",")
        endif()
        string(APPEND lines "\n")
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The lookup switches on a hash of the name; the multiplier grows until no two collide.
function(name_hash text multiplier out)
    string(HEX "${text}" hex)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(hash 0)
    foreach(byte IN LISTS bytes)
        math(EXPR hash "(${multiplier} * ${hash} + ${decimal_${byte}}) & 0xffffffff")
    endforeach()
    set(${out} "${hash}" PARENT_SCOPE)
endfunction()

set(multiplier 31)
while(TRUE)
    set(hashes)
    set(collision FALSE)
    foreach(name IN LISTS names)
        name_hash("${name}" ${multiplier} hash)
        if("${hash}" IN_LIST hashes)
            set(collision TRUE)
            break()
        endif()
        list(APPEND hashes "${hash}")
    endforeach()
    if(NOT collision)
        break()
    endif()
    math(EXPR multiplier "${multiplier} + 2")
endwhile()

# ---- BinaryData.h --------------------------------------------------------------------
set(text "/* =========================================================================================${comment}#pragma once\n\nnamespace ${NAMESPACE}\n{\n")
foreach(name size IN ZIP_LISTS names sizes)
    string(APPEND text "    extern const char*   ${name};\n    const int            ${name}Size = ${size};\n\n")
endforeach()
list(LENGTH names count)
string(APPEND text
"    // Number of elements in the namedResourceList and originalFileNames arrays.
    const int namedResourceListSize = ${count};

    // Points to the start of a list of resource names.
    extern const char* namedResourceList[];

    // Points to the start of a list of resource filenames.
    extern const char* originalFilenames[];

    // If you provide the name of one of the binary resource variables above, this function will
    // return the corresponding data and its size (or a null pointer if the name isn't found).
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    // If you provide the name of one of the binary resource variables above, this function will
    // return the corresponding original, non-mangled filename (or a null pointer if the name isn't found).
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
")

file(MAKE_DIRECTORY "${FOLDER}")
file(WRITE "${FOLDER}/BinaryData.h" "${text}")

# ---- BinaryData<n>.cpp, one per file; the first also holds the lookup functions ------
set(index 0)
foreach(file name size IN ZIP_LISTS SOURCES names sizes)
    get_filename_component(base "${file}" NAME)
    set(text "/* ==================================== JUCER_BINARY_RESOURCE ====================================${comment}#include <cstring>\n\nnamespace ${NAMESPACE}\n{\n")
    string(APPEND text "\n//================== ${base} ==================\nstatic const unsigned char temp_binary_data_${index}[] =\n{ ")
    file(READ "${file}" hex HEX)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(line "")
    set(chars 0)
    foreach(byte IN LISTS bytes)
        string(APPEND line "${decimal_${byte}},")
        math(EXPR chars "${chars} + ${width_${byte}}")
        if(chars GREATER_EQUAL 250)
            string(APPEND text "${line}\n")
            set(line "")
            set(chars 0)
        endif()
    endforeach()
    string(APPEND text "${line}0,0 };\n\nconst char* ${name} = (const char*) temp_binary_data_${index};\n")

    if(index EQUAL 0)
        if(count GREATER 1)
            string(APPEND text "\n}\n\n#include \"BinaryData.h\"\n\nnamespace ${NAMESPACE}\n{")
        endif()
        string(APPEND text "\n\nconst char* getNamedResource (const char* resourceNameUTF8, int& numBytes);\n"
                           "const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n"
                           "    unsigned int hash = 0;\n\n"
                           "    if (resourceNameUTF8 != nullptr)\n"
                           "        while (*resourceNameUTF8 != 0)\n"
                           "            hash = ${multiplier} * hash + (unsigned int) *resourceNameUTF8++;\n\n"
                           "    switch (hash)\n    {\n")
        foreach(entry hash entry_size IN ZIP_LISTS names hashes sizes)
            math(EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)
            string(SUBSTRING "${hash}" 2 -1 digits)
            string(LENGTH "${digits}" length)
            while(length LESS 8)
                set(digits "0${digits}")
                math(EXPR length "${length} + 1")
            endwhile()
            string(APPEND text "        case 0x${digits}:  numBytes = ${entry_size}; return ${entry};\n")
        endforeach()
        string(APPEND text "        default: break;\n    }\n\n    numBytes = 0;\n    return nullptr;\n}\n\n"
                           "const char* namedResourceList[] =\n{\n")
        quoted_lines("${names}" lines)
        string(APPEND text "${lines}};\n\nconst char* originalFilenames[] =\n{\n")
        set(originals "")
        foreach(source IN LISTS SOURCES)
            get_filename_component(original "${source}" NAME)
            list(APPEND originals "${original}")
        endforeach()
        quoted_lines("${originals}" lines)
        string(APPEND text "${lines}")
        string(APPEND text "};\n\n"
            "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
            "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
            "    for (unsigned int i = 0; i < (sizeof (namedResourceList) / sizeof (namedResourceList[0])); ++i)\n"
            "        if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n"
            "            return originalFilenames[i];\n\n"
            "    return nullptr;\n}\n\n")
    endif()
    string(APPEND text "}\n")
    math(EXPR number "${index} + 1")
    file(WRITE "${FOLDER}/BinaryData${number}.cpp" "${text}")
    set(index ${number})
endforeach()
