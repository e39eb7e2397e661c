// The web build in a real browser: Debian's Chromium, headless, driven over the DevTools protocol
// (puppeteer-core, which never downloads a browser of its own). The page and the stand-in server
// run on this machine; the test plays as a person would, typing and clicking into the canvas (the
// page's inspector, opened with ?inspect, tells where the controls are) and into the page's own
// sign-in form on a phone. Run by scripts/web-test, which sets the paths below.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run scripts/web-test)`);
  return value;
}

const WEB_DIR = setting("VANDOR_WEB_DIR");
const SERVER_EXE = setting("VANDOR_SERVER_EXE");
const ARTIFACTS = setting("VANDOR_ARTIFACTS_DIR");
const SOURCE = setting("VANDOR_SOURCE_DIR");
const requireModule = createRequire(path.join(setting("VANDOR_WEB_TEST_MODULES"), "package.json"));
const puppeteer = requireModule("puppeteer-core");
const { PNG } = requireModule("pngjs");

// The first frame of the login screen, from opening the page, on this machine.
const FIRST_FRAME_TARGET_MS = 3000;

// --- processes ------------------------------------------------------------------------------------

const children = [];

// Starts a program and waits for the line that says it is ready; resolves with the line's match.
function startProcess(command, args, readyPattern, what) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"] });
    children.push(child);
    let seen = "";
    const timer = setTimeout(() => reject(new Error(`${what} did not start:\n${seen}`)), 20000);
    const onData = (chunk) => {
      seen += chunk.toString();
      const m = readyPattern.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve(m);
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} ended (${code}):\n${seen}`));
    });
  });
}

function findChromium() {
  if (process.env.VANDOR_CHROMIUM) return process.env.VANDOR_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error("no chromium on PATH (scripts/setup installs Debian's); VANDOR_CHROMIUM names another");
}

// --- the browser and the page ----------------------------------------------------------------------

let browser;
let siteUrl;
let pageUrl;
const consoleErrors = [];

before(async () => {
  const dbDir = fs.mkdtempSync(path.join(os.tmpdir(), "vandor-web-test-"));
  const [, site] = await startProcess(
    process.execPath,
    [path.join(SOURCE, "scripts/web-serve"), WEB_DIR, "0"],
    /serving (http:\/\/127\.0\.0\.1:\d+\/)/,
    "the page server"
  );
  const [, ws] = await startProcess(
    SERVER_EXE,
    ["--address", "127.0.0.1", "--port", "0", "--db", path.join(dbDir, "server.db"), "--content", SOURCE,
     "--pbkdf2-iterations", "1000"],
    /listening on (ws:\/\/\S+)/,
    "the stand-in server"
  );
  siteUrl = site;
  pageUrl = `${site}?inspect=1&server=${encodeURIComponent(ws)}`;

  const args = [
    "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-default-apps",
    // No GPU here: WebGL runs on the software rasteriser.
    "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
  ];
  // Chromium refuses to start as root with its sandbox on; users are never root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  for (const child of children) child.kill("SIGTERM");
});

// A page of the game; every console error and script error of it is kept for the last test.
async function openGame(context, { device, query = "" } = {}) {
  const page = await context.newPage();
  if (device) await page.emulate(device);
  else await page.setViewport({ width: 1280, height: 720 });
  page.on("console", (m) => {
    if (m.type() === "error") consoleErrors.push(`${m.text()} (${m.location()?.url ?? ""})`);
  });
  page.on("pageerror", (e) => consoleErrors.push(`script error: ${e.message}`));
  await page.goto(pageUrl + query);
  return page;
}

function inspect(page, query = {}) {
  return page.evaluate((q) => (window.vandorInspect ? window.vandorInspect(q) : []), query);
}

// Polls until `probe` gives something truthy; fails with `what` after the time limit.
async function waitFor(what, probe, ms = 15000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function control(page, query, what = JSON.stringify(query)) {
  return waitFor(what, async () => (await inspect(page, query))[0]);
}

// The game takes input once per frame, and a click may switch the keyboard between text and keys
// (focus on a field or a button): give it the frames a person's next keystroke would.
async function frames(page, n = 3) {
  await page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : resolve());
        next(count);
      }),
    n
  );
}

async function clickAt(page, c) {
  await page.mouse.click(c.x + c.w / 2, c.y + c.h / 2);
  await frames(page);
}

async function click(page, query) {
  await clickAt(page, await control(page, query));
}

async function loginScreenReady(page) {
  await control(page, { name: "StatusLabel", text: "Conectado" }, "the login screen to connect");
  await control(page, { name: "UsernameEdit" }, "the login form");
}

// Types into the focused control of the canvas, as a keyboard does.
async function typeLine(page, text) {
  await page.keyboard.type(text, { delay: 5 });
  await page.keyboard.press("Enter");
}

async function screenshot(page, name) {
  const file = path.join(ARTIFACTS, name);
  await page.screenshot({ path: file });
  return PNG.sync.read(fs.readFileSync(file));
}

// Distinct colours on a coarse grid of the picture.
function colours(png) {
  const seen = new Set();
  for (let y = 0; y < png.height; y += 16)
    for (let x = 0; x < png.width; x += 16) seen.add(pixel(png, x, y).join(","));
  return seen.size;
}

function pixel(png, x, y) {
  const i = (png.width * Math.round(y) + Math.round(x)) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

// The game screen ("Game") has opened; the character the server entered the world with.
async function gameEntered(page) {
  const shown = await waitFor("the game screen", async () => {
    const s = await page.evaluate(() => window.vandorScene());
    return s.scene === "Game" ? s : null;
  });
  return shown.selected_char_id;
}

// --- the tests --------------------------------------------------------------------------------------

let desktop; // one browser profile for the desktop player: storage survives its reloads
let page;
let characterId = 0;

test("the login screen renders in the canvas soon after the page opens", async () => {
  desktop = await browser.createBrowserContext();
  page = await openGame(desktop);
  const firstFrameMs = await page.waitForFunction(
    () => window.vandorInspect && window.vandorInspect({ name: "MainMenu" }).length > 0 ? performance.now() : 0,
    { polling: "raf", timeout: 20000 }
  ).then((h) => h.jsonValue());
  await loginScreenReady(page);

  const png = await screenshot(page, "web_login.png");
  assert.equal(png.width, 1280);
  assert.equal(png.height, 720);
  const panel = await control(page, { name: "CenterPanel" });
  const field = await control(page, { name: "UsernameEdit" });
  const submit = await control(page, { name: "SubmitButton" });
  // Known places: the backdrop in the corner, the panel around the form, the field inside it.
  const corner = pixel(png, 4, png.height - 4);
  const inPanel = pixel(png, panel.x + 6, panel.y + panel.h / 2);
  const inField = pixel(png, field.x + field.w - 8, field.y + field.h / 2);
  assert.ok(Math.max(...corner) < 60, `backdrop ${corner}`);
  assert.notDeepEqual(inPanel, corner, "the panel is drawn over the backdrop");
  assert.notDeepEqual(inField, inPanel, "the field is drawn inside the panel");
  // The submit button's gold caption: some pixel in it is clearly more red than blue.
  let gold = 0;
  for (let x = submit.x; x < submit.x + submit.w; x += 1) {
    const [r, , b] = pixel(png, x, submit.y + submit.h / 2);
    if (r > 150 && r - b > 60) gold += 1;
  }
  assert.ok(gold > 3, "the submit button shows its caption");

  const sizes = {
    wasm_bytes: fs.statSync(path.join(WEB_DIR, "vandor.wasm")).size,
    js_bytes: fs.statSync(path.join(WEB_DIR, "vandor.js")).size,
    content_bytes: fs.statSync(path.join(WEB_DIR, "vandor.data")).size,
    first_login_frame_ms: Math.round(firstFrameMs),
  };
  fs.writeFileSync(path.join(ARTIFACTS, "web_figures.json"), JSON.stringify(sizes, null, 2) + "\n");
  console.log(`web figures: ${JSON.stringify(sizes)}`);
  assert.ok(firstFrameMs < FIRST_FRAME_TARGET_MS, `first frame of the login screen after ${firstFrameMs} ms`);
});

test("a registration typed into the canvas reaches character selection, and a character is created", async () => {
  await click(page, { name: "TabRegister" });
  await click(page, { name: "UsernameEdit" });
  await typeLine(page, "viajante");
  await typeLine(page, "senha segura"); // Enter in the password field submits
  await control(page, { text: "Nenhum personagem criado ainda." }, "character selection");
  await screenshot(page, "web_class_select.png");

  await click(page, { text: "＋  Novo Personagem" });
  await control(page, { name: "NameEdit" });
  await page.keyboard.type("Andarilha", { delay: 5 });
  const buttons = await inspect(page, {});
  const create = buttons.find((b) => b.type === "Button" && b.text.startsWith(" Jogar como "));
  assert.ok(create, "the create-and-play button");
  await clickAt(page, create);
  characterId = await gameEntered(page);
  assert.ok(characterId > 0);
  // The world arrives by chunks: it is drawn once the picture has more than a few colours.
  await waitFor("the world to be drawn", async () => colours(await screenshot(page, "web_game.png")) > 50);
});

test("a login typed into the canvas after a reload selects the character", async () => {
  await page.reload();
  await loginScreenReady(page);
  await click(page, { name: "UsernameEdit" });
  await typeLine(page, "viajante");
  await typeLine(page, "senha segura");
  await control(page, { text: "Andarilha" }, "the character in the list");
  await click(page, { text: " Jogar" });
  assert.equal(await gameEntered(page), characterId);
});

test("a setting survives a reload of the page", async () => {
  await page.reload();
  await loginScreenReady(page);
  await click(page, { name: "MuteButton" });
  await control(page, { name: "MuteButton", text: "Som OFF" });
  // The page writes user:// to its browser storage shortly after each change.
  await page.evaluate(() => Module.vandorUserStorage.flush());
  await page.reload();
  await loginScreenReady(page);
  await control(page, { name: "MuteButton", text: "Som OFF" }, "the saved mute after the reload");
});

test("the page records a highlight when the game asks for one", async () => {
  assert.equal(await page.evaluate(() => window.gdRecorderInit()), true);
  assert.equal(await page.evaluate(() => window.gdRecorderSave(Date.now(), "chefe derrotado", 1000, 200, "{}")), true);
  const link = await page.waitForSelector("#highlight-list a", { timeout: 15000 });
  assert.equal(await link.evaluate((a) => a.textContent), "Baixar destaque: chefe derrotado");
  const size = await link.evaluate(async (a) => (await (await fetch(a.href)).blob()).size);
  assert.ok(size > 0, "the highlight holds video");
});

test("on a phone the page's own form signs up and logs in", async () => {
  // One game at a time: the software rasteriser here is shared by all pages.
  await desktop.close();
  const phone = await browser.createBrowserContext();
  // A phone's browser: its agent, touch and screen, at a pixel ratio of 2 (the software
  // rasteriser here draws a full 3x phone screen slowly).
  const phoneModel = puppeteer.KnownDevices["Pixel 5"];
  const device = { ...phoneModel, viewport: { ...phoneModel.viewport, deviceScaleFactor: 2 } };
  let mobile = await openGame(phone, { device, query: "&utm_source=teste" });
  await mobile.waitForSelector("#auth:not([hidden])", { timeout: 15000 });
  assert.deepEqual(await inspect(mobile, { name: "UsernameEdit" }), [], "the canvas's own form stays hidden");
  // The page remembered where the player came from; the registration carries it.
  const origin = await mobile.evaluate(() => localStorage.getItem("vandor_signup_origin"));
  assert.equal(JSON.parse(origin).utm_source, "teste");

  await mobile.tap("#auth-tab-register");
  await mobile.type("#auth-username", "andante");
  await mobile.type("#auth-password", "outra senha");
  await mobile.type("#auth-email", "andante@exemplo.com");
  await mobile.tap("#auth-submit");
  await control(mobile, { text: "Nenhum personagem criado ainda." }, "character selection on the phone");
  assert.equal(await mobile.$eval("#auth", (e) => e.hidden), true, "the page form goes away");
  await screenshot(mobile, "web_phone_class_select.png");

  // A wrong password: the server's refusal shows in the page form, which can be sent again.
  await mobile.close();
  mobile = await openGame(phone, { device });
  await mobile.waitForSelector("#auth:not([hidden])", { timeout: 15000 });
  await mobile.type("#auth-username", "andante");
  await mobile.type("#auth-password", "errada");
  await mobile.tap("#auth-submit");
  await mobile.waitForSelector("#auth-error:not([hidden])", { timeout: 15000 });
  const refusal = await mobile.$eval("#auth-error", (e) => e.textContent);
  assert.ok(refusal.length > 0, "the refusal is shown");
  assert.equal(await mobile.$eval("#auth-submit", (e) => e.disabled), false);
  await screenshot(mobile, "web_phone_refused.png");

  await mobile.$eval("#auth-password", (e) => (e.value = ""));
  await mobile.type("#auth-password", "outra senha");
  await mobile.tap("#auth-submit");
  await control(mobile, { text: "Nenhum personagem criado ainda." }, "character selection after the login");
  await phone.close();
});

// Runs a probe page (tests/web/*_probe.cpp) and gives back its lines; every check must pass.
async function runProbe(name, query = "") {
  const context = await browser.createBrowserContext();
  const probe = await context.newPage();
  const lines = [];
  probe.on("console", (m) => {
    if (m.text().startsWith("probe: ")) lines.push(m.text());
  });
  probe.on("pageerror", (e) => consoleErrors.push(`script error: ${e.message}`));
  await probe.goto(`${siteUrl}test/${name}.html${query}`);
  await waitFor(`${name} to finish`, () => lines.some((l) => l.startsWith("probe: done")), 30000);
  await context.close();
  assert.deepEqual(lines.filter((l) => !l.startsWith("probe: ok")), ["probe: done 0 failed"]);
  return lines;
}

test("the page bridge works against a real page", async () => {
  const lines = await runProbe("page_bridge_probe");
  assert.ok(lines.length > 20, `${lines.length} checks`);
});

test("the browser's WebSocket client keeps the desktop's states, limits and close codes", async () => {
  // A server that does what the probe asks of it.
  const { WebSocketServer } = requireModule("ws");
  const server = new WebSocketServer({ host: "127.0.0.1", port: 0 });
  await new Promise((resolve) => server.on("listening", resolve));
  let open = 0;
  server.on("connection", (socket) => {
    open += 1;
    socket.on("close", () => (open -= 1));
    socket.on("message", (data) => {
      const text = data.toString();
      if (text.startsWith("echo:")) socket.send(text.slice(5));
      else if (text === "close") socket.close(4001, "até logo");
      else if (text === "small-then-big") {
        socket.send("small");
        socket.send("x".repeat(2048));
      }
    });
  });
  try {
    const address = `ws://127.0.0.1:${server.address().port}/`;
    const lines = await runProbe("websocket_probe", `?server=${encodeURIComponent(address)}`);
    assert.ok(lines.length > 12, `${lines.length} checks`);
    // The connection given up while connecting was closed once it opened, like every other.
    await waitFor("the server's connections to end", () => open === 0, 5000);
  } finally {
    server.close();
  }
});

test("the browser console shows no error", async () => {
  assert.deepEqual(consoleErrors, []);
});
