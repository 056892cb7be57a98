# The hardening Debian's build flags give (dpkg-buildflags with
# hardening=+all): fortified libc calls, strong stack protector, format
# checks, a read-only relocation table bound at start-up, and a
# position-independent executable. Optimised configurations only, as
# fortification needs the optimiser; off by default in the sanitizer and
# fuzzer builds, whose own run-time checks it gets in the way of, and away
# from Linux, where the linker may know no relro.
set(quorrin_harden_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT QUORRIN_SANITIZE AND NOT QUORRIN_FUZZ)
  set(quorrin_harden_default ON)
endif()
option(QUORRIN_HARDEN "Build optimised configurations with Debian's hardening flags"
       ${quorrin_harden_default})

if(QUORRIN_HARDEN)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options(
    "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
