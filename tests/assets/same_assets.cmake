# Makes every asset again from scratch into a fresh folder and checks each file is byte for byte
# the one the build made. A picture or sound that comes out differently on a second run (an
# unseeded random source, two draws whose order the compiler picks) fails here and names the files.
#   cmake -DGENERATOR=tb_assetgen -DCATALOGUE=catalogue.txt -DART=art -DBUILT=assets -DFRESH=dir
#         -P same_assets.cmake
# or, to compare the assets of two builds (say gcc's and clang's):
#   cmake -DBUILT=assets -DOTHER=other/assets -P same_assets.cmake
set(needed BUILT OTHER)
if(NOT DEFINED OTHER)
  set(needed GENERATOR CATALOGUE ART BUILT FRESH)
endif()
foreach(v IN LISTS needed)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "same_assets.cmake needs -D${v}=...")
  endif()
endforeach()

# Compares every file of WANT with the file of the same name under GOT; the names that differ or
# are missing go to OUT.
function(compare want got out)
  file(GLOB_RECURSE files RELATIVE ${want} ${want}/*)
  set(bad "")
  set(n 0)
  foreach(f IN LISTS files)
    if(f MATCHES "^\\.")
      continue()  # stamps and markers name the generator build, not the asset
    endif()
    math(EXPR n "${n} + 1")
    if(NOT EXISTS "${got}/${f}")
      list(APPEND bad "${f} (missing)")
      continue()
    endif()
    file(SHA256 "${want}/${f}" a)
    file(SHA256 "${got}/${f}" b)
    if(NOT a STREQUAL b)
      list(APPEND bad "${f}")
    endif()
  endforeach()
  set(${out} "${bad}" PARENT_SCOPE)
  set(${out}_count ${n} PARENT_SCOPE)
endfunction()

if(NOT DEFINED OTHER)
  file(REMOVE_RECURSE ${FRESH})
  execute_process(
    COMMAND ${GENERATOR} --catalogue ${CATALOGUE} --out ${FRESH} --art ${ART} --force
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tb_assetgen ended with ${rc}\n${out}\n${err}")
  endif()
  set(OTHER ${FRESH})
endif()

compare(${OTHER} ${BUILT} differ)
if(differ)
  list(LENGTH differ n)
  string(REPLACE ";" "\n  " names "${differ}")
  message(FATAL_ERROR "${n} of ${differ_count} assets differ between ${BUILT} and ${OTHER}:\n  ${names}")
endif()
message(STATUS "all ${differ_count} assets are byte-identical")
if(DEFINED FRESH AND OTHER STREQUAL FRESH)
  file(REMOVE_RECURSE ${FRESH})
endif()
