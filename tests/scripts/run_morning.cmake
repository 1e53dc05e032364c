# Plays morning.txt headless and checks the events file: the level's scenes in order, each
# close-up pushed over the bathroom and popped back to it, and the level-complete popup at the
# end (its big burst and its three buttons popping in).
#   cmake -DPROGRAM=tobrella -DSCRIPT=morning.txt -DEVENTS=out.jsonl -P run_morning.cmake
foreach(v PROGRAM SCRIPT EVENTS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_morning.cmake needs -D${v}=...")
  endif()
endforeach()

file(REMOVE ${EVENTS})
execute_process(
  COMMAND ${PROGRAM} --headless --script ${SCRIPT} --events ${EVENTS}
          --seed 1 --offline --level-order 1,2,3,4,5,6,7,8,9
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tobrella ended with ${rc}\n${out}\n${err}")
endif()
if(NOT EXISTS ${EVENTS})
  message(FATAL_ERROR "no events file was written")
endif()

file(STRINGS ${EVENTS} lines)
set(scenes "")
set(after_last_scene "")
foreach(line IN LISTS lines)
  if(line MATCHES "\"kind\":\"scene\",\"class\":\"([^\"]*)\",\"op\":\"([a-z]+)\"")
    list(APPEND scenes "${CMAKE_MATCH_2} ${CMAKE_MATCH_1}")
    set(after_last_scene "")
  elseif(line MATCHES "\"kind\":\"sound\",\"file\":\"([^\"]*)\"")
    list(APPEND after_last_scene "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(want
    "run Loading_Screen" "replace MainScreen" "replace LevelScreen" "replace WakeUp_View"
    "replace Bathroom_View" "push Toiletzoom_View" "pop Bathroom_View" "push Washzoom_View"
    "pop Bathroom_View" "push Bathzoom_View" "pop Bathroom_View")
if(NOT scenes STREQUAL want)
  string(REPLACE ";" "\n  " got_text "${scenes}")
  string(REPLACE ";" "\n  " want_text "${want}")
  message(FATAL_ERROR "scene changes:\n  ${got_text}\nexpected:\n  ${want_text}")
endif()

# Back in the bathroom: the towel step, the scene's big burst, then the popup opens with its own
# burst and pops in its three buttons.
list(LENGTH after_last_scene n)
if(n LESS 5)
  message(FATAL_ERROR "too few sounds after the bath: ${after_last_scene}")
endif()
math(EXPR first "${n} - 5")
list(SUBLIST after_last_scene ${first} 5 tail)
set(want_tail "PanelIn.mp3" "View_Done_Particle.mp3" "Button_Press.mp3" "Button_Press.mp3" "Button_Press.mp3")
if(NOT tail STREQUAL want_tail)
  message(FATAL_ERROR "the level did not end in the level-complete popup; last sounds: ${tail}")
endif()
list(FIND after_last_scene "CleaningSponge.mp3" towel)
if(towel EQUAL -1)
  message(FATAL_ERROR "the towel step did not run: ${after_last_scene}")
endif()
message(STATUS "morning level: ${n} sounds after the bath, ending in the level-complete popup")
