# cmake -DINPUT=file -DOUTPUT=file.inc -P embed.cmake: a file's bytes as a C++ initialiser list.
file(READ ${INPUT} digits HEX)
string(REGEX REPLACE "(..)" "0x\\1,\n" list "${digits}")
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${list}")
