// Browser benchmarks (not tests): headless Chromium on the built page from a server on
// 127.0.0.1. Prints the program's sizes (raw and gzip), page load to first frame (first visit,
// a visit with the service worker's cache, and with every file fetched before the first frame),
// each scene's frame time (one step and its picture, the GPU finished, performance.now around
// it) and the peak JS heap and WebAssembly memory.
//
//   node bench/web_bench.mjs [SITE]      (scripts/web --bench builds and runs it)
//   TB_BENCH_FRAMES=N                    frames measured per scene (default 120)
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { Browser } from '../tests/web/cdp.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const site = resolve(process.argv[2] || join(root, 'build-web', 'site'));
const frames = Number(process.env.TB_BENCH_FRAMES || 120);

const port = await new Promise((ok) => {
  const s = createServer();
  s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => ok(p)); });
});
const server = spawn('python3', [join(root, 'web', 'serve.py'), site, String(port), '--quiet'], { stdio: 'ignore' });
const origin = `http://127.0.0.1:${port}`;
for (let i = 0; i < 100; i++) {
  try { if ((await fetch(origin + '/files.json')).ok) break; } catch (e) { /* not up yet */ }
  await new Promise((r) => setTimeout(r, 100));
}

const kb = (n) => (n / 1024).toFixed(1) + ' KiB';
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };

try {
  console.log('program size (raw / gzip -9):');
  let rawAll = 0, gzAll = 0;
  for (const f of ['tobrella.wasm', 'tobrella.js', 'page.js', 'index.html', 'sw.js']) {
    const b = readFileSync(join(site, f));
    const gz = gzipSync(b, { level: 9 }).length;
    rawAll += b.length;
    gzAll += gz;
    console.log(`  ${f.padEnd(14)} ${kb(b.length).padStart(12)} ${kb(gz).padStart(12)}`);
  }
  console.log(`  ${'all'.padEnd(14)} ${kb(rawAll).padStart(12)} ${kb(gzAll).padStart(12)}`);
  const listing = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8'));
  for (const p of listing.packs) console.log(`  ${p.name.padEnd(14)} ${kb(p.size).padStart(12)} (${p.files.length} files)`);

  console.log('\npage load to first frame (navigation start to the first painted frame):');
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    const load = async (query) => {
      await page.goto(`${origin}/?${query}`);
      await page.eval('tobrella.ready()');
      return page.eval('tobrella.timing');
    };
    const first = await load('net=off');
    console.log(`  first visit, files in two groups: ${first.firstFramePainted.toFixed(0)} ms (all files in at ${first.allFiles.toFixed(0)} ms)`);
    await page.eval('tobrella.cached()');
    await new Promise((r) => setTimeout(r, 500));
    const warm = await load('net=off');
    console.log(`  next visit (service worker):      ${warm.firstFramePainted.toFixed(0)} ms (all files in at ${warm.allFiles.toFixed(0)} ms)`);
    const one = await load('net=off&onegroup');
    console.log(`  every file before the first frame: ${one.firstFramePainted.toFixed(0)} ms`);
  } finally {
    await browser.close();
  }

  console.log(`\nframe time per scene (one step and its picture, GPU finished; ${frames} frames after 60):`);
  const b2 = await Browser.launch();
  let peakJs = 0, peakWasm = 0, worst = 0;
  try {
    const page = await b2.newPage();
    await page.goto(`${origin}/?test&net=off`);
    await page.eval('tobrella.ready()');
    const scenes = await page.eval('tobrella.scenes()');
    console.log(`  ${'scene'.padEnd(24)} ${'median'.padStart(8)} ${'p95'.padStart(8)} ${'max'.padStart(8)}`);
    for (const scene of ['Loading_Screen', ...scenes.filter((s) => s !== 'Loading_Screen')]) {
      await page.goto(`${origin}/?test&net=off&seed=1${scene === 'Loading_Screen' ? '' : '&start=' + scene}`);
      await page.eval('tobrella.ready()');
      const times = await page.eval(`tobrella.benchFrames(60, ${frames})`);
      const heap = await page.send('Runtime.getHeapUsage');
      const mem = await page.eval('tobrella.heap()');
      peakJs = Math.max(peakJs, heap.usedSize);
      peakWasm = Math.max(peakWasm, mem.wasm);
      const med = pct(times, 0.5), p95 = pct(times, 0.95), max = Math.max(...times);
      worst = Math.max(worst, p95);
      console.log(`  ${scene.padEnd(24)} ${med.toFixed(2).padStart(8)} ${p95.toFixed(2).padStart(8)} ${max.toFixed(2).padStart(8)}  ms`);
    }
  } finally {
    await b2.close();
  }
  console.log(`\npeak JS heap ${kb(peakJs)}, peak WebAssembly memory ${kb(peakWasm)}; worst p95 frame ${worst.toFixed(2)} ms`);
} finally {
  server.kill();
}
