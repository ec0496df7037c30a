# Installs the build into a scratch prefix and checks that every file lands where the programs
# look for it: the programs in bin, their data in share/tallyrate (../share/tallyrate beside bin),
# and what the desktop reads: the entry, icons, metainfo, MIME types and manual page.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

function(require_files)
    foreach(file ${ARGN})
        if(NOT EXISTS "${PREFIX}/${file}")
            message(FATAL_ERROR "${file} is not installed")
        endif()
    endforeach()
endfunction()

# Fails unless `text` holds `expected`, naming `what`.
function(require_text what text expected)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${what} lacks \"${expected}\":\n${text}")
    endif()
endfunction()

require_files(bin/tallyrate-cli share/tallyrate/default.qts share/tallyrate/Support.url
    share/tallyrate/QelInstall.url share/tallyrate/tallyrate-export.xsd
    share/tallyrate/tallyrate.magic share/doc/tallyrate/README.md
    share/man/man1/tallyrate-cli.1)

# The manual page: the overview, every command's usage and the written examples.
file(READ "${PREFIX}/share/man/man1/tallyrate-cli.1" man)
foreach(expected ".TH TALLYRATE-CLI \"1\"" ".SH SYNOPSIS" ".SS build" ".SS edit" ".SS batch"
        "tallyrate\\-cli build [SETUP OPTIONS]" ".SH EXAMPLES" "solve \\-\\-pv 250000")
    require_text("tallyrate-cli.1" "${man}" "${expected}")
endforeach()

# MIME magic: every version of a table file is a table by its bytes alone (no extension), for
# file(1) with the installed magic and for the shared MIME database; other files are not.
find_program(FILE_PROGRAM file REQUIRED)
set(scratch "${PREFIX}/magic-check")
file(MAKE_DIRECTORY "${scratch}")
function(mime_by_file path out)
    execute_process(COMMAND "${FILE_PROGRAM}" --brief --mime-type
        -m "${PREFIX}/share/tallyrate/tallyrate.magic" "${path}"
        OUTPUT_VARIABLE type OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${type}" PARENT_SCOPE)
endfunction()

if(EXISTS "${BUILD_DIR}/src/tallyrate")
    require_files(bin/tallyrate share/applications/tallyrate.desktop
        share/mime/packages/tallyrate.xml share/metainfo/com.norvane.Tallyrate.metainfo.xml
        share/icons/hicolor/scalable/apps/tallyrate.svg)
    foreach(size ${ICON_SIZES})
        require_files(share/icons/hicolor/${size}x${size}/apps/tallyrate.png)
    endforeach()
    file(READ "${PREFIX}/share/applications/tallyrate.desktop" entry)
    require_text("tallyrate.desktop" "${entry}" "\nIcon=tallyrate\n")

    find_program(APPSTREAMCLI appstreamcli REQUIRED)
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net
        "${PREFIX}/share/metainfo/com.norvane.Tallyrate.metainfo.xml"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate failed:\n${output}")
    endif()

    # tallyrate-cli loads no Qt: "print" runs the installed tallyrate-cli-print in its place.
    require_files(libexec/tallyrate/tallyrate-cli-print)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
        "${PREFIX}/bin/tallyrate-cli" print "${SOURCE_DIR}/tests/data/small491.qel"
        --pdf "${scratch}/printed.pdf"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(SIZE "${scratch}/printed.pdf" printed)
    if(NOT result EQUAL 0 OR printed LESS 1000)
        message(FATAL_ERROR "the installed tallyrate-cli did not print (${result}):\n${output}")
    endif()

    find_program(UPDATE_MIME update-mime-database REQUIRED)
    find_program(XDG_MIME xdg-mime REQUIRED)
    execute_process(COMMAND "${UPDATE_MIME}" "${PREFIX}/share/mime" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "update-mime-database failed: ${result}")
    endif()
endif()

function(mime_by_database path out)
    # xdg-mime asks the desktop's own lookup; GNOME's (gio) reads the shared MIME database.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_DIRS=${PREFIX}/share"
        "XDG_DATA_HOME=${PREFIX}/share" XDG_CURRENT_DESKTOP=GNOME
        "${XDG_MIME}" query filetype "${path}"
        OUTPUT_VARIABLE type OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${type}" PARENT_SCOPE)
endfunction()

file(GLOB tables "${SOURCE_DIR}/tests/data/*.qel")
list(LENGTH tables count)
if(count LESS 5)
    message(FATAL_ERROR "the sample tables of tests/data are missing")
endif()
foreach(table ${tables} "${SOURCE_DIR}/README.md")
    get_filename_component(name "${table}" NAME_WE)
    set(copy "${scratch}/${name}")
    file(COPY_FILE "${table}" "${copy}")
    if(table MATCHES "\\.qel$")
        set(expected "application/x-tallyrate-table")
    else()
        set(expected "")
    endif()
    mime_by_file("${copy}" by_file)
    set(types "${by_file}")
    if(XDG_MIME)
        mime_by_database("${copy}" by_database)
        list(APPEND types "${by_database}")
    endif()
    foreach(type ${types})
        if(expected AND NOT type STREQUAL expected)
            message(FATAL_ERROR "${name}: ${types}, expected ${expected}")
        elseif(NOT expected AND type STREQUAL "application/x-tallyrate-table")
            message(FATAL_ERROR "${name} is taken for a table: ${types}")
        endif()
    endforeach()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
