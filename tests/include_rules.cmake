# Which folder may include which: the platform serves the program and never reaches up into it;
# the queue monitor and the dialogs never reach up into the shell that starts the program and
# holds the window's frame; the network interface, the window layer and the directory components
# know neither back end; only the program's start chooses one. Run as: cmake -DSOURCE_DIR=<top> -P include_rules.cmake

# Each rule: the folders it binds, then the folders their files must not include, after "|".
set(rules
  "platform text | shell monitor dialogs control"
  "control | shell monitor dialogs"
  "monitor dialogs | shell"
  "platform/network platform/ui platform/nwlib text control monitor dialogs | platform/ipp platform/simnet"
  "shell | platform/ipp platform/simnet")
# The program's start: the one file that opens a back end.
set(composition_root "shell/network_choice.cpp")

set(broken "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" sides "${rule}")
  list(GET sides 0 bound)
  list(GET sides 1 forbidden)
  string(STRIP "${bound}" bound)
  string(STRIP "${forbidden}" forbidden)
  separate_arguments(bound)
  separate_arguments(forbidden)
  foreach(folder IN LISTS bound)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
      if(file STREQUAL composition_root)
        continue()
      endif()
      file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^#include \"")
      foreach(line IN LISTS includes)
        foreach(target IN LISTS forbidden)
          if(line MATCHES "^#include \"${target}/")
            list(APPEND broken "${file}: ${line}")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " shown)
  message(FATAL_ERROR "Includes across the layers:\n  ${shown}")
endif()
