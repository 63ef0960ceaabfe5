// scripts/serve-web.sh: the headers a cross-origin isolated page needs, exact
// MIME types, gzip only when accepted, revalidation, and nothing served from
// outside its folder.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm, symlink, writeFile, utimes } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { after, before, describe, test } from 'node:test';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const script = path.join(top, 'scripts/serve-web.sh');

// Starts the server; resolves with {child, url} once it printed its URL, or
// with {child, code, stderr} when it exits first.
function start(dir, port) {
  return new Promise((resolve, reject) => {
    const child = spawn(script, [dir, String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    const timer = setTimeout(() => { child.kill(); reject(new Error(`serve-web.sh printed no URL in 10 s: ${out} ${err}`)); }, 10_000);
    child.stdout.on('data', d => {
      out += d;
      const m = out.match(/^serving .* on (http:\/\/127\.0\.0\.1:\d+\/)$/m);
      if (m) { clearTimeout(timer); resolve({ child, url: m[1], line: out.trim() }); }
    });
    child.stderr.on('data', d => { err += d; });
    child.on('exit', code => { clearTimeout(timer); resolve({ child, code, stderr: err }); });
  });
}

function stop(child) {
  return new Promise(resolve => {
    if (child.exitCode !== null) { resolve(); return; }
    child.on('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

// A GET whose path goes out exactly as written (no normalising of "..").
function get(base, rawPath, headers = {}) {
  const u = new URL(base);
  return new Promise((resolve, reject) => {
    const rq = http.request({ host: u.hostname, port: u.port, path: rawPath, headers, agent: false }, res => {
      const chunks = [];
      res.on('data', c => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    rq.on('error', reject);
    rq.end();
  });
}

describe('serve-web.sh', () => {
  let root, page, server;
  const text = 'let notes = [' + '64, 67, 71, '.repeat(2000) + '];\n';

  before(async () => {
    root = await mkdtemp(path.join(tmpdir(), 'fretline-serve-'));
    page = path.join(root, 'page');
    await mkdir(path.join(page, 'sub'), { recursive: true });
    await writeFile(path.join(root, 'secret.txt'), 'outside the page folder');
    const files = {
      'index.html': '<!doctype html><title>t</title>' + '<p>strings</p>'.repeat(200),
      'game.js': text,
      'game.wasm': Buffer.concat([Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]), Buffer.alloc(20000)]),
      'game.data': Buffer.alloc(30000, 7),
      'tracks.json': JSON.stringify({ rows: Array(300).fill('Ode to Joy') }),
      'app.webmanifest': JSON.stringify({ name: 'x', display: 'fullscreen' }),
      'icon.svg': '<svg xmlns="http://www.w3.org/2000/svg"/>',
      'icon.png': Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      'sub/index.html': '<p>sub</p>',
    };
    for (const [name, body] of Object.entries(files)) await writeFile(path.join(page, name), body);
    await symlink(path.join(root, 'secret.txt'), path.join(page, 'out.txt'));
    await symlink(root, path.join(page, 'outdir'));
    await symlink(path.join(page, 'game.js'), path.join(page, 'alias.js'));
    server = await start(page, 0);
    assert.ok(server.url, `the server started: ${server.stderr}`);
  });
  after(async () => {
    if (server?.child) await stop(server.child);
    await rm(root, { recursive: true, force: true });
  });

  test('prints the folder and the URL it serves, on 127.0.0.1', () => {
    assert.match(server.line, new RegExp(`^serving ${page.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} on http://127\\.0\\.0\\.1:\\d+/$`));
  });

  test('each file type has its MIME type and the isolation headers', async () => {
    const cases = [
      ['/', 'text/html; charset=utf-8'],
      ['/index.html', 'text/html; charset=utf-8'],
      ['/game.js', 'text/javascript; charset=utf-8'],
      ['/game.wasm', 'application/wasm'],
      ['/game.data', 'application/octet-stream'],
      ['/tracks.json', 'application/json'],
      ['/app.webmanifest', 'application/manifest+json'],
      ['/icon.svg', 'image/svg+xml'],
      ['/icon.png', 'image/png'],
      ['/sub/', 'text/html; charset=utf-8'],
    ];
    for (const [p, type] of cases) {
      const r = await get(server.url, p);
      assert.equal(r.status, 200, p);
      assert.equal(r.headers['content-type'], type, p);
      assert.equal(r.headers['cross-origin-opener-policy'], 'same-origin', p);
      assert.equal(r.headers['cross-origin-embedder-policy'], 'require-corp', p);
      assert.equal(r.headers['cross-origin-resource-policy'], 'same-origin', p);
      assert.equal(r.headers['cache-control'], 'no-cache', p);
      assert.equal(Number(r.headers['content-length']), r.body.length, p);
    }
  });

  test('gzip only for a client that accepts it, with its own length', async () => {
    const plain = await get(server.url, '/game.js');
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.equal(plain.body.toString(), text);
    assert.equal(plain.headers.vary, 'Accept-Encoding');

    for (const accept of ['gzip', 'gzip, deflate, br', 'br;q=1, gzip;q=0.5', '*']) {
      const z = await get(server.url, '/game.js', { 'Accept-Encoding': accept });
      assert.equal(z.headers['content-encoding'], 'gzip', accept);
      assert.equal(Number(z.headers['content-length']), z.body.length, accept);
      assert.ok(z.body.length < text.length / 10, `${accept}: ${z.body.length} bytes compressed`);
      assert.equal(gunzipSync(z.body).toString(), text, accept);
      assert.equal(z.headers.vary, 'Accept-Encoding', accept);
    }
    for (const accept of ['gzip;q=0', 'br', 'identity']) {
      const r = await get(server.url, '/game.js', { 'Accept-Encoding': accept });
      assert.equal(r.headers['content-encoding'], undefined, accept);
      assert.equal(r.body.toString(), text, accept);
    }
    const wasm = await get(server.url, '/game.wasm', { 'Accept-Encoding': 'gzip' });
    assert.equal(wasm.headers['content-encoding'], 'gzip');
    assert.equal(gunzipSync(wasm.body).length, 20008);
    // already compressed
    const png = await get(server.url, '/icon.png', { 'Accept-Encoding': 'gzip' });
    assert.equal(png.headers['content-encoding'], undefined);
    assert.equal(png.body.length, 8);
  });

  test('an unchanged file revalidates to a 304; a changed one is sent again', async () => {
    const file = path.join(page, 'tracks.json');
    for (const accept of [{}, { 'Accept-Encoding': 'gzip' }]) {
      const first = await get(server.url, '/tracks.json', accept);
      assert.ok(first.headers.etag, 'an ETag is sent');
      const again = await get(server.url, '/tracks.json', { ...accept, 'If-None-Match': first.headers.etag });
      assert.equal(again.status, 304);
      assert.equal(again.body.length, 0);
      assert.equal(again.headers['cross-origin-embedder-policy'], 'require-corp');
    }
    const plainTag = (await get(server.url, '/tracks.json')).headers.etag;
    const gzTag = (await get(server.url, '/tracks.json', { 'Accept-Encoding': 'gzip' })).headers.etag;
    assert.notEqual(plainTag, gzTag, 'the two encodings are told apart');
    // a plain client never gets a 304 for the gzip bytes' tag
    assert.equal((await get(server.url, '/tracks.json', { 'If-None-Match': gzTag })).status, 200);

    await writeFile(file, JSON.stringify({ rows: ['Greensleeves'] }));
    await utimes(file, new Date(), new Date(Date.now() + 5000));
    for (const accept of [{}, { 'Accept-Encoding': 'gzip' }]) {
      const tag = accept['Accept-Encoding'] ? gzTag : plainTag;
      const r = await get(server.url, '/tracks.json', { ...accept, 'If-None-Match': tag });
      assert.equal(r.status, 200);
      const body = r.headers['content-encoding'] === 'gzip' ? gunzipSync(r.body) : r.body;
      assert.equal(body.toString(), JSON.stringify({ rows: ['Greensleeves'] }), 'the new content, not a cached copy');
    }
  });

  test('nothing outside the folder is served', async () => {
    const cases = [
      ['/../secret.txt', 403],
      ['/sub/../../secret.txt', 403],
      ['/%2e%2e/secret.txt', 403],
      ['/%2E%2E/secret.txt', 403],
      ['/sub/%2e%2e/%2e%2e/secret.txt', 403],
      ['/..%2fsecret.txt', 403],
      ['/sub%2f..%2f..%2fsecret.txt', 403],
      ['/..%5csecret.txt', 400],
      ['/out.txt', 403], // a symlink to a file outside
      ['/outdir/secret.txt', 403], // through a symlinked folder outside
      ['/outdir/', 403],
      ['/secret.txt%00.html', 400],
      ['/%ff', 400],
      ['/missing.js', 404],
      ['/sub', 301],
    ];
    for (const [p, status] of cases) {
      const r = await get(server.url, p);
      assert.equal(r.status, status, p);
      assert.ok(!r.body.toString().includes('outside the page folder'), `${p} leaked the file`);
    }
    assert.equal((await get(server.url, '/sub')).headers.location, '/sub/');
    const alias = await get(server.url, '/alias.js');
    assert.equal(alias.status, 200, 'a symlink that stays inside the folder is served');
    assert.equal(alias.body.toString(), text);
  });

  test('a missing folder, a taken port or a bad port is refused with a clear message', async () => {
    const missing = await start(path.join(root, 'no-such-page'), 0);
    assert.equal(missing.code, 2);
    assert.match(missing.stderr, /no such directory: .*no-such-page/);

    const port = new URL(server.url).port;
    const taken = await start(page, port);
    assert.equal(taken.code, 1);
    assert.match(taken.stderr, new RegExp(`port ${port} is already in use`));

    const bad = await start(page, 'eighty');
    assert.equal(bad.code, 2);
    assert.match(bad.stderr, /not a port number: eighty/);
  });
});
