# Puts the simulated station, and the stand-ins for the host's own modules, beside the built modules, so that the
# directory python/ of the build is all that a path needs. None of it is ever installed.

# kesto_copy_python(<target> <source directory> <destination directory>)
function(kesto_copy_python target from to)
  file(GLOB names CONFIGURE_DEPENDS RELATIVE "${from}" "${from}/*.py")
  foreach(name IN LISTS names)
    add_custom_command(OUTPUT "${to}/${name}" DEPENDS "${from}/${name}" VERBATIM
                       COMMAND "${CMAKE_COMMAND}" -E copy "${from}/${name}" "${to}/${name}")
  endforeach()
  list(TRANSFORM names PREPEND "${to}/")
  add_custom_target(${target} ALL DEPENDS ${names})
endfunction()

kesto_copy_python(simulator "${PROJECT_SOURCE_DIR}/sim" "${PROJECT_BINARY_DIR}/python/sim")
kesto_copy_python(stand_ins "${PROJECT_SOURCE_DIR}/sim/stand_ins" "${KESTO_PACKAGE_DIR}")
