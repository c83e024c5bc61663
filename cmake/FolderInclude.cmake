# Sources include every header by its folder: "psd/psd_loader.h". A target
# reaches a folder's headers only through an include folder of that folder's
# own, made in the build tree as a link named after it, and carried to the
# targets that link the folder's library. So a library sees its own headers
# and those of what it links, and an include that goes the wrong way fails to
# build instead of quietly adding a dependency.
function(plateforge_folder_headers target folder)
  set(include_dir ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${include_dir}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${include_dir})
endfunction()

# One static library of the core per folder of src/, linking the folders
# beneath it that it uses.
function(plateforge_folder_library folder)
  cmake_parse_arguments(arg "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  add_library(plateforge_${folder} STATIC ${sources})
  plateforge_folder_headers(plateforge_${folder} ${folder})
  target_link_libraries(plateforge_${folder} PUBLIC ${arg_LINKS})
endfunction()
