# Precompiled standard and test headers cut a clean build's time; ccache cannot reuse objects
# built with them, so they are off by default where a compiler launcher is set.
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(pch_default OFF)
else()
    set(pch_default ON)
endif()
option(SANDBOX_PCH "Precompile the standard headers every module uses" ${pch_default})
set(sandbox_pch_headers
    <algorithm> <array> <cmath> <coroutine> <cstdint> <functional> <limits> <map> <memory>
    <optional> <string> <string_view> <unordered_map> <vector>)

function(sandbox_precompile target)
    if(SANDBOX_PCH)
        target_precompile_headers(${target} PRIVATE ${sandbox_pch_headers} ${ARGN})
    endif()
endfunction()

# sandbox_module(<name> [DEPS <targets>...]): a static library from every source in the
# current folder. Headers are included as "platform/core/scene.h" from the repository root.
function(sandbox_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        sandbox_precompile(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# sandbox_test(<name> LABEL <label> [TIMEOUT <seconds>] [DEPS <targets>...]): one GoogleTest
# executable from every source in the current folder, each test carrying the ctest label (and
# its own timeout when given, for long soaks).
function(sandbox_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    sandbox_precompile(${name} <gtest/gtest.h> <gmock/gmock.h>)
    if(ARG_TIMEOUT)
        gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
                             DISCOVERY_TIMEOUT 60)
    else()
        gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
