// The game in a real browser: Debian's Chromium, headless, driven over the DevTools protocol,
// loading the built page (scripts/web --build) from a server on 127.0.0.1.
//
//   TB_WEB_SITE=build-web/site TB_DESKTOP=build-test/tobrella node --test tests/web/
//
// TB_DESKTOP is the desktop program: the first test compares the page's events file with its
// headless run of the same script.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser } from './cdp.mjs';
import { compareImages, decodePng, shrink } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');
const site = resolve(process.env.TB_WEB_SITE || join(root, 'build-web', 'site'));
const desktop = process.env.TB_DESKTOP || join(root, 'build-test', 'tobrella');
const goldenDir = join(root, 'tests', 'desktop', 'golden');
const work = mkdtempSync(join(tmpdir(), 'tobrella-web-test-'));
let server = null;
let origin = '';

function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.on('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

before(async () => {
  assert.ok(existsSync(join(site, 'index.html')), `no page built in ${site} (scripts/web --build)`);
  const port = await freePort();
  server = spawn('python3', [join(root, 'web', 'serve.py'), site, String(port), '--quiet'], { stdio: 'ignore' });
  origin = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      const r = await fetch(origin + '/files.json');
      if (r.ok) return;
    } catch (e) { /* not up yet */ }
    await sleep(100);
  }
  throw new Error('the page server did not start');
});

after(() => {
  if (server) server.kill();
  rmSync(work, { recursive: true, force: true });
});

// A fresh browser (empty profile) with one page of 640 x 1136 CSS pixels, closed afterwards.
async function withPage(fn, size = { width: 640, height: 1136 }) {
  const browser = await Browser.launch(size);
  try {
    const page = await browser.newPage(size);
    try {
      await fn(page, browser);
    } catch (e) {
      e.message += '\npage console:\n  ' + page.console.slice(-25).join('\n  ');
      throw e;
    }
  } finally {
    await browser.close();
  }
}

async function open(page, query) {
  await page.goto(`${origin}/?${query}`);
  assert.equal(await page.eval('tobrella.ready()'), true);
}

// Waits until the page has taken `count` pointer events in all.
function delivered(page, count) {
  return page.eval(`tobrella.waitInput(${count})`);
}

// A finger tap at design units (the page unflipped, 640 x 1136: CSS y = 1136 - y).
async function tap(page, x, y) {
  const before = await page.eval('tobrella.input.received');
  await page.touch('touchStart', x, 1136 - y);
  await page.touch('touchEnd');
  await delivered(page, before + 2);
}

async function pressEscape(page) {
  await page.key('keyDown', 'Escape', 'Escape', 27);
  await page.key('keyUp', 'Escape', 'Escape', 27);
}

function events(text) {
  return text.split('\n').filter((l) => l.length > 0);
}

for (const pointer of ['touch', 'mouse']) {
test(`the morning script played by real ${pointer} events writes the desktop headless run's events, line for line`, async () => {
  const script = join(root, 'tests', 'scripts', 'morning.txt');
  const want = join(work, 'desktop_events.jsonl');
  execFileSync(desktop, ['--headless', '--script', script, '--events', want, '--seed', '1', '--offline',
    '--level-order', '1,2,3,4,5,6,7,8,9'], { stdio: 'ignore' });
  const expected = readFileSync(want, 'utf8');

  await withPage(async (page) => {
    // Flipped, the page's y runs with the game's y, so each script position reaches the game as
    // the same 32-bit float the desktop reads (the browser carries touch positions as floats).
    await open(page, 'test&flip&seed=1&net=off&order=1,2,3,4,5,6,7,8,9');
    const plan = await page.eval(`tobrella.plan(${JSON.stringify(readFileSync(script, 'utf8'))})`);
    assert.ok(!plan.startsWith('error'), plan);
    let at = 0, received = 0, down = false, lastX = 0, lastY = 0;
    for (const line of plan.trim().split('\n')) {
      const [stepText, kind, x, y] = line.split(' ');
      const step = Number(kind === undefined ? 0 : stepText);
      if (stepText === 'end') {
        await page.eval(`tobrella.step(${Number(kind) - at}, false)`);
        at = Number(kind);
        break;
      }
      if (step > at) {
        await page.eval(`tobrella.step(${step - at}, false)`);
        at = step;
      }
      if (kind === 'back') {
        await pressEscape(page);
        continue;
      }
      const px = Number(x), py = Number(y);
      if (!Number.isNaN(px)) [lastX, lastY] = [px, py];
      if (kind === 'down') {
        assert.ok(!down, `${line}: a finger that is already down`);
        if (pointer === 'touch') await page.touch('touchStart', px, py);
        else await page.mouse('mousePressed', px, py);
        down = true;
      } else if (kind === 'move') {
        if (pointer === 'touch') await page.touch('touchMove', px, py);
        else await page.mouse('mouseMoved', px, py);
      } else {
        if (pointer === 'touch') await page.touch('touchEnd');
        else await page.mouse('mouseReleased', Number.isNaN(px) ? lastX : px, Number.isNaN(py) ? lastY : py);
        down = false;
      }
      await delivered(page, ++received);
    }
    assert.equal(await page.eval('tobrella.steps()'), at);
    const got = await page.eval('tobrella.events()');
    writeFileSync(join(work, `page_events_${pointer}.jsonl`), got);
    const g = events(got), w = events(expected);
    const first = g.findIndex((l, i) => l !== w[i]);
    assert.ok(first === -1 && g.length === w.length,
      `events differ at line ${first + 1} (page ${g.length} lines, desktop ${w.length}):\n  page:    ${g[first]}\n  desktop: ${w[first]}`);
  });
});
}

