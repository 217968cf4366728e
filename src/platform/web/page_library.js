// JavaScript the game's web build links in (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL2's sound and event code call these runtime helpers, which emscripten leaves out unless
  // something names them.
  mw_keep_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  mw_keep_sdl_runtime: function () {},
});
