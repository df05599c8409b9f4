# What the release archives' rules share (doc/dos, doc/windows,
# doc/freedos).
#
# One time stamp for every entry, in seconds since 1970 (UTC):
# SOURCE_DATE_EPOCH when the environment sets it at configure time, else
# FOLIAN_DIST_TIME.
set(FOLIAN_DIST_TIME 1797901200 CACHE STRING
    "Time stamp of the files in the release archives, in seconds since 1970 (UTC)")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(distTime $ENV{SOURCE_DATE_EPOCH})
else()
  set(distTime ${FOLIAN_DIST_TIME})
endif()

# An archive's target where a tool it needs is missing: building it says
# what is needed, and fails.
function(folian_unbuildable target message)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E echo "${message}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endfunction()
