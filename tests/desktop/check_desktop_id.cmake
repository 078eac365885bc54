# Starts PROGRAM with the spy SPY preloaded and checks the desktop file name it gave Qt against
# EXPECTED, the id of the menu entry.
file(REMOVE ${OUT})
get_filename_component(entry_dir ${CMAKE_CURRENT_LIST_DIR}/../../desktop ABSOLUTE)
# In a sanitizer build the spy comes before AddressSanitizer's runtime, which would refuse to
# start; the order does not matter to what the spy reads.
set(asan "$ENV{ASAN_OPTIONS}")
if(asan)
  set(asan "${asan}:")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${SPY} QUORVANI_SPIA=${OUT}
          "ASAN_OPTIONS=${asan}verify_asan_link_order=0" ${PROGRAM}
  RESULT_VARIABLE status TIMEOUT 30)
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "${PROGRAM} never gave Qt a desktop file name (status ${status})")
endif()
file(READ ${OUT} given)
if(NOT given STREQUAL EXPECTED)
  message(FATAL_ERROR "${PROGRAM} gave Qt \"${given}\", the menu entry is \"${EXPECTED}\"")
endif()
if(NOT EXISTS ${entry_dir}/${EXPECTED}.desktop)
  message(FATAL_ERROR "no menu entry ${EXPECTED}.desktop in ${entry_dir}")
endif()
message(STATUS "${PROGRAM}: ${given}")
