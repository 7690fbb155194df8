# Checks of the sources themselves.

file(GLOB_RECURSE sources CONFIGURE_DEPENDS
  Src/*.h Src/*.cpp tests/*.h tests/*.cpp bench/*.cpp)
add_custom_target(check-format COMMAND clang-format --dry-run --Werror ${sources} VERBATIM)

# Every header compiles on its own.
file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/Src Src/*.h)
add_library(check-headers OBJECT)
foreach(header IN LISTS headers)
  file(CONFIGURE OUTPUT headers/${header}.cpp CONTENT "#include \"${header}\"\n")
  target_sources(check-headers PRIVATE ${PROJECT_BINARY_DIR}/headers/${header}.cpp)
endforeach()
target_include_directories(check-headers PRIVATE Src)
set_target_properties(check-headers PROPERTIES CXX_CLANG_TIDY "")
