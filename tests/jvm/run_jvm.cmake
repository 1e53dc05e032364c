# Runs one JVM test of the phone's library: GameRun in a Java VM with -Xcheck:jni, after the
# desktop program has written the events file it is compared with (walkthrough modes).
#   cmake -DJAVA=java -DLIBDIR=dir -DCP=classpath -DASSETS=dir -DSCRIPT=file -DOUT=dir -DMODE=m
#         [-DPROGRAM=tobrella] -P run_jvm.cmake
foreach(v JAVA LIBDIR CP ASSETS SCRIPT OUT MODE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_jvm.cmake needs -D${v}=...")
  endif()
endforeach()

# Small and quick to start on a 2-core machine: the game needs little Java.
set(java ${JAVA} -Xcheck:jni -Xmx256m -XX:+UseSerialGC -XX:TieredStopAtLevel=1
         -Djava.library.path=${LIBDIR} -cp ${CP} org.tobrella.test.GameRun)

function(desktop_events order file)
  file(REMOVE ${file})
  set(order_args)
  if(NOT order STREQUAL "")
    set(order_args --level-order ${order})
  endif()
  execute_process(
    COMMAND ${PROGRAM} --headless --device 640x1136 --seed 1 --offline ${order_args}
            --script ${SCRIPT} --events ${file}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${file})
    message(FATAL_ERROR "the desktop program failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

function(run_java)
  execute_process(COMMAND ${java} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "GameRun ${ARGN} failed (${rc}):\n${err}")
  endif()
  if("${out}${err}" MATCHES "WARNING in native method|WARNING: JNI|FATAL ERROR in native method")
    message(FATAL_ERROR "the Java VM reported a JNI fault:\n${out}\n${err}")
  endif()
endfunction()

if(MODE STREQUAL "walkthrough")
  # "-": no level order from the host, so the map's own order.
  foreach(order "9,1,2,4,3,5,6,8,7" "-")
    set(events ${OUT}/jvm_events_${order}.jsonl)
    if(order STREQUAL "-")
      desktop_events("" ${events})
    else()
      desktop_events("${order}" ${events})
    endif()
    run_java(walkthrough ${ASSETS} ${SCRIPT} ${order} ${events})
  endforeach()
elseif(MODE STREQUAL "activity-missing")
  set(events ${OUT}/jvm_events_no_activity.jsonl)
  desktop_events("" ${events})
  run_java(walkthrough ${ASSETS} ${SCRIPT} "9,1,2,4,3,5,6,8,7" ${events} activity-missing)
else()
  run_java(${MODE} ${ASSETS} ${SCRIPT})
endif()
