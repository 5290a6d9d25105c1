# dorvex_module(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#
# One static library per module folder. Every header in the folder is public and must compile on its
# own: the build compiles a one-line translation unit per header into <target>_headers.
function(dorvex_module target)
    cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${target} STATIC ${M_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/sip/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})

    file(GLOB headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(checks)
    foreach(h IN LISTS headers)
        string(MAKE_C_IDENTIFIER ${h} id)
        set(tu ${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp)
        file(CONFIGURE OUTPUT ${tu} CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${h}\"\n")
        list(APPEND checks ${tu})
    endforeach()
    if(checks)
        add_library(${target}_headers OBJECT ${checks})
        target_include_directories(${target}_headers PRIVATE ${PROJECT_SOURCE_DIR}/sip/src ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target}_headers PRIVATE ${M_DEPS} ${M_PRIVATE_DEPS})
    endif()
endfunction()

# dorvex_test(<target> SOURCES ... LIBS ... LABELS ... [SERIAL])
#
# One GoogleTest binary; CTest sees each case, labelled. Cases are listed when CTest runs, not at build
# time, so a sanitizer build never runs a test while it builds.
function(dorvex_test target)
    cmake_parse_arguments(T "SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(props TIMEOUT ${T_TIMEOUT})
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
    # Labels go on after discovery, from a file of our own: a list of labels does not survive the
    # discovery's PROPERTIES.
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${label_file}
        "foreach(case IN LISTS ${target}_TESTS)\n"
        "    set_tests_properties(\"\${case}\" PROPERTIES LABELS \"${T_LABELS}\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()
