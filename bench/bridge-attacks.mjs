// The bridge attacked as a hostile page would, each figure against the same bridge unattacked in
// the same run: its resident memory under a page that asks and never reads, an allowed page's
// search time beside a font flood and beside a page sorting a million rows, where demo-page
// handshakes and never-activated handshakes leave an allowed origin's places.
// usage: node bridge-attacks.mjs BUILD_DIR [WEBHOST]  (WEBHOST: another bridge binary to attack
// with the same harness, e.g. an older build; the build's own by default)
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const [buildDir, webhostArg] = process.argv.slice(2);
const tool = (name) => path.join(buildDir, 'tools', name, name);
const webhost = webhostArg ?? path.join(buildDir, 'web/velkan-webhost');
const ALLOWED = 'https://allowed.example';
const OTHER = 'https://other.example';
const SEARCH_WAIT_MS = 180000;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velkan-attacks-'));
const children = [];

function start(program, args, pattern) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
    children.push(child);
    let output = '';
    const look = (chunk) => {
      output += chunk;
      const match = output.match(pattern);
      if (match) resolve({ child, match });
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => reject(new Error(`${program} exited with ${code}:\n${output}`)));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const rssMb = (pid) => Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)[1]) / 1024;

// A masked client frame.
function frame(opcode, payload) {
  const body = Buffer.from(payload);
  const head = body.length < 126 ? Buffer.from([0x80 | opcode, 0x80 | body.length])
    : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 126]), Buffer.from([body.length >> 8, body.length & 0xff])]);
  const mask = crypto.randomBytes(4);
  const masked = Buffer.alloc(body.length);
  for (let i = 0; i < body.length; i += 1) masked[i] = body[i] ^ mask[i % 4];
  return Buffer.concat([head, mask, masked]);
}
const text = (object) => frame(0x1, JSON.stringify(object));

// A page's control, by hand: messages as they come, or none read at all.
function openControl(port, origin, { read = true } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const messages = [];
    const waiters = [];
    let buffer = Buffer.alloc(0);
    let upgraded = false;
    const control = {
      socket, messages,
      send: (object) => socket.write(text(object)),
      // A search that never ends is a finding, not a wait without end.
      waitFor: (type) => new Promise((done, fail) => {
        const found = messages.find((m) => m.type === type);
        if (found) { done(found); return; }
        waiters.push({ type, done });
        setTimeout(() => fail(new Error(`no ${type} from the bridge within ${SEARCH_WAIT_MS / 1000} s`)), SEARCH_WAIT_MS).unref();
      }),
      close: () => socket.destroy(),
    };
    socket.on('error', () => {});
    socket.on('close', () => { if (messages.length === 0) resolve(null); });
    socket.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      if (!upgraded) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0) return;
        const status = buffer.subarray(0, 12).toString();
        buffer = buffer.subarray(end + 4);
        upgraded = status.startsWith('HTTP/1.1 101');
        if (!upgraded) { socket.destroy(); resolve(null); return; }
        if (!read) { resolve(control); socket.pause(); return; }
      }
      while (buffer.length >= 2) {
        let length = buffer[1] & 0x7f;
        let head = 2;
        if (length === 126) { if (buffer.length < 4) return; length = buffer.readUInt16BE(2); head = 4; }
        else if (length === 127) { if (buffer.length < 10) return; length = Number(buffer.readBigUInt64BE(2)); head = 10; }
        if (buffer.length < head + length) return;
        // A session's first message is its hello; a bridge without a place opens and closes.
        if ((buffer[0] & 0x0f) === 0x8 && messages.length === 0) { socket.destroy(); resolve(null); return; }
        if ((buffer[0] & 0x0f) === 0x1) {
          const message = JSON.parse(buffer.subarray(head, head + length).toString());
          if (messages.length === 0) resolve(control);
          messages.push(message);
          for (let i = waiters.length - 1; i >= 0; i -= 1) {
            if (waiters[i].type === message.type) { waiters[i].done(message); waiters.splice(i, 1); }
          }
        }
        buffer = buffer.subarray(head + length);
      }
    });
    socket.write(`GET /control HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}\r\nOrigin: ${origin}\r\n\r\n`);
    setTimeout(() => reject(new Error('no handshake answer')), 30000).unref();
  });
}

// The demo page's controls are counted apart only by a bridge that knows --demo; an older one
// allows them always.
const knowsDemo = execFileSync(webhost, ['--help'], { encoding: 'utf8' }).includes('--demo');

