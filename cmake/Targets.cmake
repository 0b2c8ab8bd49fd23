# How the libraries under src/ and the modules under model/kesto_model/ are compiled and linked.
option(KESTO_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer and library assertions" OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Verdicts must not depend on the compiler, so floating-point operations are never fused or reordered.
if(MSVC)
  add_compile_options(/W4 /permissive- /utf-8 /bigobj /Zc:preprocessor /fp:precise)
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS NOMINMAX)
else()
  add_compile_options(-Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion -ffp-contract=off)
  # GCC 12 sees overlapping copies in its own std::string.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endif()

if(KESTO_SANITIZE)
  set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_compile_options(${sanitizers} -O1 -g1 -fno-omit-frame-pointer)
  add_link_options(${sanitizers})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

set(KESTO_PACKAGE_DIR "${PROJECT_BINARY_DIR}/python/model/kesto_model")

# kesto_library(<name> [<library>...]): the sources of src/<name>/, standing on the libraries named.
function(kesto_library name)
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp")
  list(TRANSFORM ARGN PREPEND kesto_)
  add_library(kesto_${name} STATIC ${sources})
  target_include_directories(kesto_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(kesto_${name} PUBLIC ${ARGN} kesto_dependencies)
endfunction()

# kesto_module(<name> <library>...): the extension module model/kesto_model/<name>.cpp, as one self-contained file
# that exports nothing but its init function.
function(kesto_module name)
  list(TRANSFORM ARGN PREPEND kesto_)
  add_library(${name} MODULE "${PROJECT_SOURCE_DIR}/model/kesto_model/${name}.cpp")
  target_link_libraries(${name} PRIVATE ${ARGN} kesto_python)
  # The empty generator expression keeps Visual Studio from adding a directory per configuration.
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${KESTO_PACKAGE_DIR}$<0:>")
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".pyd")
    target_link_options(${name} PRIVATE $<$<BOOL:${MINGW}>:-static>)
  else()
    target_link_options(${name} PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map")
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION model/kesto_model)
endfunction()