test('the loading screen, the title screen and the level map look like the desktop\'s golden pictures', async () => {
  // The desktop's golden pictures come from SDL's software renderer, which leaves the edges of
  // pictures hard; WebGL softens every edge by a pixel. So the pictures are compared as averages of 4 x 4 pixel blocks, with the goldens'
  // tolerance per channel (24) and mean bounds: the renderers' differences leave under 1.5% of
  // the blocks off, the whole picture 5 pixels to the side puts 7 to 17% off.
  const cases = [
    // golden, address (the desktop golden tests' seed 7), steps, mean bound
    ['loading_screen.png', 'test&seed=7&net=off', 120, 2.0],
    ['title_screen.png', 'test&seed=7&net=off&start=MainScreen', 360, 1.0],
    ['level_map.png', 'test&seed=7&net=off&start=LevelScreen&order=9,1,2,3,4,5,6,7,8', 180, 1.0],
  ];
  await withPage(async (page) => {
    for (const [golden, query, steps, mean] of cases) {
      await open(page, query);
      await page.eval(`tobrella.step(${steps})`);
      const png = Buffer.from(await page.eval('tobrella.screenshot()'), 'base64');
      writeFileSync(join(work, golden), png);
      const got = decodePng(png), want = decodePng(readFileSync(join(goldenDir, golden)));
      assert.ok(got.w === want.w && got.h === want.h, `${golden}: ${got.w}x${got.h}`);
      const d = compareImages(shrink(got, 4), shrink(want, 4), 24);
      const blocks = Math.floor(got.w / 4) * Math.floor(got.h / 4);
      assert.ok(d.meanAbs < mean && d.badPixels < blocks * 0.02,
        `${golden}: mean difference ${d.meanAbs.toFixed(3)}, ${d.badPixels} of ${blocks} blocks off`);
    }
  });
});

test('the sound switch survives a reload, and after one visit the game starts with the network off', async () => {
  await withPage(async (page) => {
    await open(page, 'test&seed=1&net=off&start=MainScreen');
    assert.equal(await page.eval('tobrella.cached()'), true, 'no service worker');
    await page.eval('tobrella.step(360)');
    await tap(page, 590, 941);  // the settings button
    await page.eval('tobrella.step(90)');
    await tap(page, 443, 458);  // the sound switch: off
    await page.eval('tobrella.step(30)');
    assert.equal(await page.eval('localStorage.getItem("tobrella:SoundOn")'), 'false');

    // Wait until the service worker's cache holds every file of the game.
    const version = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).version;
    for (let i = 0; ; i++) {
      const n = await page.eval(`caches.open('tobrella-${version}').then((c) => c.keys()).then((k) => k.length)`);
      const rest = await page.eval(`caches.open('tobrella-${version}').then((c) => c.match('files-rest.bin')).then((r) => !!r)`);
      if (rest && n >= 11) break;
      assert.ok(i < 200, `the cache holds ${n} entries and ${rest ? '' : 'not '}the game's files`);
      await sleep(50);
    }

    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: 0, uploadThroughput: 0 });
    await page.reload();
    assert.equal(await page.eval('tobrella.ready()'), true);
    assert.equal(await page.eval('navigator.onLine'), false);
    await page.eval('tobrella.step(60)');
    assert.equal(await page.eval('tobrella.scene()'), 'MainScreen');
    assert.equal(await page.eval('tobrella.missingPictures()'), 0);
    // Launched with the stored switch: effects practically silent.
    const launch = events(await page.eval('tobrella.events()')).filter((l) => l.includes('"step":0,'));
    assert.ok(launch.some((l) => l.includes('"kind":"volume","target":"effects","value":0.001')), launch.join('\n'));
  });
});

