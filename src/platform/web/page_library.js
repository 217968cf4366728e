// JavaScript the game's web build links in (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL2's sound and event code call these runtime helpers, which emscripten leaves out unless
  // something names them.
  mw_keep_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  mw_keep_sdl_runtime: function () {},

  // The pixel ratio SDL sizes the canvas by: the device's, capped by the page where WebGL is drawn on
  // the CPU (Module.mwPixelRatioCap), so that such a phone draws fewer pixels and the browser scales
  // them up rather than the game.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var dpr = window.devicePixelRatio || 1.0;
    var cap = Module.mwPixelRatioCap;
    return cap && cap < dpr ? cap : dpr;
  },

  // The device behind the page's WebGL context into out (at most size bytes); its length, or 0.
  // WebGL's own RENDERER says only "WebKit WebGL": a CPU renderer shows in the unmasked name.
  mw_webgl_renderer: function (out, size) {
    var gl = Module.canvas && Module.canvas.getContext('webgl2');
    if (!gl) return 0;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');
    if (!name) return 0;
    stringToUTF8(name, out, size);
    return lengthBytesUTF8(name);
  },
});
