# torvel_library(NAME DIR [DEPS libs...] [EXCLUDE files...])
# A static library of every .cpp in DIR (its subfolders included), linked to DEPS.
function(torvel_library name dir)
    cmake_parse_arguments(TL "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(ex IN LISTS TL_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/dll/")
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${TL_DEPS})
endfunction()

# torvel_test(NAME DIR LIBS...): one test program of every .cpp in tests/DIR.
function(torvel_test name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} torvel_testsupport GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        PROPERTIES ENVIRONMENT "TORVEL_BUILD=${CMAKE_BINARY_DIR}")
endfunction()
