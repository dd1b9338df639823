# orvo_compile_in_batches(target size root folders...)
#
# A compile of one of the product's files goes mostly into parsing the framework's
# headers, not into the file itself. For each of <folders> under <root>, this compiles its
# .cpp files <size> at a time as one translation unit (CMake's unity build, with the
# target's flags as each file would have alone), in the order of their paths. Files of
# any other folder, and the framework's module files, are compiled one by one as before.
#
# Files batched together share one file scope: two files of a folder may not give a name
# at file scope (or in an anonymous namespace) two meanings, and a `using namespace` at
# file scope reaches the files after it.
function(orvo_compile_in_batches target size root)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    foreach(folder IN LISTS ARGN)
        file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/${folder}/*.cpp")
        list(SORT files)
        set(index 0)
        foreach(file IN LISTS files)
            math(EXPR batch "${index} / ${size}")
            set_source_files_properties("${file}" PROPERTIES UNITY_GROUP "${folder}_${batch}")
            math(EXPR index "${index} + 1")
        endforeach()
    endforeach()
endfunction()
