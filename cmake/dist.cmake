# What the release archives' rules share (doc/dos, doc/windows,
# doc/freedos).
#
# One time stamp for every entry, in seconds since 1970 (UTC), taken at
# configure time: SOURCE_DATE_EPOCH when the environment sets it (make
# release sets the commit's); else, in a tree that git archive exported
# (the unpacked release tarball), the time of its commit, which git
# archive wrote into packaging/source-commit (packaging/version.py reads
# it; no git is called); else, in a git checkout, the time of its HEAD
# commit (git log -1 --format=%ct HEAD); so that the archives of a commit
# are the same bytes whenever and wherever they are made. Else (a source
# tree that is neither) FOLIAN_DIST_TIME.
# distTimeFile holds it, for the archives' rules to depend on: it changes
# only when the time stamp does.
set(FOLIAN_DIST_TIME 1797901200 CACHE STRING
    "Time stamp of the files in the release archives where there is no git, in seconds since 1970 (UTC)")
get_property(distTime GLOBAL PROPERTY FOLIAN_DIST_TIME_TAKEN)
set(distTimeFile ${CMAKE_BINARY_DIR}/dist-time.txt)
if(NOT distTime)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(distTime $ENV{SOURCE_DATE_EPOCH})
    set(distTimeFrom "SOURCE_DATE_EPOCH")
  else()
    set(distTime ${FOLIAN_DIST_TIME})
    set(distTimeFrom "FOLIAN_DIST_TIME, no git checkout")
    find_package(Python3 COMPONENTS Interpreter)
    if(Python3_FOUND)
      execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../packaging/version.py --exported
                              ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE exported OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE notExported)
    else()
      set(notExported 1)
    endif()
    find_program(FOLIAN_GIT git)
    if(NOT notExported)
      string(REGEX REPLACE "^[^ ]+ " "" distTime "${exported}")
      string(REGEX REPLACE " .*" "" exported "${exported}")
      set(distTimeFrom "the commit's, ${exported}, that this tree was exported from")
    elseif(FOLIAN_GIT)
      # Only a checkout whose top is this source tree: a tarball unpacked
      # inside some other work tree is not that tree's commit.
      execute_process(COMMAND ${FOLIAN_GIT} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
                      OUTPUT_VARIABLE gitTop OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE gitFailed ERROR_QUIET)
      if(NOT gitFailed)
        file(REAL_PATH "${gitTop}" gitTop)
        file(REAL_PATH "${PROJECT_SOURCE_DIR}" sourceTop)
      endif()
      if(NOT gitFailed AND gitTop STREQUAL sourceTop)
        execute_process(COMMAND ${FOLIAN_GIT} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct HEAD
                        OUTPUT_VARIABLE headTime OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE gitFailed ERROR_QUIET)
        if(NOT gitFailed AND headTime MATCHES "^[0-9]+$")
          set(distTime ${headTime})
          set(distTimeFrom "the HEAD commit's")
          # A new commit or a checkout moves HEAD's log: configure again.
          execute_process(COMMAND ${FOLIAN_GIT} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute
                                  --git-path logs/HEAD
                          OUTPUT_VARIABLE headLog OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
          if(headLog AND EXISTS "${headLog}")
            set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${headLog}")
          endif()
        endif()
      endif()
    endif()
  endif()
  file(CONFIGURE OUTPUT ${distTimeFile} CONTENT "${distTime}\n")
  # string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH when it is set.
  set(callersEpoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${distTime})
  string(TIMESTAMP distDate "%Y-%m-%d %H:%M:%S" UTC)
  if(DEFINED callersEpoch AND NOT callersEpoch STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${callersEpoch}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  message(STATUS "The release archives' time stamp: ${distDate} UTC (${distTimeFrom})")
  set_property(GLOBAL PROPERTY FOLIAN_DIST_TIME_TAKEN ${distTime})
endif()

# An archive's target where a tool it needs is missing: building it says
# what is needed, and fails.
function(folian_unbuildable target message)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E echo "${message}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endfunction()
