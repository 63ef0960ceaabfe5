# The web build's two programs, from the same objects:
#
#   page/fretline.js    the game for a browser page: page/index.html with
#                       fretline.js, .wasm, .worker.js, the assets packed in
#                       fretline.data, and the audio worklet
#   fretline-node.js    the game under node, for its headless runs
#                       (node --no-experimental-fetch fretline-node.js
#                       --headless --script FILE …), on the real file system
set(FRETLINE_PAGE_DIR ${PROJECT_BINARY_DIR}/page)
set(FRETLINE_WEB_DIR ${PROJECT_SOURCE_DIR}/web)

# Threads: the pool's four, the ads' event thread, the audio render thread,
# the recorder's writer and converter, and SDL's own.
set(FRETLINE_WEB_THREADS 10)
set(FRETLINE_WEB_MEMORY
    -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=1073741824)

set_target_properties(fretline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FRETLINE_PAGE_DIR})
target_link_libraries(fretline PRIVATE platform_web)
target_link_options(fretline PRIVATE
    -Wno-pthreads-mem-growth
    -sENVIRONMENT=web,worker
    -sPTHREAD_POOL_SIZE=${FRETLINE_WEB_THREADS}
    ${FRETLINE_WEB_MEMORY}
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS','HEAPU8']"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--pre-js ${FRETLINE_WEB_DIR}/fretline-pre.js")
set_property(TARGET fretline APPEND PROPERTY LINK_DEPENDS ${FRETLINE_WEB_DIR}/fretline-pre.js)
set(FRETLINE_PAGE_FILES index.html fretline-audio.js fretline.webmanifest)
foreach(file IN LISTS FRETLINE_PAGE_FILES)
    add_custom_command(TARGET fretline POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${FRETLINE_WEB_DIR}/${file}
                ${FRETLINE_PAGE_DIR}/${file})
endforeach()
add_custom_command(TARGET fretline POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/packaging/fretline.svg
            ${FRETLINE_PAGE_DIR}/fretline.svg)

add_executable(fretline-node ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(fretline-node PRIVATE scenes platform_sdl platform_headless)
target_compile_definitions(fretline-node PRIVATE FRETLINE_VERSION="${PROJECT_VERSION}")
set_target_properties(fretline-node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_link_options(fretline-node PRIVATE
    -Wno-pthreads-mem-growth
    -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    # The runner blocks as it runs a script: it runs on a thread of its own,
    # so that node's own thread answers the other threads' file requests.
    -sPROXY_TO_PTHREAD=1
    -sPTHREAD_POOL_SIZE=${FRETLINE_WEB_THREADS}
    ${FRETLINE_WEB_MEMORY})
