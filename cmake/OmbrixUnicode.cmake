# ombrix_unicode: ICU's common library for the code that reads characters. On a Mac
# that is the system's libicucore (its headers come with the SDK), so nothing beyond
# Xcode's tools is needed; elsewhere ICU's `uc` library. Only calls both publish
# headers for are used.
add_library(ombrix_unicode INTERFACE)
if(APPLE)
  target_link_libraries(ombrix_unicode INTERFACE icucore)
else()
  find_package(ICU REQUIRED COMPONENTS uc)
  target_link_libraries(ombrix_unicode INTERFACE ICU::uc)
endif()
