set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_C_COMPILER mips-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mips-linux-gnu-g++)
set(CMAKE_ASM_COMPILER mips-linux-gnu-gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The host's CFLAGS and the like must not reach code that runs on the board.
foreach(language C CXX ASM)
  set(CMAKE_${language}_FLAGS "" CACHE STRING "")
endforeach()
set(CMAKE_BUILD_TYPE "" CACHE STRING "")
