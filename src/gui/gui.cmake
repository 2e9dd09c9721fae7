# The desktop program "vemo": Qt 6 Widgets over vemo_core.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
# Playback uses Qt Multimedia when it is there; without it "Play" reports that
# the program was built without sound.
find_package(Qt6 QUIET COMPONENTS Multimedia)

set(CMAKE_AUTOMOC ON)

file(GLOB VEMO_GUI_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(REMOVE_ITEM VEMO_GUI_LIB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
file(GLOB VEMO_GUI_HEADERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)

# The windows live in a library so that the GUI tests drive the same code.
add_library(vemo_gui STATIC ${VEMO_GUI_LIB_SOURCES} ${VEMO_GUI_HEADERS})
target_include_directories(vemo_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vemo_gui PUBLIC vemo_core vemo_check Qt6::Widgets)
if(TARGET Qt6::Multimedia)
  target_link_libraries(vemo_gui PUBLIC Qt6::Multimedia)
  target_compile_definitions(vemo_gui PUBLIC VEMO_HAVE_MULTIMEDIA=1)
endif()

add_executable(vemo ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(vemo PRIVATE vemo_gui)

include(GNUInstallDirs)
install(TARGETS vemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/vemo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/vemo-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vemo.xml)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/vemo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# After installing to a system prefix, refresh the desktop's caches:
#   update-mime-database <prefix>/share/mime && update-desktop-database <prefix>/share/applications
