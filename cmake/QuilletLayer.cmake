# quillet_layer(<name> [WIDGETS] [DEPENDS <targets>...] [UI_DEPENDS <targets>...] [DEFINES <definitions>...])
#
# Declares one layer of src/: the library <name> from src/<name>/*.cpp|h and, when src/<name>/ui
# holds files, the widget library <name>_ui. Dependencies are real target names: one that is not
# declared yet (misspelt, or a layer above this one) stops the configure. A layer's headers are
# exported through a folder of its own, so a file sees only the layers it declared; the logic
# library never gets Qt Widgets, its ui/ library always does. A WIDGETS layer (the widget kit) is
# all widgets: its one library gets Qt Widgets and it has no ui/ folder.
function(quillet_layer name)
  cmake_parse_arguments(L "WIDGETS" "" "DEPENDS;UI_DEPENDS;DEFINES" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/${name})
  foreach(dep ${L_DEPENDS})
    if(dep MATCHES "_ui$" OR dep STREQUAL "Qt6::Widgets")
      message(FATAL_ERROR "quillet_layer(${name}): '${dep}' is widgets; only ${name}_ui may use it (UI_DEPENDS)")
    endif()
  endforeach()
  foreach(dep ${L_DEPENDS} ${L_UI_DEPENDS})
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "quillet_layer(${name}): no target '${dep}' is declared before this layer")
    endif()
  endforeach()

  file(GLOB core_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB core_headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT core_sources)
    message(FATAL_ERROR "quillet_layer(${name}): src/${name} holds no sources")
  endif()
  add_library(${name} STATIC ${core_sources})
  _quillet_export_headers(${name} ${name} "${core_headers}")
  target_link_libraries(${name} PUBLIC ${L_DEPENDS})
  target_compile_definitions(${name} PRIVATE ${L_DEFINES})
  if(L_WIDGETS)
    if(L_UI_DEPENDS OR EXISTS ${dir}/ui)
      message(FATAL_ERROR "quillet_layer(${name}): a WIDGETS layer has no ui/ library")
    endif()
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    return()
  endif()

  file(GLOB ui_sources CONFIGURE_DEPENDS ${dir}/ui/*.cpp ${dir}/ui/*.h ${dir}/ui/*.qrc)
  file(GLOB ui_headers CONFIGURE_DEPENDS ${dir}/ui/*.h)
  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources})
    _quillet_export_headers(${name}_ui ${name}/ui "${ui_headers}")
    target_link_libraries(${name}_ui PUBLIC ${name} ${L_UI_DEPENDS} Qt6::Widgets)
  elseif(L_UI_DEPENDS)
    message(FATAL_ERROR "quillet_layer(${name}): UI_DEPENDS given but src/${name}/ui holds no sources")
  endif()
endfunction()

# A folder of links to the given headers, laid out as <subdir>/<header>, is the only include
# folder the target exports: "records/RecordLine.h" resolves for whoever links records and for
# no one else.
function(_quillet_export_headers target subdir headers)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${subdir})
  foreach(header ${headers})
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${subdir}/${file_name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