async function bridge(appServer, extra = []) {
  const { child, match } = await start(webhost, ['--port', '0', '--app-server', appServer, '--allow-origin', ALLOWED,
    '--allow-origin', OTHER, ...extra], /serving http:\/\/127\.0\.0\.1:(\d+)\//);
  return { child, port: Number(match[1]) };
}

// A bridge busy inside one handler cannot see SIGTERM: killed after five seconds.
function stop(child) {
  child.kill('SIGTERM');
  const kill = setTimeout(() => child.kill('SIGKILL'), 5000);
  return new Promise((resolve) => child.once('exit', () => { clearTimeout(kill); resolve(); }));
}

// An allowed page's search from activation until the bridge says it is idle, in seconds.
async function allowedSearch(port, param) {
  const page = await openControl(port, ALLOWED);
  const started = performance.now();
  page.send({ type: 'activate', props: { param, search: 'mp3' } });
  await page.waitFor('searchidle');
  const seconds = (performance.now() - started) / 1000;
  const rows = page.messages.filter((m) => m.type === 'state').at(-1)?.rowCount ?? 0;
  page.close();
  return { seconds, rows };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function unreadAttack(appServer) {
  const floods = {
    'server-information requests for row -1': text({ type: 'serverinfo', row: -1, gen: 0 }),
    'pings': frame(0x9, 'p'.repeat(125)),
    'connect requests for row -1': text({ type: 'connect', row: -1, gen: 0 }),
  };
  for (const [what, message] of Object.entries(floods)) {
    const { child, port } = await bridge(appServer);
    await sleep(500);
    const before = rssMb(child.pid);
    const page = await openControl(port, ALLOWED, { read: false });
    page.send({ type: 'activate', props: {} });
    const burst = Buffer.concat(Array(10000).fill(message));
    // A million queued at once; then as long as the bridge keeps taking them, up to a minute.
    for (let i = 0; i < 100; i += 1) page.socket.write(burst);
    const deadline = performance.now() + 60000;
    let left = -1;
    while (performance.now() < deadline && page.socket.writableLength !== left) {
      left = page.socket.writableLength;
      await sleep(2000);
    }
    const after = rssMb(child.pid);
    const taken = 1000000 - Math.floor(page.socket.writableLength / message.length);
    console.log(`unread attack, ${what}: bridge RSS ${before.toFixed(1)} MB idle, ${after.toFixed(1)} MB after ` +
      `a million sent, at most ${taken.toLocaleString('en')} of them taken (+${(after - before).toFixed(1)} MB)`);
    page.close();
    await stop(child);
  }
}

// The font the element names, as the bridge serves it.
function fontPathOf(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(`GET /velkanfilesearch.js HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`));
    let body = '';
    socket.on('data', (chunk) => { body += chunk; });
    socket.on('end', () => resolve(body.match(/url\('\$\{bridge\}(\/font\/[^']+)'\)/)?.[1] ?? '/font/NanumGothic.ttf'));
  });
}

// Local clients that ask for the font and never read its answer.
async function unreadFonts(appServer) {
  const { child, port } = await bridge(appServer);
  const fontPath = await fontPathOf(port);
  await sleep(500);
  const before = rssMb(child.pid);
  const clients = [];
  for (let i = 0; i < 200; i += 1) {
    clients.push(await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.write(`GET ${fontPath} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
        socket.pause();
        resolve(socket);
      });
      socket.on('error', () => resolve(socket));
    }));
  }
  await sleep(3000);
  const after = rssMb(child.pid);
  console.log(`200 clients ask for the font and never read: bridge RSS ${before.toFixed(1)} MB idle, ` +
    `${after.toFixed(1)} MB with them (+${(after - before).toFixed(1)} MB)`);
  for (const socket of clients) socket.destroy();
  await stop(child);
}

async function fontFlood(appServer, param) {
  const { child, port } = await bridge(appServer);
  const fontPath = await fontPathOf(port);
  const alone = [];
  for (let i = 0; i < 3; i += 1) alone.push((await allowedSearch(port, param)).seconds);
  let running = true;
  let fonts = 0;
  const loop = async () => {
    while (running) {
      await new Promise((resolve) => {
        const socket = net.connect(port, '127.0.0.1', () => socket.write(`GET ${fontPath} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`));
        socket.on('data', () => {});
        socket.on('close', () => { fonts += 1; resolve(); });
        socket.on('error', resolve);
      });
    }
  };
  const loops = Array.from({ length: 18 }, loop);
  const beside = [];
  for (let i = 0; i < 3; i += 1) beside.push((await allowedSearch(port, param)).seconds);
  running = false;
  await Promise.all(loops);
  console.log(`font flood: an allowed search ${median(alone).toFixed(2)} s alone (median of 3), ` +
    `${median(beside).toFixed(2)} s beside 18 font loops (${fonts} fonts served; ${(median(beside) / median(alone)).toFixed(2)}x, worst ${Math.max(...beside).toFixed(2)} s)`);
  await stop(child);
}

async function sortFlood(appServer, param) {
  const { child, port } = await bridge(appServer);
  const sorter = await openControl(port, OTHER);
  sorter.send({ type: 'activate', props: { param, search: 'sortrow' } });
  await sorter.waitFor('searchidle');
  const rows = sorter.messages.filter((m) => m.type === 'state').at(-1)?.rowCount ?? 0;
  const alone = [];
  for (let i = 0; i < 3; i += 1) alone.push((await allowedSearch(port, param)).seconds);
  let running = true;
  let sorts = 0;
  const flood = (async () => {
    // As fast as the bridge takes them: a burst whenever the socket has room.
    while (running) {
      for (let i = 0; i < 100; i += 1) sorter.send({ type: 'sort', column: sorts++ % 5, ascending: sorts % 2 === 0 });
      if (sorter.socket.destroyed) throw new Error('the bridge closed the sorting page');
      await new Promise((resolve) => {
        if (sorter.socket.writableLength === 0) { setImmediate(resolve); return; }
        sorter.socket.once('drain', resolve);
        sorter.socket.once('close', resolve);
      });
    }
  })();
  const beside = [];
  let unanswered = null;
  try {
    for (let i = 0; i < 3; i += 1) beside.push((await allowedSearch(port, param)).seconds);
  } catch (error) {
    unanswered = error.message;
  }
  running = false;
  // Not drained first: a bridge that sorts inside its reading may not read again for hours.
  sorter.close();
  await flood;
  if (unanswered) {
    console.log(`sort flood: an allowed search ${median(alone).toFixed(2)} s alone (median of 3); beside a page sending ` +
      `sorts of ${rows.toLocaleString('en')} rows (${sorts.toLocaleString('en')} sent): ${unanswered}`);
    await stop(child);
    return;
  }
  console.log(`sort flood: an allowed search ${median(alone).toFixed(2)} s alone (median of 3), ` +
    `${median(beside).toFixed(2)} s beside a page sending sorts of ${rows.toLocaleString('en')} rows ` +
    `(${sorts.toLocaleString('en')} sent; ${(median(beside) / median(alone)).toFixed(2)}x, worst ${Math.max(...beside).toFixed(2)} s)`);
  await stop(child);
}

async function places(appServer) {
  const { child, port } = await bridge(appServer, knowsDemo ? ['--demo'] : []);
  const demo = [];
  for (const host of ['127.0.0.1', 'localhost', '[::1]']) {
    for (let i = 0; i < 8; i += 1) demo.push(await openControl(port, `http://${host}:${port}`));
  }
  const allowed = [];
  for (const origin of [ALLOWED, OTHER]) {
    for (let i = 0; i < 8; i += 1) allowed.push(await openControl(port, origin));
  }
  const opened = (pages) => pages.filter(Boolean).length;
  console.log(`demo-page handshakes: ${opened(demo)} of 24 opened; then ${opened(allowed.slice(0, 8))} of one allowed ` +
    `origin's 8 and ${opened(allowed.slice(8))} of another's 8`);
  for (const page of [...demo, ...allowed]) page?.close();
  await sleep(500);
  const idle = [];
  for (let i = 0; i < 8; i += 1) idle.push(await openControl(port, ALLOWED, { read: false }));
  const started = performance.now();
  let back = null;
  while (performance.now() - started < 15000) {
    const page = await openControl(port, ALLOWED);
    if (page) { back = (performance.now() - started) / 1000; page.close(); break; }
    await sleep(250);
  }
  console.log(`8 never-activated handshakes: ${back === null ? 'no place back within 15 s' : `a place back after ${back.toFixed(1)} s`}`);
  for (const page of idle) page?.close();
  await stop(child);
}

async function main() {
  const folder = path.join(work, 'rows');
  fs.mkdirSync(folder);
  for (let i = 0; i < 100000; i += 1) fs.writeFileSync(path.join(folder, `sortrow${String(i).padStart(6, '0')}.dat`), '');
  const shares = [];
  for (let i = 0; i < 10; i += 1) shares.push('--share', `big${i}=${folder}`);
  const { match } = await start(tool('velkan-localnet'), ['--port', '0', '--peers', '60', '--seed', '7', ...shares],
    /^appserver 127\.0\.0\.1:(\d+)$/m);
  const appServer = `127.0.0.1:${match[1]}`;
  const param = execFileSync(tool('velkan-param'), ['encode', '-n', 'bench|tester|x|x|x|A|0|0'], { encoding: 'utf8' }).trim();
  console.log(`bridge: ${webhost}; load ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  await places(appServer);
  await unreadAttack(appServer);
  await unreadFonts(appServer);
  await fontFlood(appServer, param);
  await sortFlood(appServer, param);
}

try {
  await main();
} finally {
  for (const child of children) child.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
setTimeout(() => process.exit(0), 100).unref();