test('no sound starts before the first touch, and the music plays after it', async () => {
  await withPage(async (page) => {
    await open(page, 'test&seed=1&net=off');
    await page.eval('tobrella.step(600)');  // the loading screen and the title, which ask for sounds
    const quiet = await page.eval('tobrella.audio()');
    assert.equal(quiet.started, 0, JSON.stringify(quiet));
    assert.notEqual(quiet.state, 'running', JSON.stringify(quiet));
    assert.ok(quiet.earlyEffects > 0, 'the title screen asked for no effect before the touch');

    await tap(page, 320, 300);
    let heard = null;
    for (let i = 0; i < 200; i++) {
      heard = await page.eval('tobrella.audio()');
      if (heard.musicPlaying && heard.started > 0) break;
      await sleep(25);
    }
    assert.ok(heard.musicPlaying, JSON.stringify(heard));
    assert.equal(heard.state, 'running');
    const t = heard.musicTime;
    await sleep(300);
    assert.ok((await page.eval('tobrella.audio()')).musicTime > t, 'the audio clock stands still');
  });
});

test('Escape and the browser\'s back open the exit popup, and the page stays', async () => {
  await withPage(async (page) => {
    for (const how of ['escape', 'history']) {
      await open(page, 'test&seed=1&net=off&start=MainScreen');
      await page.eval('tobrella.step(360)');
      const url = await page.eval('location.href');
      const before = events(await page.eval('tobrella.events()')).length;
      if (how === 'escape') await pressEscape(page); else await page.eval('history.back(), new Promise((r) => setTimeout(r, 200))');
      await page.eval('tobrella.step(60)');
      const after = events(await page.eval('tobrella.events()')).slice(before);
      assert.ok(after.some((l) => l.includes('"kind":"key","code":6')), `${how}: no back key\n${after.join('\n')}`);
      assert.ok(after.some((l) => l.includes('"method":"showRectangleBanner"')), `${how}: no exit popup\n${after.join('\n')}`);
      assert.equal(await page.eval('location.href'), url, how);
      assert.equal(await page.eval('tobrella.scene()'), 'MainScreen', how);
    }
  });
});

