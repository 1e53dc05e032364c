// Tobrella's page: loads the program and the game's files, sizes the canvas, and is the game's
// host: Web Audio, pointer and key input, the browser's storage for the settings, the host
// methods the game calls, new tabs for the pages the game opens behind its parental gate, and (with ?test)
// the hooks a browser test drives it by.
//
// Address options: ?test (the clock moves only when a test steps it), ?flip (test aid: the
// canvas is shown upside down, so a touch's y grows with the game's y), ?seed=N,
// ?order=9,1,2,... (the level order the host answers), ?ads=frames (labelled frames where ads
// would be), ?net=on|off (connectivity instead of navigator.onLine), ?start=Scene (testers).
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const testMode = params.has('test');
  const canvas = document.getElementById('canvas');
  const t0 = performance.now();
  const log = (...a) => console.info('[tobrella]', ...a);
  const warnOnce = (() => {
    const seen = new Set();
    return (key, ...a) => {
      if (seen.has(key)) return;
      seen.add(key);
      console.warn('[tobrella]', ...a);
    };
  })();
  let Module = null;  // the program, once loaded

  // ---- audio ---------------------------------------------------------------------------------
  // Browsers let a page make sound only after a touch: until the child's first tap every sound
  // waits. Then the music starts from its beginning and looped effects still wanted start too;
  // one-off effects asked for before the tap are not played late.
  const audio = {
    ctx: null,
    unlocked: false,
    buffers: new Map(),  // path -> Promise<AudioBuffer|null>
    music: null,         // {path, loop, source, gain}
    musicVol: 1,
    effVol: 1,
    effects: new Map(),  // id -> {path, loop, pitch, pan, gain, source, node, stopped}
    started: 0,          // sources started, for tests
    earlyEffects: 0,     // one-off effects asked for before the first tap
    hidden: false,

    context() {
      if (!this.ctx) {
        const C = window.AudioContext || window.webkitAudioContext;
        if (!C) {
          warnOnce('no-audio', 'this browser has no Web Audio; the game plays silently');
          return null;
        }
        this.ctx = new C();
        if (this.ctx.state === 'running' && !this.unlocked) this.ctx.suspend();
      }
      return this.ctx;
    },
    buffer(path) {
      let p = this.buffers.get(path);
      if (p) return p;
      const ctx = this.context();
      let bytes = null;
      try { bytes = Module.FS.readFile(path); } catch (e) { bytes = null; }
      if (!ctx || !bytes) {
        p = Promise.resolve(null);
      } else {
        const copy = bytes.slice().buffer;
        p = new Promise((resolve) => ctx.decodeAudioData(copy, resolve, () => resolve(null)))
          .then((b) => { if (!b) warnOnce('decode:' + path, 'sound cannot be decoded: ' + path); return b; });
      }
      this.buffers.set(path, p);
      return p;
    },
    unlock() {
      if (this.unlocked) return;
      const ctx = this.context();
      if (!ctx) return;
      this.unlocked = true;
      if (!this.hidden) ctx.resume();
      if (this.music) this.startMusic();
      for (const [id, e] of this.effects) if (!e.source && !e.stopped) this.startEffect(id, e);
    },
    music_(path, loop, volume) {
      if (this.music && this.music.source) { try { this.music.source.stop(); } catch (e) { /* ended */ } }
      this.music = { path, loop, source: null, gain: null };
      this.musicVol = volume;
      if (this.unlocked) this.startMusic();
    },
    startMusic() {
      const m = this.music;
      this.buffer(m.path).then((b) => {
        if (!b || this.music !== m || m.source) return;
        const ctx = this.ctx;
        m.gain = ctx.createGain();
        m.gain.gain.value = this.musicVol;
        m.gain.connect(ctx.destination);
        m.source = ctx.createBufferSource();
        m.source.buffer = b;
        m.source.loop = m.loop;
        m.source.connect(m.gain);
        m.source.start();
        this.started++;
      });
    },
    musicVolume(v) {
      this.musicVol = v;
      if (this.music && this.music.gain) this.music.gain.gain.value = v;
    },
    effect(id, path, loop, pitch, pan, gain) {
      if (!this.unlocked && !loop) {
        this.earlyEffects++;
        return;
      }
      const e = { path, loop, pitch, pan, gain, source: null, node: null, stopped: false };
      this.effects.set(id, e);
      if (this.unlocked) this.startEffect(id, e);
    },
    startEffect(id, e) {
      this.buffer(e.path).then((b) => {
        if (!b || e.stopped || e.source || this.effects.get(id) !== e) {
          if (!b) this.effects.delete(id);
          return;
        }
        const ctx = this.ctx;
        e.node = ctx.createGain();
        e.node.gain.value = e.gain * this.effVol;
        let out = e.node;
        if (e.pan !== 0) {
          // The desktop's balance: the far side turned down, the near side kept at full.
          const split = ctx.createChannelSplitter(2), merge = ctx.createChannelMerger(2);
          const left = ctx.createGain(), right = ctx.createGain();
          left.gain.value = Math.min(1, 1 - e.pan);
          right.gain.value = Math.min(1, 1 + e.pan);
          e.node.channelCount = 2;
          e.node.channelCountMode = 'explicit';
          e.node.channelInterpretation = 'speakers';
          e.node.connect(split);
          split.connect(left, 0);
          split.connect(right, 1);
          left.connect(merge, 0, 0);
          right.connect(merge, 0, 1);
          out = merge;
        }
        out.connect(ctx.destination);
        e.source = ctx.createBufferSource();
        e.source.buffer = b;
        e.source.loop = e.loop;
        e.source.playbackRate.value = e.pitch;
        e.source.connect(e.node);
        e.source.onended = () => { if (this.effects.get(id) === e) this.effects.delete(id); };
        e.source.start();
        this.started++;
      });
    },
    stop(id) {
      const e = this.effects.get(id);
      if (!e) return;
      e.stopped = true;
      if (e.source) { try { e.source.stop(); } catch (err) { /* ended */ } }
      this.effects.delete(id);
    },
    stopAll() { for (const id of [...this.effects.keys()]) this.stop(id); },
    effectsVolume(v) {
      this.effVol = v;
      for (const e of this.effects.values()) if (e.node) e.node.gain.value = e.gain * v;
    },
    setHidden(hidden) {
      this.hidden = hidden;
      if (!this.ctx || !this.unlocked) return;
      if (hidden) this.ctx.suspend(); else this.ctx.resume();
    },
    // Sounds are decoded ahead, one after another, once every file is here.
    predecode(paths) {
      let i = 0;
      const next = () => { if (i < paths.length) this.buffer(paths[i++]).then(() => setTimeout(next, 0)); };
      next();
    },
    stats() {
      return {
        state: this.ctx ? this.ctx.state : 'none',
        unlocked: this.unlocked,
        started: this.started,
        earlyEffects: this.earlyEffects,
        musicPlaying: !!(this.music && this.music.source) && !!this.ctx && this.ctx.state === 'running',
        musicTime: this.ctx ? this.ctx.currentTime : 0,
      };
    },
  };
  audio.music = null;
  const audioApi = {
    music: (p, l, v) => audio.music_(p, l, v),
    musicVolume: (v) => audio.musicVolume(v),
    effect: (id, p, l, pitch, pan, g) => audio.effect(id, p, l, pitch, pan, g),
    stop: (id) => audio.stop(id),
    stopAll: () => audio.stopAll(),
    effectsVolume: (v) => audio.effectsVolume(v),
  };

  // ---- settings in the browser's storage ---------------------------------------------------------
  // One entry per settings key ("tobrella:SoundOn" = "true"). Storage that is switched off or
  // full gives one log line; the game then plays with its defaults (or keeps this visit's
  // choices in memory).
  const storage = {
    prefix: 'tobrella:',
    load() {
      try {
        const lines = [];
        for (let i = 0; i < localStorage.length; i++) {
          const k = localStorage.key(i);
          if (!k || !k.startsWith(this.prefix)) continue;
          const key = k.slice(this.prefix.length), value = localStorage.getItem(k) || '';
          // A line the settings file cannot hold is left out, not allowed to spoil the rest.
          if (!key || /[=\u0000-\u001f]/.test(key) || /[\u0000-\u001f]/.test(value)) continue;
          lines.push(key + '=' + value);
        }
        return lines.length ? lines.join('\n') + '\n' : '';
      } catch (e) {
        warnOnce('storage', 'browser storage is switched off; the settings are not kept (' + e.name + ')');
        return '';
      }
    },
    save(text) {
      const values = new Map();
      for (const line of text.split('\n')) {
        const t = line.trim();
        if (!t || t[0] === '#') continue;
        const eq = t.indexOf('=');
        if (eq > 0) values.set(t.slice(0, eq).trim(), t.slice(eq + 1).trim());
      }
      try {
        for (const [k, v] of values) localStorage.setItem(this.prefix + k, v);
        for (let i = localStorage.length - 1; i >= 0; i--) {
          const k = localStorage.key(i);
          if (k && k.startsWith(this.prefix) && !values.has(k.slice(this.prefix.length))) localStorage.removeItem(k);
        }
        return true;
      } catch (e) {
        // The game's settings say so, once, and keep this visit's choices in memory.
        return false;
      }
    },
  };

  // ---- pages that leave the game ---------------------------------------------------------------
  // The game's own parental gate has already asked its question when this is called.
  function openPage(url) {
    if (!/^https?:\/\//i.test(url)) return false;
    return window.open(url, '_blank', 'noopener,noreferrer') !== undefined;
  }

  // ---- ads as labelled frames (?ads=frames) ------------------------------------------------------
  const framesMode = params.get('ads') === 'frames';
  const ads = {
    el: document.getElementById('ads'),
    shown: new Map(),  // label -> rect in design units {x, y, w, h} (y from the bottom)
    timers: new Map(),
    show(label, rect, seconds) {
      if (!framesMode) return;
      this.shown.set(label, rect);
      clearTimeout(this.timers.get(label));
      if (seconds) this.timers.set(label, setTimeout(() => this.hide(label), seconds * 1000));
      this.draw();
    },
    hide(label) { this.shown.delete(label); this.draw(); },
    draw() {
      const area = pictureArea();
      Object.assign(this.el.style, { left: area.x + 'px', top: area.y + 'px', width: area.w + 'px', height: area.h + 'px' });
      this.el.innerHTML = '';
      for (const [label, r] of this.shown) {
        const d = document.createElement('div');
        d.textContent = label;
        Object.assign(d.style, { left: (r.x / 640 * 100) + '%', width: (r.w / 640 * 100) + '%',
          top: ((1136 - r.y - r.h) / 1136 * 100) + '%', height: (r.h / 1136 * 100) + '%' });
        this.el.append(d);
      }
    },
  };

  // ---- the host object: the game's 14 host methods, by name ----------------------------------------
  const net = params.get('net');
  const host = {
    Screen_View_Name(name) { log('screen:', name); },
    Show_Level_call() { return params.get('order') || ''; },
    vibrate(ms) { if (navigator.vibrate) { try { navigator.vibrate(ms); } catch (e) { /* not allowed */ } } },
    interstitialAd() { ads.show('interstitial ad', { x: 0, y: 0, w: 640, h: 1136 }, 1.5); },
    bannerAdTop() { ads.show('banner', { x: 0, y: 1036, w: 640, h: 100 }); },
    hideBanner() { ads.hide('banner'); },
    bannerHeight() { return framesMode ? '50' : '0'; },
    showRectangleBanner() { ads.show('rectangle ad', { x: 170, y: 443, w: 300, h: 250 }); },
    rectangleBannerHide() { ads.hide('rectangle ad'); },
    showIconAd(x, y, w, h) {
      if (w <= 0 || h <= 0) { ads.hide('icon ad'); return; }
      // Screen pixels (y from the bottom) of the fitted screen back to design units.
      const sx = 640 / device.w, sy = 1136 / device.h;
      ads.show('icon ad', { x: x * sx, y: y * sy, w: w * sx, h: h * sy });
    },
    isIconLoaded() { return framesMode ? 'YES' : 'NO'; },
    ShowAlertAD() { ads.show('overlay ad', { x: 40, y: 200, w: 560, h: 736 }, 1.5); },
    // The game then opens its more-games page itself, behind its parental gate.
    moreApps() {},
    isConnectedToInternet() { return net === 'on' ? true : net === 'off' ? false : navigator.onLine; },
  };
  window.tobrellaHost = window.tobrellaHost || host;
  function hostHas(name) { return typeof window.tobrellaHost[name] === 'function'; }
  function hostCall(name, args) {
    let r;
    try { r = window.tobrellaHost[name](...args); } catch (e) { console.error('[tobrella] host method ' + name, e); r = undefined; }
    if (r === undefined || r === null) return '';
    return typeof r === 'boolean' ? (r ? 'true' : 'false') : String(r);
  }

  // ---- the canvas and the fitted screen -------------------------------------------------------------
  let device = { w: 640, h: 1136 };
  function bufferSize() {
    const dpr = window.devicePixelRatio || 1;
    const r = canvas.getBoundingClientRect();
    return { w: Math.max(1, Math.round(r.width * dpr)), h: Math.max(1, Math.round(r.height * dpr)) };
  }
  // The part of the canvas the game paints (CSS pixels), bars around it.
  function pictureArea() {
    const r = canvas.getBoundingClientRect();
    const aspect = device.w / device.h;
    let w = r.width, h = r.height;
    if (w / h > aspect) w = h * aspect; else h = w / aspect;
    return { x: r.left + (r.width - w) / 2, y: r.top + (r.height - h) / 2, w, h };
  }
  function sizeCanvas() {
    const b = bufferSize();
    canvas.width = b.w;
    canvas.height = b.h;
    return b;
  }
  window.addEventListener('resize', () => {
    const b = sizeCanvas();
    if (Module && Module._tb_resize) {
      Module._tb_resize(b.w, b.h);
      if (!testMode) Module._tb_render();
    }
    ads.draw();
  });

  // ---- input ----------------------------------------------------------------------------------------
  let fullscreenAsked = false;
  const pointers = new Set();
  const input = { received: 0, waiters: new Set() };
  const took = () => {
    input.received++;
    for (const w of [...input.waiters]) w();
  };
  function toBuffer(ev) {
    const r = canvas.getBoundingClientRect();
    return [(ev.clientX - r.left) * (canvas.width / r.width), (ev.clientY - r.top) * (canvas.height / r.height)];
  }
  function firstTouch() {
    audio.unlock();
    if (!fullscreenAsked && !testMode) {
      fullscreenAsked = true;
      const el = document.documentElement;
      if (el.requestFullscreen && !window.matchMedia('(display-mode: standalone)').matches) {
        el.requestFullscreen({ navigationUI: 'hide' }).then(() => {
          if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
        }).catch(() => {});
      }
    }
  }
  canvas.addEventListener('pointerdown', (ev) => {
    ev.preventDefault();
    if (ev.pointerType === 'mouse' && ev.button !== 0) return;
    firstTouch();
    try { canvas.setPointerCapture(ev.pointerId); } catch (e) { /* gone already */ }
    pointers.add(ev.pointerId);
    const [x, y] = toBuffer(ev);
    if (Module && Module._tb_pointer) Module._tb_pointer(0, ev.pointerId, x, y);
    took();
  });
  canvas.addEventListener('pointermove', (ev) => {
    if (!pointers.has(ev.pointerId)) return;
    ev.preventDefault();
    const [x, y] = toBuffer(ev);
    if (Module && Module._tb_pointer) Module._tb_pointer(1, ev.pointerId, x, y);
    took();
  });
  const lift = (phase) => (ev) => {
    if (!pointers.has(ev.pointerId)) return;
    ev.preventDefault();
    pointers.delete(ev.pointerId);
    const [x, y] = toBuffer(ev);
    if (Module && Module._tb_pointer) Module._tb_pointer(phase, ev.pointerId, x, y);
    took();
  };
  canvas.addEventListener('pointerup', lift(2));
  canvas.addEventListener('pointercancel', lift(3));
  // No page scroll, zoom, text selection or long-press menu.
  for (const type of ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (ev) => {
      if (!(ev.target instanceof Element && ev.target.closest('#notice'))) ev.preventDefault();
    }, { passive: false });
  }
  document.addEventListener('contextmenu', (ev) => ev.preventDefault());
  document.addEventListener('selectstart', (ev) => ev.preventDefault());

  // Escape, Backspace and the browser's back are the back key; the page never goes away on back.
  const isBackKey = (ev) => ev.key === 'Escape' || ev.key === 'Backspace';
  document.addEventListener('keydown', (ev) => {
    if (isBackKey(ev)) ev.preventDefault();
    audio.unlock();
  });
  document.addEventListener('keyup', (ev) => {
    if (!isBackKey(ev) || ev.repeat) return;
    ev.preventDefault();
    if (Module && Module._tb_back) Module._tb_back();
  });
  history.replaceState({ tobrella: 'start' }, '');
  history.pushState({ tobrella: 'game' }, '');
  window.addEventListener('popstate', () => {
    history.pushState({ tobrella: 'game' }, '');
    if (Module && Module._tb_back) Module._tb_back();
  });

  document.addEventListener('visibilitychange', () => {
    const hidden = document.visibilityState === 'hidden';
    audio.setHidden(hidden);
    if (Module && Module._tb_visibility) Module._tb_visibility(hidden ? 1 : 0);
    if (hidden) pointers.clear();
  });

  function ended() {
    const n = document.getElementById('notice');
    n.textContent = 'See you soon! Tap to play again.';
    n.style.display = 'flex';
    n.onclick = () => location.reload();
  }

  // ---- loading ------------------------------------------------------------------------------------------
  const timing = { start: t0 };
  let filesReady, filesReadyResolve;
  filesReady = new Promise((r) => { filesReadyResolve = r; });
  let cacheName = null;

  // One pack of files; `each` gets every file in it.
  function fetchPack(pack, each) {
    const viaWorker = !!(navigator.serviceWorker && navigator.serviceWorker.controller);
    return fetch(pack.name).then((response) => {
      if (!response.ok) throw new Error(pack.name + ': ' + response.status);
      // Before the service worker takes the page over (the first visit), the page keeps the
      // pack for offline play itself.
      if (cacheName && window.caches && !viaWorker) {
        const copy = response.clone();
        caches.open(cacheName).then((c) => c.put(pack.name, copy)).catch(() => {});
      }
      return response.arrayBuffer();
    }).then((buf) => {
      for (const f of pack.files) each(f.name, new Uint8Array(buf, f.offset, f.size));
    });
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.body.append(s);
    });
  }

  function programArgs() {
    const args = ['--device=' + device.w + 'x' + device.h];
    if (params.get('seed') !== null) args.push('--seed=' + (parseInt(params.get('seed'), 10) >>> 0));
    if (params.get('order') !== null) args.push('--level-order=' + params.get('order'));
    if (params.get('start')) args.push('--start=' + params.get('start'));
    if (testMode) args.push('--test', '--events=/events.jsonl');
    if (params.has('flip')) args.push('--flip');
    return args;
  }

  async function start() {
    if (params.has('flip')) canvas.classList.add('flipped');
    const listing = await fetch('files.json').then((r) => r.json());
    cacheName = 'tobrella-' + listing.version;
    // The loading screen's files come first; the rest arrive while it shows (?onegroup: all
    // before the first frame, to measure the difference).
    // Tests and testers starting at a later screen get everything first.
    const allFirst = params.has('onegroup') || testMode || params.has('start');
    const firstPacks = listing.packs.filter((p) => p.group === 'start' || allFirst);
    const restPacks = listing.packs.filter((p) => !firstPacks.includes(p));
    const early = [];
    const firstFiles = Promise.all(firstPacks.map((p) => fetchPack(p, (n, b) => early.push([n, b]))));
    // The rest is fetched at once, but written into the program's memory once it runs.
    const restFiles = Promise.all(restPacks.map((p) => {
      const got = [];
      return fetchPack(p, (n, b) => got.push([n, b])).then(() => got);
    }));

    const programReady = new Promise((resolve) => {
      window.Module = {
        canvas,
        page: { audio: audioApi, storage, hostHas, hostCall, ended, openPage },
        print: (t) => console.log(t),
        printErr: (t) => console.warn(t),
        noInitialRun: true,
        onRuntimeInitialized: () => resolve(),
      };
    });
    await loadScript('tobrella.js');
    await programReady;
    Module = window.Module;
    await firstFiles;
    timing.firstFiles = performance.now();
    const FS = Module.FS;
    FS.mkdir('/assets');
    const put = (name, bytes) => {
      const parts = name.split('/');
      let dir = '/assets';
      for (let i = 0; i + 1 < parts.length; i++) {
        dir += '/' + parts[i];
        try { FS.mkdir(dir); } catch (e) { /* there already */ }
      }
      FS.writeFile('/assets/' + name, bytes);
    };
    for (const [n, b] of early) put(n, b);

    // Portrait, as on a phone: a landscape window gets the design's own shape, bars at the sides.
    const b = sizeCanvas();
    device = b.w <= b.h ? { w: b.w, h: b.h } : { w: Math.max(1, Math.round(b.h * 640 / 1136)), h: b.h };
    Module.callMain(programArgs());
    timing.firstFrame = performance.now();
    requestAnimationFrame(() => { timing.firstFramePainted = performance.now(); });

    restFiles.then((lists) => {
      for (const list of lists) for (const [n, b] of list) put(n, b);
      Module._tb_files_ready();
      timing.allFiles = performance.now();
      filesReadyResolve();
      const sounds = [];
      for (const p of listing.packs) for (const f of p.files) if (/\.(mp3|wav)$/i.test(f.name)) sounds.push('/assets/' + f.name);
      audio.predecode(sounds);
    }, (e) => {
      console.error('[tobrella] the game files could not be loaded', e);
    });
  }

  let cached = Promise.resolve(false);
  if ('serviceWorker' in navigator && !params.has('nosw')) {
    cached = navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => true)
      .catch((e) => { warnOnce('sw', 'offline play unavailable: ' + e.message); return false; });
  }

  const started = start().catch((e) => {
    console.error('[tobrella] the game could not start', e);
    const n = document.getElementById('notice');
    n.textContent = 'The game could not start. Please reload the page.';
    n.style.display = 'flex';
  });

  // ---- for tests and benchmarks ----------------------------------------------------------------------------
  window.tobrella = {
    testMode,
    timing,
    input,
    ready: () => Promise.all([started, filesReady]).then(() => true),
    cached: () => Promise.all([cached, filesReady]).then(([ok]) => ok),
    step: (n, paint = true) => Module._tb_step(n, paint ? 1 : 0),
    // Resolves once the page has taken `count` pointer events in all.
    waitInput: (count, ms = 5000) => new Promise((resolve, reject) => {
      if (input.received >= count) { resolve(input.received); return; }
      const timer = setTimeout(() => { input.waiters.delete(check); reject(new Error('pointer events: ' + input.received + ' of ' + count)); }, ms);
      const check = () => {
        if (input.received < count) return;
        clearTimeout(timer);
        input.waiters.delete(check);
        resolve(input.received);
      };
      input.waiters.add(check);
    }),
    render: () => Module._tb_render(),
    // Times `count` frames (a step, its picture, the GPU finished) after `warm` untimed ones, in ms.
    benchFrames: (warm, count) => {
      Module._tb_step(warm, 1);
      const out = [];
      for (let i = 0; i < count; i++) {
        const t = performance.now();
        Module._tb_step(1, 1);
        Module._tb_finish();
        out.push(performance.now() - t);
      }
      return out;
    },
    finish: () => Module._tb_finish(),
    steps: () => Module._tb_steps(),
    scene: () => Module.UTF8ToString(Module._tb_scene()),
    scenes: () => Module.UTF8ToString(Module._tb_scenes()).split(','),
    plan: (script) => Module.ccall('tb_plan', 'string', ['string'], [script]),
    events: () => {
      Module._tb_flush();
      try { return Module.FS.readFile('/events.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; }
    },
    screenshot: () => {
      if (!Module.ccall('tb_screenshot', 'number', ['string'], ['/shot.png'])) return '';
      const bytes = Module.FS.readFile('/shot.png');
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    },
    audio: () => audio.stats(),
    missingPictures: () => Module._tb_missing_pictures(),
    heap: () => ({ js: performance.memory ? performance.memory.usedJSHeapSize : 0,
      wasm: Module.HEAPU8 ? Module.HEAPU8.length : 0 }),
  };
})();
