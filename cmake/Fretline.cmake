# Build helpers shared by every folder.

# Warnings and common flags for all project targets.
add_library(fretline_options INTERFACE)
target_compile_options(fretline_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
# clang's -Wconversion also takes in sign changes, which gcc's leaves out;
# the code is held to gcc's set with either compiler.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(fretline_options INTERFACE -Wno-sign-conversion)
endif()
if(EMSCRIPTEN)
    target_compile_options(fretline_options INTERFACE
        # EM_ASM's JavaScript names its arguments $0, $1…
        -Wno-dollar-in-identifier-extension
        # Coroutines come from web/compat's <coroutine>.
        -Wno-deprecated-experimental-coroutine)
endif()
if(FRETLINE_WERROR)
    target_compile_options(fretline_options INTERFACE -Werror)
endif()
target_link_libraries(fretline_options INTERFACE Threads::Threads)

# Headers are reached through include roots in the build folder, never
# through src/ itself. The engine layer is one root every target sees:
# <build>/include/platform/platform -> src/platform. Each library of the game
# has a root of its own holding links to its folders' headers only, and a
# target sees the roots of the libraries it links (they pass on with the
# link). So a folder that includes a header of a library it does not link,
# one above it, fails to compile: the header is not found.
set(FRETLINE_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${FRETLINE_INCLUDE_ROOT}/platform)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/platform ${FRETLINE_INCLUDE_ROOT}/platform/platform
    SYMBOLIC)
target_include_directories(fretline_options INTERFACE ${FRETLINE_INCLUDE_ROOT}/platform)

# fretline_library(<target> DIR <folder under src/> [DIR ...] [DEPS <targets>...])
# One static library from the .cpp files of the folders named (not their
# subfolders); folders with headers only make an interface library. A folder
# outside platform/ gets the include root described above, with a link to
# each of its headers (not its subfolders'); a folder that does not exist is
# an error.
function(fretline_library name)
    cmake_parse_arguments(ARG "" "" "DIR;DEPS" ${ARGN})
    set(sources)
    set(root ${FRETLINE_INCLUDE_ROOT}/${name})
    set(own_root FALSE)
    file(REMOVE_RECURSE ${root})
    foreach(dir IN LISTS ARG_DIR)
        if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${dir})
            message(FATAL_ERROR "fretline_library(${name}): there is no folder src/${dir}")
        endif()
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
        list(APPEND sources ${found})
        if(NOT dir MATCHES "^platform/")
            set(own_root TRUE)
            file(MAKE_DIRECTORY ${root}/${dir})
            file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/src/${dir} CONFIGURE_DEPENDS
                ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
            foreach(header IN LISTS headers)
                file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${dir}/${header} ${root}/${dir}/${header}
                    SYMBOLIC)
            endforeach()
        endif()
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC fretline_options ${ARG_DEPS})
        if(own_root)
            target_include_directories(${name} PUBLIC ${root})
        endif()
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE fretline_options ${ARG_DEPS})
        if(own_root)
            target_include_directories(${name} INTERFACE ${root})
        endif()
    endif()
endfunction()

# fretline_test_folder(DIR <folder under tests/> [DEPS <targets>...])
# A folder that does not exist is an error; one without tests adds nothing.
# The tests of one folder compile once into an object library. They all link
# into fretline_tests; each folder also gets its own runner, tests_<folder>
# (slashes become underscores), built only on request, for quick turns.
function(fretline_test_folder)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR})
        message(FATAL_ERROR "fretline_test_folder: there is no folder tests/${ARG_DIR}")
    endif()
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
