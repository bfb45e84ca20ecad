# A clean build compiles sources in batches (unity builds), which halves its time; where a
# compiler launcher such as ccache is set, sources build one by one so that a change rebuilds
# only its own file. Helpers in anonymous namespaces must then have distinct names per folder.
# A batch holds a whole folder of today's size: each batch split off parses the same headers
# again, a fifth to a third of the folder's compile time.
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(unity_default OFF)
else()
    set(unity_default ON)
endif()
option(SANDBOX_UNITY "Build each module and test folder in batches of sources" ${unity_default})
set(CMAKE_UNITY_BUILD ${SANDBOX_UNITY})
if(SANDBOX_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch, GCC takes types in one source's anonymous namespace for the batch's own and
    # warns about their use from the sources after it; that is harmless here.
    add_compile_options(-Wno-subobject-linkage)
endif()
set(SANDBOX_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch (0: a whole target)")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${SANDBOX_UNITY_BATCH_SIZE})

# LLVM's linker links the test executables about three times faster than the default one.
find_program(SANDBOX_LLD_PATH ld.lld)
if(SANDBOX_LLD_PATH AND NOT ANDROID)
    set(lld_default ON)
else()
    set(lld_default OFF)
endif()
option(SANDBOX_LLD "Link with LLVM's linker (lld)" ${lld_default})
if(SANDBOX_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# sandbox_module(<name> [DEPS <targets>...]): a static library from every source in the
# current folder. Headers are included as "platform/core/scene.h" from the repository root.
function(sandbox_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# sandbox_test(<name> LABEL <label> [TIMEOUT <seconds>] [DEPS <targets>...]): one GoogleTest
# executable from every source in the current folder, each test carrying the ctest label (and
# its own timeout when given, for long soaks). Tests read the game's data from the source tree.
function(sandbox_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(data_root "SANDBOX_DATA_ROOT=${PROJECT_SOURCE_DIR}/game")
    if(ARG_TIMEOUT)
        gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
                             ENVIRONMENT ${data_root} DISCOVERY_TIMEOUT 60)
    else()
        gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT ${data_root}
                             DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
