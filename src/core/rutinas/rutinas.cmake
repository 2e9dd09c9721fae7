# Z80 loader routines: every *.asm here is one template, assembled by pasmo at
# build time. The binaries and pasmo's symbol tables become one generated
# source file (byte arrays) and one header (the labels, so that C++ patches by
# name, never by a bare index). Nothing generated is kept in the tree.
set(VEMO_RUTINAS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VEMO_RUTINAS_OUT ${CMAKE_CURRENT_BINARY_DIR}/rutinas)
file(MAKE_DIRECTORY ${VEMO_RUTINAS_OUT})
file(GLOB VEMO_RUTINAS_ASM CONFIGURE_DEPENDS ${VEMO_RUTINAS_DIR}/*.asm)
file(GLOB VEMO_RUTINAS_INC CONFIGURE_DEPENDS ${VEMO_RUTINAS_DIR}/*.inc)
# Code the loader line appends behind any routine (appended/*.asm): assembled
# at 0, position-independent, embedded with its labels as offsets.
file(GLOB VEMO_APPENDED_ASM CONFIGURE_DEPENDS ${VEMO_RUTINAS_DIR}/appended/*.asm)

set(VEMO_RUTINAS_NAMES "")
set(VEMO_RUTINAS_PRODUCTS "")
foreach(asm ${VEMO_RUTINAS_ASM})
  get_filename_component(name ${asm} NAME_WE)
  list(APPEND VEMO_RUTINAS_NAMES ${name})
  # The second assembly, $4000 lower, tells which bytes a 128K relocation moves.
  add_custom_command(
    OUTPUT ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym ${VEMO_RUTINAS_OUT}/${name}_low.bin
    COMMAND ${PASMO} --bin ${asm} ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym
    COMMAND ${PASMO} --equ RELOCATE_BY=16384 --bin ${asm} ${VEMO_RUTINAS_OUT}/${name}_low.bin
    WORKING_DIRECTORY ${VEMO_RUTINAS_DIR}
    DEPENDS ${asm} ${VEMO_RUTINAS_INC}
    COMMENT "pasmo ${name}.asm"
    VERBATIM)
  list(APPEND VEMO_RUTINAS_PRODUCTS ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym
       ${VEMO_RUTINAS_OUT}/${name}_low.bin)
endforeach()

set(VEMO_APPENDED_NAMES "")
foreach(asm ${VEMO_APPENDED_ASM})
  get_filename_component(name ${asm} NAME_WE)
  list(APPEND VEMO_APPENDED_NAMES ${name})
  add_custom_command(
    OUTPUT ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym
    COMMAND ${PASMO} --bin ${asm} ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym
    WORKING_DIRECTORY ${VEMO_RUTINAS_DIR}/appended
    DEPENDS ${asm}
    COMMENT "pasmo appended/${name}.asm"
    VERBATIM)
  list(APPEND VEMO_RUTINAS_PRODUCTS ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym)
endforeach()

string(REPLACE ";" "," VEMO_RUTINAS_LIST "${VEMO_RUTINAS_NAMES}")
string(REPLACE ";" "," VEMO_APPENDED_LIST "${VEMO_APPENDED_NAMES}")
add_custom_command(
  OUTPUT ${VEMO_RUTINAS_OUT}/rutinas_gen.cpp ${VEMO_RUTINAS_OUT}/rutinas_gen.h
  COMMAND ${CMAKE_COMMAND} -DNAMES=${VEMO_RUTINAS_LIST} -DAPPENDED=${VEMO_APPENDED_LIST} -DDIR=${VEMO_RUTINAS_OUT}
          -P ${VEMO_RUTINAS_DIR}/embed.cmake
  DEPENDS ${VEMO_RUTINAS_PRODUCTS} ${VEMO_RUTINAS_DIR}/embed.cmake
  COMMENT "Embedding the Z80 routines"
  VERBATIM)

target_sources(vemo_core PRIVATE ${VEMO_RUTINAS_OUT}/rutinas_gen.cpp)
target_include_directories(vemo_core PUBLIC ${VEMO_RUTINAS_OUT})

# Code pieces that are not loader templates (the snapshot restore engine and
# the 128K page-loading tail): assembled the same way, embedded by
# restore/embed_code.cmake into restore_gen.{h,cpp}, each piece's labels in
# its own namespace.
file(GLOB VEMO_RESTORE_ASM CONFIGURE_DEPENDS ${VEMO_RUTINAS_DIR}/restore/*.asm)
set(VEMO_RESTORE_NAMES "")
set(VEMO_RESTORE_PRODUCTS "")
foreach(asm ${VEMO_RESTORE_ASM})
  get_filename_component(name ${asm} NAME_WE)
  list(APPEND VEMO_RESTORE_NAMES ${name})
  add_custom_command(
    OUTPUT ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym
    COMMAND ${PASMO} --bin ${asm} ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym
    WORKING_DIRECTORY ${VEMO_RUTINAS_DIR}/restore
    DEPENDS ${asm}
    COMMENT "pasmo restore/${name}.asm"
    VERBATIM)
  list(APPEND VEMO_RESTORE_PRODUCTS ${VEMO_RUTINAS_OUT}/${name}.bin ${VEMO_RUTINAS_OUT}/${name}.sym)
endforeach()
string(REPLACE ";" "," VEMO_RESTORE_LIST "${VEMO_RESTORE_NAMES}")
add_custom_command(
  OUTPUT ${VEMO_RUTINAS_OUT}/restore_gen.cpp ${VEMO_RUTINAS_OUT}/restore_gen.h
  COMMAND ${CMAKE_COMMAND} -DNAMES=${VEMO_RESTORE_LIST} -DDIR=${VEMO_RUTINAS_OUT} -DOUT_NAME=restore_gen
          -P ${VEMO_RUTINAS_DIR}/restore/embed_code.cmake
  DEPENDS ${VEMO_RESTORE_PRODUCTS} ${VEMO_RUTINAS_DIR}/restore/embed_code.cmake
  COMMENT "Embedding the snapshot restore code"
  VERBATIM)
target_sources(vemo_core PRIVATE ${VEMO_RUTINAS_OUT}/restore_gen.cpp)
