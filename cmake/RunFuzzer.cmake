# The fuzz build's test (cmake -P): runs the scanner's fuzzer for
# $ENV{QUORRIN_FUZZ_SECONDS} seconds (default 60) on a copy of the seed
# corpus, so that what it learns never reaches the committed seeds. Fails on
# any finding; each one is saved in the regressions folder, which the normal
# test suite replays: fix the fault, then commit the file.
#
# -DFUZZER=<scanner_fuzz> -DFUZZ_DIR=<tests/fuzz> -DWORK_DIR=<folder for the copy>
set(seconds 60)
if(DEFINED ENV{QUORRIN_FUZZ_SECONDS})
  set(seconds $ENV{QUORRIN_FUZZ_SECONDS})
endif()

set(corpus ${WORK_DIR}/corpus)
set(regressions ${FUZZ_DIR}/regressions)
file(REMOVE_RECURSE ${corpus})
file(COPY ${FUZZ_DIR}/corpus/ DESTINATION ${corpus})
file(MAKE_DIRECTORY ${regressions})
file(GLOB before LIST_DIRECTORIES false ${regressions}/*)

# The reference reading of the rules is quadratic: short inputs keep it fast.
execute_process(COMMAND ${FUZZER} ${corpus} -dict=${FUZZ_DIR}/scanner.dict
    -max_total_time=${seconds} -max_len=4096 -timeout=10 -rss_limit_mb=2048
    -artifact_prefix=${regressions}/ -print_final_stats=1
  RESULT_VARIABLE status)

file(GLOB after LIST_DIRECTORIES false ${regressions}/*)
if(before)
  list(REMOVE_ITEM after ${before})
endif()
if(after)
  list(JOIN after "\n" found)
  message(FATAL_ERROR "fuzz: findings saved as regression inputs:\n${found}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fuzz: the fuzzer failed (${status})")
endif()
message(STATUS "fuzz: no findings in ${seconds} s")
