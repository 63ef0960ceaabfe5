# Build helpers shared by every folder.

# Warnings and common flags for all project targets.
add_library(fretline_options INTERFACE)
target_compile_options(fretline_options INTERFACE -Wall -Wextra -Wpedantic)
if(FRETLINE_WERROR)
    target_compile_options(fretline_options INTERFACE -Werror)
endif()
target_include_directories(fretline_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(fretline_options INTERFACE Threads::Threads)

# fretline_library(<target> DIR <folder under src/> [DIR ...] [DEPS <targets>...])
# One static library from the .cpp files of the folders named (not their
# subfolders); folders with headers only make an interface library.
function(fretline_library name)
    cmake_parse_arguments(ARG "" "" "DIR;DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIR)
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC fretline_options ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE fretline_options ${ARG_DEPS})
    endif()
endfunction()

# fretline_test_folder(DIR <folder under tests/> [DEPS <targets>...])
# The tests of one folder compile once into an object library. They all link
# into fretline_tests; each folder also gets its own runner, tests_<folder>
# (slashes become underscores), built only on request, for quick turns.
function(fretline_test_folder)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
    if(FRETLINE_THREADED_TESTS_ONLY)
        # A build that runs only the Threaded suites compiles only the files
        # that hold one.
        set(threaded)
        foreach(source IN LISTS sources)
            file(STRINGS ${source} hit REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]*Threaded," LIMIT_COUNT 1)
            if(hit)
                list(APPEND threaded ${source})
            endif()
        endforeach()
        set(sources ${threaded})
        # The choice follows the files' contents, not only their names.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${threaded})
    endif()
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" id ${ARG_DIR})
    add_library(tobj_${id} OBJECT ${sources})
    target_link_libraries(tobj_${id} PUBLIC fretline_options GTest::gtest GTest::gmock ${ARG_DEPS})
    target_include_directories(tobj_${id} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(tobj_${id} PRIVATE
        FRETLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        FRETLINE_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_executable(tests_${id} EXCLUDE_FROM_ALL)
    target_link_libraries(tests_${id} PRIVATE tobj_${id} test_support GTest::gtest_main)
    set_property(GLOBAL APPEND PROPERTY FRETLINE_TEST_OBJECTS tobj_${id})
endfunction()
