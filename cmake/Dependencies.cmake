# The interpreter and the three header-only libraries, as the one target `kesto_dependencies`.
add_library(kesto_dependencies INTERFACE)

if(CMAKE_CROSSCOMPILING)
  # There is no interpreter of the target to ask.
  find_path(KESTO_PYTHON_INCLUDE_DIR Python.h PATHS /include REQUIRED)
  find_library(KESTO_PYTHON_LIBRARY python311 PATHS /lib REQUIRED)
  target_include_directories(kesto_dependencies SYSTEM INTERFACE "${KESTO_PYTHON_INCLUDE_DIR}")
  target_link_libraries(kesto_dependencies INTERFACE "${KESTO_PYTHON_LIBRARY}")
else()
  find_package(Python 3.11 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
  target_link_libraries(kesto_dependencies INTERFACE Python::Module)
endif()

find_path(KESTO_BOOST_INCLUDE_DIR boost/regex.hpp PATHS /include REQUIRED)
find_path(KESTO_FMT_INCLUDE_DIR fmt/format.h PATHS /include REQUIRED)
find_path(KESTO_PYBIND11_INCLUDE_DIR pybind11/pybind11.h PATHS /include REQUIRED)
target_include_directories(kesto_dependencies SYSTEM INTERFACE
  "${KESTO_BOOST_INCLUDE_DIR}" "${KESTO_FMT_INCLUDE_DIR}" "${KESTO_PYBIND11_INCLUDE_DIR}")
target_compile_definitions(kesto_dependencies INTERFACE
  BOOST_REGEX_STANDALONE BOOST_REGEX_NO_W32 FMT_HEADER_ONLY PY_SSIZE_T_CLEAN)
