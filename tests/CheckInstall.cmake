# Installs the build into a scratch prefix and checks that every file lands where the programs
# look for it: the programs in bin, their data in share/tallyrate (../share/tallyrate beside bin).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/tallyrate-cli share/tallyrate/default.qts share/tallyrate/Support.url
        share/tallyrate/QelInstall.url share/tallyrate/tallyrate-export.xsd)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "${file} is not installed")
    endif()
endforeach()
if(EXISTS "${BUILD_DIR}/src/tallyrate")
    foreach(file bin/tallyrate share/applications/tallyrate.desktop share/mime/packages/tallyrate.xml)
        if(NOT EXISTS "${PREFIX}/${file}")
            message(FATAL_ERROR "${file} is not installed")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE "${PREFIX}")