test('a lost drawing surface comes back with the same picture, the painted page included', async () => {
  // The browser can take the WebGL context away at any time (a GPU reset, a phone putting the
  // tab aside). WEBGL_lose_context does the same on demand.
  const loseAndRestore = `(async () => {
    const gl = document.getElementById('canvas').getContext('webgl');
    const ext = gl && gl.getExtension('WEBGL_lose_context');
    if (!ext) return 'no WEBGL_lose_context';
    const event = (name) => new Promise((r) => document.getElementById('canvas').addEventListener(name, r, { once: true }));
    const lost = event('webglcontextlost');
    ext.loseContext();
    await lost;
    await new Promise((r) => setTimeout(r, 50));  // restoring is allowed once the event is over
    tobrella.step(0);                             // a frame painted with nothing to paint with
    const back = event('webglcontextrestored');
    ext.restoreContext();
    await back;
    return 'ok';
  })()`;
  const cases = [
    ['MainScreen', 'test&seed=7&net=off&start=MainScreen', 360, false],
    ['PaintView', 'test&seed=7&net=off&start=PaintView', 120, true],
  ];
  await withPage(async (page) => {
    for (const [scene, query, steps, paint] of cases) {
      await open(page, query);
      await page.eval(`tobrella.step(${steps})`);
      if (paint) {
        // A stroke across the page, so the canvas holds pixels only the game has.
        const unpainted = decodePng(Buffer.from(await page.eval('tobrella.screenshot()'), 'base64'));
        const received = await page.eval('tobrella.input.received');
        await page.touch('touchStart', 200, 1136 - 500);
        for (let i = 1; i <= 12; i++) await page.touch('touchMove', 200 + i * 15, 1136 - 500 - i * 10);
        await page.touch('touchEnd');
        await delivered(page, received + 14);
        await page.eval('tobrella.step(10)');
        const painted = decodePng(Buffer.from(await page.eval('tobrella.screenshot()'), 'base64'));
        assert.ok(compareImages(painted, unpainted, 0).badPixels > 500, 'the stroke painted nothing');
      }
      const before = decodePng(Buffer.from(await page.eval('tobrella.screenshot()'), 'base64'));
      assert.equal(await page.eval(loseAndRestore), 'ok', scene);
      const shot = Buffer.from(await page.eval('tobrella.screenshot()'), 'base64');
      writeFileSync(join(work, `restored_${scene}.png`), shot);
      const after = decodePng(shot);
      assert.equal(await page.eval('tobrella.scene()'), scene);
      const d = compareImages(after, before, 0);
      assert.equal(d.badPixels, 0, `${scene}: ${d.badPixels} pixels differ after the context came back\n${page.console.slice(-12).join("\n")}`);
      assert.ok(page.console.some((l) => l.includes('the drawing surface is back')), page.console.slice(-10).join('\n'));
    }
  });
});

test('with the browser\'s storage full the game plays on with the child\'s choice, says so once, and saves again once there is room', async () => {
  // Other pages of the same site can fill the storage: everything but a few bytes is taken here,
  // and the sound switch's own entry is gone, so that no save of it fits.
  const fill = `(() => {
    localStorage.removeItem('tobrella:SoundOn');
    let n = 0;
    for (const size of [1 << 20, 1 << 16, 1 << 10, 64, 1]) {
      const chunk = 'x'.repeat(size);
      try { for (;;) localStorage.setItem('other:' + n++, chunk); } catch (e) { /* full at this size */ }
    }
    return n;
  })()`;
  const empty = `(() => {
    for (let i = localStorage.length - 1; i >= 0; i--) {
      const k = localStorage.key(i);
      if (k && k.startsWith('other:')) localStorage.removeItem(k);
    }
  })()`;
  const failures = (page) => page.console.filter((l) => l.includes('storage is full or switched off')).length;
  await withPage(async (page) => {
    await open(page, 'test&seed=1&net=off&start=MainScreen');
    await page.eval('tobrella.step(360)');
    assert.equal(await page.eval('localStorage.getItem("tobrella:SoundOn")'), 'true');
    assert.ok(await page.eval(fill) > 10);
    await tap(page, 590, 941);  // the settings button
    await page.eval('tobrella.step(90)');
    const before = events(await page.eval('tobrella.events()')).length;
    await tap(page, 443, 458);  // the sound switch: off, which cannot be kept
    await page.eval('tobrella.step(30)');
    await tap(page, 443, 458);  // on
    await page.eval('tobrella.step(30)');
    await tap(page, 443, 458);  // off
    await page.eval('tobrella.step(30)');
    assert.equal(failures(page), 1, page.console.slice(-10).join('\n'));
    assert.equal(await page.eval('tobrella.scene()'), 'MainScreen');
    // The choice holds for this visit: the effects are turned down.
    const after = events(await page.eval('tobrella.events()')).slice(before);
    assert.ok(after.some((l) => l.includes('"kind":"volume","target":"effects","value":0.001')), after.join('\n'));

    await page.eval(empty);
    await tap(page, 443, 458);  // on: there is room again
    await page.eval('tobrella.step(30)');
    await tap(page, 443, 458);  // off
    await page.eval('tobrella.step(30)');
    assert.ok(page.console.some((l) => l.includes("the browser's storage saved again")), page.console.slice(-10).join('\n'));
    assert.equal(failures(page), 1);
    assert.equal(await page.eval('localStorage.getItem("tobrella:SoundOn")'), 'false');
  });
});
