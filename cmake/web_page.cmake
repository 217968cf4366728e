# The browser page: marbleway.html (from src/platform/web/shell.html), marbleway.js, marbleway.wasm and
# marbleway.data, the preloaded assets and the two DejaVu fonts at the paths the desktop reads them from.
set(MW_WEB_SHELL "${CMAKE_SOURCE_DIR}/src/platform/web/shell.html")
set(MW_FONT_DIR "/usr/share/fonts/truetype/dejavu")
file(GLOB_RECURSE MW_WEB_ASSETS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_target_properties(marbleway PROPERTIES SUFFIX ".html"
  LINK_DEPENDS "${MW_WEB_SHELL};${CMAKE_SOURCE_DIR}/src/platform/web/page_library.js;${MW_WEB_ASSETS}")
target_link_options(marbleway PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  # Debian's emscripten hands the page to a minifier it does not ship; the page is small anyway.
  -sMINIFY_HTML=0
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/page_library.js"
  "-sEXPORTED_FUNCTIONS=_main,_mw_page_visibility"
  -lidbfs.js
  "SHELL:--shell-file ${MW_WEB_SHELL}"
  # The developer scenes stay out of the page; the code is optimised for size at the link.
  -Os
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/scenes/dev_*"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/scenes/examples"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${MW_FONT_DIR}/DejaVuSans.ttf@${MW_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${MW_FONT_DIR}/DejaVuSans-Bold.ttf@${MW_FONT_DIR}/DejaVuSans-Bold.ttf")
# Web servers send the page compressed; these copies let a static server (and tools/web) do so
# without compressing on every request.
add_custom_command(TARGET marbleway POST_BUILD
  COMMAND gzip -9 -n -k -f marbleway.wasm marbleway.data marbleway.js
  WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
  COMMENT "Compressing the page's files")
