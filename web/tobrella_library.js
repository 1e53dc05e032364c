// The program's calls into the page: everything lands on Module.page (web/page/page.js), which
// owns the Web Audio graph, the host object, the browser's storage and the parental gate.
mergeInto(LibraryManager.library, {
  tb_audio_music: function(path, loop, volume) { Module.page.audio.music(UTF8ToString(path), !!loop, volume); },
  tb_audio_music_volume: function(volume) { Module.page.audio.musicVolume(volume); },
  tb_audio_effect: function(id, path, loop, pitch, pan, gain) {
    Module.page.audio.effect(id >>> 0, UTF8ToString(path), !!loop, pitch, pan, gain);
  },
  tb_audio_stop: function(id) { Module.page.audio.stop(id >>> 0); },
  tb_audio_stop_all: function() { Module.page.audio.stopAll(); },
  tb_audio_effects_volume: function(volume) { Module.page.audio.effectsVolume(volume); },

  tb_host_has: function(method) { return Module.page.hostHas(UTF8ToString(method)) ? 1 : 0; },
  tb_host_call: function(method, args) {
    var answer = Module.page.hostCall(UTF8ToString(method), JSON.parse(UTF8ToString(args)));
    var n = lengthBytesUTF8(answer) + 1;
    var p = _malloc(n);
    stringToUTF8(answer, p, n);
    return p;
  },

  tb_page_ended: function() { Module.page.ended(); },
  tb_open_page: function(url) { return Module.page.openPage(UTF8ToString(url)) ? 1 : 0; },
  tb_storage_load: function() {
    var text = Module.page.storage.load();
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  },
  tb_storage_save: function(text) { return Module.page.storage.save(UTF8ToString(text)) ? 1 : 0; },
});
