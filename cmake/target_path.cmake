# Paths as the built programs see them.
#
# A Windows build made on Linux runs under Wine, which shows the Linux file
# system as drive Z:. Paths compiled into the programs are given in that
# form, with backslashes, so that the programs work with Windows paths as
# they would on Windows.
function(intake_target_path out path)
  if(WIN32 AND CMAKE_HOST_UNIX)
    string(REPLACE "/" "\\" windows_path "Z:${path}")
    set(${out} "${windows_path}" PARENT_SCOPE)
  elseif(WIN32)
    file(TO_NATIVE_PATH "${path}" native_path)
    set(${out} "${native_path}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()
