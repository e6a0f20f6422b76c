// ombrix-mcp driven by the official MCP TypeScript SDK client on the simulated Mac. A client we
// did not write is the point: it checks the wire shapes our own unit tests could only assume.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import Ajv from "ajv";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { ErrorCode, McpError } from "@modelcontextprotocol/sdk/types.js";

const MCP = process.env.OMBRIX_MCP;
const COMPUTER = process.env.OMBRIX_COMPUTER;
assert.ok(MCP && COMPUTER, "OMBRIX_MCP and OMBRIX_COMPUTER name the programs under test");

const DISPLAY = { id: 1, bounds: [0, 0, 1440, 900], pixelWidth: 2880, main: true };

function writeScene(scene) {
  const path = join(mkdtempSync(join(tmpdir(), "ombrix-mcp-scene-")), "scene.json");
  writeFileSync(path, JSON.stringify(scene));
  return path;
}

// A session with ombrix-mcp; `scene` null means the built-in scene.
async function connect({ scene = null, args = [] } = {}) {
  const events = join(mkdtempSync(join(tmpdir(), "ombrix-mcp-events-")), "events.jsonl");
  const env = { ...process.env, OMBRIX_SIM_EVENTS: events };
  if (scene) env.OMBRIX_SIM_SCENE = writeScene(scene);
  const transport = new StdioClientTransport({ command: MCP, args, env, stderr: "inherit" });
  const client = new Client({ name: "ombrix-e2e", version: "1.0.0" });
  await client.connect(transport);
  return {
    client,
    call: (name, args = {}) => client.callTool({ name, arguments: args }),
    // Records of the simulated Mac's event log of one kind ("event", "action", ...).
    records: (kind) =>
      existsSync(events)
        ? readFileSync(events, "utf8").split("\n").filter(Boolean).map(JSON.parse)
            .filter((r) => r.record === kind)
        : [],
    close: () => client.close(),
  };
}

function jpegSize(jpeg) {
  assert.equal(jpeg.readUInt16BE(0), 0xffd8, "a JPEG starts with SOI");
  for (let at = 2; at + 4 <= jpeg.length; ) {
    assert.equal(jpeg[at], 0xff, `marker at ${at}`);
    const marker = jpeg[at + 1];
    const isFrame = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
    if (isFrame) return { width: jpeg.readUInt16BE(at + 7), height: jpeg.readUInt16BE(at + 5) };
    at += 2 + jpeg.readUInt16BE(at + 2);
  }
  assert.fail("no frame header in the JPEG");
}

// The same request on the line protocol of ombrix-computer.
function lineProtocol(request) {
  const run = spawnSync(COMPUTER, { input: JSON.stringify(request) + "\n", encoding: "utf8",
                                    env: { ...process.env, OMBRIX_SIM_SCENE: "" },
                                    maxBuffer: 64 << 20 });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

// An error result carries its text alone, "<code>: <message>", and no structuredContent.
function refusal(result) {
  assert.equal(result.isError, true, JSON.stringify(result));
  assert.equal(result.structuredContent, undefined);
  const [, code, message] = result.content[0].text.match(/^([a-z_]+): (.*)$/s);
  return { code, message };
}

test("every tool is listed with an input schema that validates", async () => {
  const session = await connect();
  try {
    assert.equal(session.client.getServerVersion().name, "ombrix-mcp");
    assert.match(session.client.getInstructions(), /global screen points|top-left corner/);
    assert.match(session.client.getInstructions(),
                 /only the apps with these bundle identifiers: .*org\.keepassxc\.keepassxc \(KeePassXC\), /);
    const { tools } = await session.client.listTools();
    assert.deepEqual(tools.map((t) => t.name).sort(),
      ["activate", "apps", "chooseMenuItem", "click", "clipboard", "drag", "find", "hide", "key",
       "menu", "menuExtras", "move", "open", "permissions", "press", "pressMenuExtra", "quit",
       "scroll", "setClipboard", "setValue", "state", "type", "unhide", "wait", "window"]);
    const ajv = new Ajv({ strict: true, allErrors: true });
    const validators = {};
    for (const tool of tools) {
      assert.ok(tool.description.length > 20, `${tool.name} has a description`);
      assert.equal(tool.inputSchema.type, "object");
      validators[tool.name] = ajv.compile(tool.inputSchema);
    }
    const cases = [
      ["state", {}, true], ["state", { maxEdge: 640, quality: 0.5, display: 1 }, true],
      ["state", { maxElements: -1 }, false], ["state", { screenshot: "yes" }, false],
      ["state", { marks: false }, true], ["state", { marks: "yes" }, false],
      ["wait", {}, true], ["wait", { timeoutMs: 500, for: "stable", stableMs: 100 }, true],
      ["wait", { for: "quiet" }, false], ["wait", { timeoutMs: 30001 }, false],
      ["click", { x: 10.5, y: 20 }, true], ["click", { element: 3, snapshot: 1, count: 2 }, true],
      ["click", { x: 1, y: 2, button: "middle", modifiers: ["command"] }, true],
      ["click", { x: 1, y: 2, button: "back" }, false], ["click", { x: 1, y: 2, count: 300 }, false],
      ["click", { x: 1, y: 2, modifiers: ["cmd"] }, false],
      ["drag", { fromX: 0, fromY: 0, toX: 5, toY: 5, modifiers: ["option"] }, true],
      ["find", { text: "Save", role: "button" }, true], ["find", {}, true],
      ["find", { text: 3 }, false], ["move", { x: 1, y: 2 }, true],
      ["wait", { for: "appear", text: "Done" }, true],
      ["wait", { for: "disappear", role: "Button", text: "Cancel" }, true],
      ["state", { region: { x: 0, y: 0, width: 100, height: 50 } }, true],
      ["state", { region: { x: 0, y: 0 } }, false],
      ["quit", { name: "Scribe" }, true], ["hide", { bundleId: "com.x" }, true],
      ["unhide", { name: 3 }, false],
      ["click", { x: 1, y: 2, background: { pid: 42 } }, false],
      ["drag", { fromX: 0, fromY: 0, toX: 5, toY: 5 }, true], ["drag", { fromX: 0 }, false],
      ["scroll", { x: 0, y: 0, dy: 3000000000 }, false], ["type", { text: 5 }, false],
      ["key", { key: "s", modifiers: ["command", "shift"] }, true],
      ["key", { key: "s", modifiers: ["cmd"] }, false],
      ["press", { element: 1 }, false], ["setValue", { element: 1, snapshot: 1, value: "x" }, true],
      ["open", { url: "https://example.com/" }, true],
      ["window", { window: 7, action: "move", x: 0, y: 0 }, true],
      ["window", { window: 7, action: "spin" }, false], ["window", { action: "raise" }, false],
      ["menu", {}, true], ["chooseMenuItem", { path: ["File", "Save As…"] }, true],
      ["chooseMenuItem", { path: "File" }, false], ["chooseMenuItem", {}, false],
      ["menuExtras", {}, true], ["pressMenuExtra", { path: ["Wi-Fi"], bundleId: "com.x" }, true],
      ["pressMenuExtra", {}, false],
      ["clipboard", {}, true], ["setClipboard", { text: "x" }, true],
      ["setClipboard", { text: 5 }, false],
    ];
    for (const [name, args, valid] of cases) {
      assert.equal(validators[name](args), valid, `${name} ${JSON.stringify(args)}`);
    }
  } finally {
    await session.close();
  }
});

test("state answers with the screenshot as a JPEG of the line protocol's size", async () => {
  const session = await connect();
  try {
    const result = await session.call("state", { maxEdge: 640 });
    assert.notEqual(result.isError, true);
    const image = result.content.find((c) => c.type === "image");
    assert.equal(image.mimeType, "image/jpeg");
    const size = jpegSize(Buffer.from(image.data, "base64"));
    // Some clients drop every content block beside structuredContent: a result with an image
    // has none, and its text carries the rest.
    assert.equal(result.structuredContent, undefined);
    const state = JSON.parse(result.content.find((c) => c.type === "text").text);
    assert.deepEqual(size, { width: state.screenshot.width, height: state.screenshot.height });
    assert.equal(state.screenshot.b64, undefined, "the image travels once");
    const line = lineProtocol({ cmd: "state", maxEdge: 640, id: 1 });
    assert.equal(line.ok, true);
    assert.deepEqual(size, { width: line.result.screenshot.width,
                             height: line.result.screenshot.height });
    assert.deepEqual(state.elements, line.result.elements);
    // A point read off the picture: its middle is the middle of the display it shows.
    const clicked = await session.call("click", { x: size.width / 2, y: size.height / 2,
                                                  screenshot: state.snapshot });
    const { display } = state;
    assert.deepEqual(clicked.structuredContent,
                     { at: { x: display.x + display.width / 2, y: display.y + display.height / 2 } });
  } finally {
    await session.close();
  }
});

test("an element of the latest state is clicked at its centre, and typing reaches the field",
  async () => {
    const session = await connect();
    try {
      const state = (await session.call("state", { screenshot: false })).structuredContent;
      const field = state.elements.find((e) => e.role === "TextField" && e.label === "Name");
      assert.ok(field, JSON.stringify(state.elements));
      const clicked = await session.call("click", { element: field.id, snapshot: state.snapshot });
      const centre = { x: Math.round(field.frame.x + field.frame.width / 2),
                       y: Math.round(field.frame.y + field.frame.height / 2) };
      assert.deepEqual(clicked.structuredContent, { at: centre });
      const typed = await session.call("type", { text: "hello, MCP" });
      assert.deepEqual(typed.structuredContent, { typed: 10 });

      const events = session.records("event");
      const presses = events.filter((e) => e.type === 1);
      assert.equal(presses.length, 1);
      assert.deepEqual({ x: presses[0].x, y: presses[0].y }, centre);
      const text = events.filter((e) => e.type === 10).map((e) => e.unicode).join("");
      assert.equal(text, "hello, MCP");

      // A stale snapshot is the agent's own refusal, reported to the model.
      const stale = await session.call("press", { element: field.id, snapshot: state.snapshot + 5 });
      assert.equal(refusal(stale).code, "stale");
    } finally {
      await session.close();
    }
  });

test("password managers are refused: the built-in list and the command line's", async () => {
  const scene = {
    displays: [DISPLAY],
    apps: [{ pid: 700, name: "Bitwarden", bundleId: "com.bitwarden.desktop" }],
    frontmost: 700,
  };
  const builtIn = await connect({ scene });
  try {
    const refused = refusal(await builtIn.call("type", { text: "secret" }));
    assert.deepEqual(refused, { code: "password_manager",
                                message: "Bitwarden is a password manager" });
    const permissions = (await builtIn.call("permissions")).structuredContent;
    assert.ok(permissions.passwordManagers.includes("com.bitwarden.desktop"));
    assert.equal(builtIn.records("event").length, 0, "nothing was typed");
  } finally {
    await builtIn.close();
  }

  const replaced = await connect({ scene, args: ["--no-default-password-managers"] });
  try {
    assert.deepEqual((await replaced.call("permissions")).structuredContent.passwordManagers, []);
    assert.deepEqual((await replaced.call("type", { text: "x" })).structuredContent, { typed: 1 });
  } finally {
    await replaced.close();
  }

  // The built-in scene's "Vault" window lies at (1050, 300) to (1470, 660).
  const added = await connect({ args: ["--password-manager", "com.ombrix.sim.vault"] });
  try {
    const refused = refusal(await added.call("click", { x: 1200, y: 400 }));
    assert.equal(refused.message, "Vault is a password manager");
    assert.equal(added.records("event").length, 0);
  } finally {
    await added.close();
  }
});

test("a locked screen is refused and reported", async () => {
  const session = await connect({ scene: { displays: [DISPLAY], locked: true } });
  try {
    assert.deepEqual(refusal(await session.call("click", { x: 10, y: 10 })),
                     { code: "locked", message: "This Mac is locked" });
    assert.equal(refusal(await session.call("state")).code, "locked");
    assert.equal((await session.call("permissions")).structuredContent.locked, true);
  } finally {
    await session.close();
  }
});

test("wrong arguments are the tool's error result, unknown tools invalid params", async () => {
  const session = await connect();
  try {
    // The client asks for 2025-11-25, where the model reads what the tool refused.
    const wrong = [
      ["click", { x: "left", y: 3 }],
      ["state", { maxElements: 5.5 }],
      ["state", { quality: 2 }],
      ["window", { window: 7, action: "resize", width: 0, height: 5 }],
      ["menu", { path: ["File"] }],
      // Schemas leave additionalProperties out (Gemini refuses it); the server refuses instead.
      ["apps", { anything: 1 }],
      ["type", { txt: "hi" }],
    ];
    for (const [name, args] of wrong) {
      const result = await session.call(name, args);
      assert.equal(result.isError, true, `${name} ${JSON.stringify(args)}`);
      assert.equal(result.content[0].type, "text");
    }
    await assert.rejects(session.call("configure", { passwordManagers: [] }),
      (error) => error instanceof McpError && error.code === ErrorCode.InvalidParams);
    assert.equal(session.records("event").length, 0);
  } finally {
    await session.close();
  }
});

// A desk with a note-taking app in front and KeePassXC beside it, and 1Password installed; no
// flag names either password manager.
function deskWithPasswordManager(changes = []) {
  const window = (pid, number, name, [x, y, width, height]) => ({
    kCGWindowLayer: 0, kCGWindowOwnerPID: pid, kCGWindowNumber: number, kCGWindowOwnerName: name,
    kCGWindowName: name, kCGWindowBounds: { X: x, Y: y, Width: width, Height: height },
  });
  const app = (pid, name, bundleId, frame, field) => ({
    pid, name, bundleId,
    ax: { attributes: {
      AXRole: "AXApplication", AXTitle: name, AXFocusedWindow: { ref: `${pid}.window` },
      AXChildren: [{ id: `${pid}.window`, attributes: {
        AXRole: "AXWindow", AXTitle: name, AXPosition: { point: frame.slice(0, 2) },
        AXSize: { size: frame.slice(2) },
        AXChildren: [{ attributes: {
          AXRole: "AXTextField", AXTitle: field, AXValue: "",
          AXPosition: { point: [frame[0] + 20, frame[1] + 40] }, AXSize: { size: [300, 24] },
        }, actions: { AXPress: 0 } }],
      } }],
    } },
  });
  return {
    displays: [DISPLAY],
    windows: [window(700, 70, "KeePassXC", [800, 100, 600, 500]),
              window(600, 60, "Notes", [0, 0, 700, 800])],
    apps: [app(600, "Notes", "com.example.notes", [0, 0, 700, 800], "Title"),
           app(700, "KeePassXC", "org.keepassxc.keepassxc", [800, 100, 600, 500],
               "Master password")],
    frontmost: 600,
    bundles: { "/Applications/KeePassXC.app": "org.keepassxc.keepassxc",
               "/Applications/1Password.app": "com.1password.1password" },
    changes,
  };
}

test("a password manager no flag names is refused on every tool", async () => {
  const session = await connect({ scene: deskWithPasswordManager() });
  const keepass = { code: "password_manager", message: "KeePassXC is a password manager" };
  const background = { pid: 700, windowId: 70 };
  try {
    const state = JSON.parse((await session.call("state")).content.at(-1).text);
    assert.deepEqual(state.windows.map((w) => w.id), [60], "its window is left out");
    const apps = (await session.call("apps")).structuredContent.apps;
    assert.equal(apps.find((a) => a.pid === 700).passwordManager, true);
    assert.ok((await session.call("permissions")).structuredContent.passwordManagers
      .includes("org.keepassxc.keepassxc"));

    const refusals = [
      ["click", { x: 900, y: 300 }, keepass],
      ["click", { x: 100, y: 100, background }, keepass],
      ["drag", { fromX: 100, fromY: 100, toX: 900, toY: 300 }, keepass],
      ["scroll", { x: 900, y: 300, dy: 3 }, keepass],
      ["type", { text: "secret", background }, keepass],
      ["key", { key: "v", modifiers: ["command"], background }, keepass],
      ["open", { bundleId: "org.keepassxc.keepassxc" },
       { code: "password_manager", message: "org.keepassxc.keepassxc is a password manager" }],
      // Launch Services finds an app whatever the letter case it is asked with.
      ["open", { bundleId: "COM.1PASSWORD.1PASSWORD" },
       { code: "password_manager", message: "COM.1PASSWORD.1PASSWORD is a password manager" }],
      ["open", { name: "keepassxc" }, keepass],
      ["activate", { name: "KeePassXC" }, keepass],
      ["activate", { bundleId: "org.keepassxc.keepassxc" },
       { code: "password_manager", message: "org.keepassxc.keepassxc is a password manager" }],
    ];
    for (const [name, args, expected] of refusals) {
      assert.deepEqual(refusal(await session.call(name, args)), expected,
                       `${name} ${JSON.stringify(args)}`);
    }
    assert.deepEqual(session.records("event"), [], "no input was posted");
    assert.deepEqual(session.records("openURL"), [], "nothing was opened");
    assert.deepEqual(["action", "setValue", "unhide", "activate"]
      .flatMap((kind) => session.records(kind)).filter((r) => r.pid === 700), []);
  } finally {
    await session.close();
  }

  // A password manager that does not answer the accessibility lookup, or quit with its window
  // still listed, is found by the window server's list instead: input over it is refused.
  for (const hang of [{ axDelayMs: "never" }, { terminated: true }]) {
    const desk = deskWithPasswordManager();
    Object.assign(desk.apps[1], hang);
    const silent = await connect({ scene: desk });
    try {
      for (const [name, args] of [["click", { x: 900, y: 300 }],
                                  ["scroll", { x: 900, y: 300, dy: 3 }],
                                  ["drag", { fromX: 100, fromY: 100, toX: 900, toY: 300 }]]) {
        assert.deepEqual(refusal(await silent.call(name, args)), keepass,
                         `${name} ${JSON.stringify(hang)}`);
      }
      assert.deepEqual(silent.records("event"), [], "no input was posted");
    } finally {
      await silent.close();
    }
  }

  // With the password manager in front, even an element of another app is not touched.
  const front = await connect({ scene: deskWithPasswordManager([{ before: 2, front: 700 }]) });
  try {
    const state = JSON.parse((await front.call("state", { screenshot: false })).content[0].text);
    const field = state.elements.find((e) => e.label === "Title");
    assert.ok(field, JSON.stringify(state.elements));
    const element = { element: field.id, snapshot: state.snapshot };
    for (const [name, args] of [["press", element], ["setValue", { ...element, value: "x" }],
                                ["type", { text: "secret" }], ["key", { key: "a" }]]) {
      assert.deepEqual(refusal(await front.call(name, args)), keepass, name);
    }
    const inFront = (await front.call("state", { screenshot: false })).structuredContent;
    assert.equal(inFront.frontmost.passwordManager, true);
    assert.equal(inFront.elements, undefined, "its elements are not read");
    assert.deepEqual(front.records("event"), []);
    assert.deepEqual(front.records("action"), []);
    const asksForTree = ["AXManualAccessibility", "AXEnhancedUserInterface"];
    assert.deepEqual(front.records("setValue").filter((r) => !asksForTree.includes(r.attribute)),
                     []);
  } finally {
    await front.close();
  }
});

const LONG_TEXT = "abcdefghij".repeat(400);  // 4,000 characters: 250 chunks, 4 s of typing
const CHUNK = 16;

// The typing events' key-down records, and when each was posted (monotonic nanoseconds, the
// clock of process.hrtime).
function typedChunks(session) {
  return session.records("event").filter((e) => e.type === 10 && e.keyDown && e.keyCode === 0);
}

async function untilTyping(session, chunks = 3) {
  while (typedChunks(session).length < chunks) await new Promise((r) => setTimeout(r, 10));
}

// Typing stopped within one chunk of `since`, before the end of the text, leaving no key down.
async function assertTypingStopped(session, since) {
  await new Promise((r) => setTimeout(r, 300));
  const chunks = typedChunks(session);
  const later = chunks.filter((e) => BigInt(e.time) > since);
  assert.ok(later.length <= 1, `${later.length} chunks typed after the stop`);
  assert.ok(chunks.length * CHUNK < LONG_TEXT.length);
  const keys = session.records("event").filter((e) => e.type === 10 || e.type === 11);
  assert.equal(keys.at(-1).keyDown, false, "the last key came up");
  return chunks.length;
}

test("a long type is stopped by cancellation and by a client timeout, and ping is answered meanwhile",
  async () => {
    const session = await connect();
    try {
      const controller = new AbortController();
      const progress = [];
      const typing = session.client.callTool({ name: "type", arguments: { text: LONG_TEXT } },
        undefined, { signal: controller.signal, onprogress: (p) => progress.push(p) });
      await untilTyping(session, 20);

      const pinged = process.hrtime.bigint();
      await session.client.ping();
      const pingMs = Number(process.hrtime.bigint() - pinged) / 1e6;
      assert.ok(pingMs < 50, `ping took ${pingMs} ms while typing`);

      const cancelled = process.hrtime.bigint();
      controller.abort("the user changed their mind");
      await assert.rejects(typing);
      const typed = await assertTypingStopped(session, cancelled);

      // Progress came while typing: increasing, out of the whole text.
      assert.ok(progress.length >= 2, JSON.stringify(progress));
      for (let i = 1; i < progress.length; ++i) {
        assert.ok(progress[i].progress > progress[i - 1].progress);
      }
      assert.ok(progress.every((p) => p.total === LONG_TEXT.length && p.message.endsWith(
        `of ${LONG_TEXT.length} characters typed`)));
      assert.ok(progress.at(-1).progress <= typed * CHUNK);

      // The next call runs at once, and a client timeout stops typing too.
      const started = process.hrtime.bigint();
      assert.equal((await session.call("permissions")).isError, undefined);
      assert.ok(Number(process.hrtime.bigint() - started) / 1e6 < 500);
      const before = typedChunks(session).length;
      const timedOut = session.client.callTool({ name: "type", arguments: { text: LONG_TEXT } },
        undefined, { timeout: 400 });
      await assert.rejects(timedOut, (e) => e instanceof McpError &&
                                             e.code === ErrorCode.RequestTimeout);
      const gaveUp = process.hrtime.bigint();
      await new Promise((r) => setTimeout(r, 300));
      const after = typedChunks(session).filter((e) => BigInt(e.time) > gaveUp);
      assert.ok(after.length <= 1, `${after.length} chunks typed after the timeout`);
      assert.ok(typedChunks(session).length - before < LONG_TEXT.length / CHUNK);
    } finally {
      await session.close();
    }
  });

// ombrix-mcp on raw JSON lines, for what the SDK client does not send.
function rawSession(env = {}) {
  const events = join(mkdtempSync(join(tmpdir(), "ombrix-mcp-events-")), "events.jsonl");
  const child = spawn(MCP, [], { env: { ...process.env, OMBRIX_SIM_EVENTS: events, ...env },
                                 stdio: ["pipe", "pipe", "inherit"] });
  const lines = [];
  let waiting = null;
  let buffered = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (data) => {
    buffered += data;
    for (let end; (end = buffered.indexOf("\n")) >= 0; buffered = buffered.slice(end + 1)) {
      lines.push(JSON.parse(buffered.slice(0, end)));
    }
    if (waiting && lines.length) waiting();
  });
  return {
    child,
    lines,
    send: (message) => child.stdin.write(JSON.stringify(message) + "\n"),
    next: async () => {
      while (!lines.length) await new Promise((r) => { waiting = r; });
      return lines.shift();
    },
    records: (kind) =>
      existsSync(events)
        ? readFileSync(events, "utf8").split("\n").filter(Boolean).map(JSON.parse)
            .filter((r) => r.record === kind)
        : [],
  };
}

const initialize = (version) => ({
  jsonrpc: "2.0", id: 0, method: "initialize",
  params: { protocolVersion: version, capabilities: {}, clientInfo: { name: "raw", version: "1" } },
});

test("closing the input or a signal mid-call stops typing or waiting and ends the program",
  async () => {
    const calls = {
      type: { text: LONG_TEXT },
      wait: { timeoutMs: 30000, for: "change" },
    };
    for (const [tool, args] of Object.entries(calls)) {
      for (const end of ["stdin", "SIGTERM", "SIGINT"]) {
        const raw = rawSession();
        raw.send(initialize("2025-06-18"));
        await raw.next();
        raw.send({ jsonrpc: "2.0", method: "notifications/initialized" });
        raw.send({ jsonrpc: "2.0", id: 1, method: "tools/call",
                   params: { name: tool, arguments: args } });
        if (tool === "type") await untilTyping(raw); else await new Promise((r) => setTimeout(r, 300));
        const exited = once(raw.child, "exit");
        const ended = process.hrtime.bigint();
        if (end === "stdin") raw.child.stdin.end(); else raw.child.kill(end);
        const [code, signal] = await exited;
        const tookMs = Number(process.hrtime.bigint() - ended) / 1e6;
        assert.ok(tookMs < 1000, `${tool}, ${end}: exit took ${tookMs} ms`);
        if (end === "stdin") assert.equal(code, 0); else assert.equal(signal, end);
        assert.deepEqual(raw.lines, [], `${tool}, ${end}: the call is not answered`);
        if (tool === "type") await assertTypingStopped(raw, ended);
      }
    }
  });

test("a cancelled wait or slow state stops at once and holds no later call", async () => {
  // Every accessibility round trip takes 400 ms: a state takes seconds.
  const calls = { wait: { timeoutMs: 8000, for: "change" }, state: { screenshot: false } };
  for (const tool of Object.keys(calls)) {
    const session = await connect(
      tool === "state" ? { scene: { ...deskWithPasswordManager(), axLatencyMs: 400 } } : {});
    try {
      const controller = new AbortController();
      const running = session.client.callTool({ name: tool, arguments: calls[tool] }, undefined,
                                              { signal: controller.signal });
      await new Promise((r) => setTimeout(r, 400));
      controller.abort("the user changed their mind");
      await assert.rejects(running);
      const started = process.hrtime.bigint();
      assert.equal((await session.call("permissions")).isError, undefined);
      const tookMs = Number(process.hrtime.bigint() - started) / 1e6;
      assert.ok(tookMs < 1000, `${tool}: the next call was answered after ${tookMs} ms`);
    } finally {
      await session.close();
    }
  }
});

test("revisions: batches only under 2025-03-26 and never with initialize, 2026-07-28 without initialize, an invalid cursor",
  async () => {
    const pings = [{ jsonrpc: "2.0", id: 1, method: "ping" }, { jsonrpc: "2.0", id: 2, method: "ping" }];
    const refused = (message) => ({ jsonrpc: "2.0", id: null,
                                    error: { code: -32600, message } });
    const first = rawSession();
    first.send([initialize("2025-03-26"), { jsonrpc: "2.0", id: 1, method: "tools/list" }]);
    assert.deepEqual(await first.next(), refused("initialize must not be in a batch"));
    first.child.stdin.end();
    for (const version of ["2025-11-25", "2025-06-18", "2024-11-05", "2025-03-26"]) {
      const raw = rawSession();
      raw.send(initialize(version));
      assert.equal((await raw.next()).result.protocolVersion, version);
      raw.send(pings);
      const answer = await raw.next();
      if (version === "2025-03-26") {
        assert.deepEqual(answer, pings.map(({ id }) => ({ jsonrpc: "2.0", id, result: {} })));
      } else {
        assert.deepEqual(answer, refused("Batches are accepted only under protocol 2025-03-26"),
                         version);
      }
      raw.child.stdin.end();
      await once(raw.child, "exit");
    }

    // The stateless revision: no initialize, each request names it.
    const stateless = rawSession();
    const meta = { "io.modelcontextprotocol/protocolVersion": "2026-07-28",
                   "io.modelcontextprotocol/clientCapabilities": {} };
    stateless.send({ jsonrpc: "2.0", id: 1, method: "server/discover", params: { _meta: meta } });
    const discovered = (await stateless.next()).result;
    assert.equal(discovered.resultType, "complete");
    assert.deepEqual(discovered.supportedVersions,
                     ["2026-07-28", "2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"]);
    stateless.send({ jsonrpc: "2.0", id: 2, method: "tools/call",
                     params: { name: "apps", _meta: meta } });
    assert.equal((await stateless.next()).result.resultType, "complete");
    stateless.send(pings);
    assert.deepEqual(await stateless.next(),
                     refused("Batches are accepted only under protocol 2025-03-26"));
    stateless.child.stdin.end();
    await once(stateless.child, "exit");

    const session = await connect();
    try {
      assert.equal((await session.client.listTools()).nextCursor, undefined);
      await assert.rejects(session.client.listTools({ cursor: "bogus" }),
        (e) => e instanceof McpError && e.code === ErrorCode.InvalidParams);
    } finally {
      await session.close();
    }
  });

// The peak resident memory of a process, in bytes.
function peakMemory(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(/^VmHWM:\s+(\d+) kB$/m.exec(status)[1]) * 1024;
}

test("calls piped in faster than they run stop the reading, in bounded memory", async () => {
  const raw = rawSession();
  raw.send(initialize("2025-06-18"));
  await raw.next();
  // Holds every later call: 300,000 of them would take some 140 MB if all were read and queued.
  raw.send({ jsonrpc: "2.0", id: "w", method: "tools/call",
             params: { name: "wait", arguments: { timeoutMs: 30000, for: "change" } } });
  const exited = once(raw.child, "exit");
  try {
    await piped(raw);
  } finally {
    raw.child.kill("SIGTERM");
  }
  assert.deepEqual(await exited, [null, "SIGTERM"]);
  assert.deepEqual(raw.lines, [], "no call is answered");
});

async function piped(raw) {
  // What the server holds before: the sanitizers' builds start larger.
  await new Promise((r) => setTimeout(r, 200));
  const before = peakMemory(raw.child.pid);
  const total = 300_000;
  let written = 0;
  let bytes = 0;
  for (;;) {
    let chunk = "";
    for (let i = 0; i < 1000 && written < total; ++i, ++written) {
      chunk += JSON.stringify({ jsonrpc: "2.0", id: written, method: "tools/call",
                                params: { name: "apps" } }) + "\n";
    }
    bytes += chunk.length;
    if (!chunk || raw.child.stdin.write(chunk)) continue;
    const drained = await Promise.race([once(raw.child.stdin, "drain").then(() => true),
                                        new Promise((r) => setTimeout(() => r(false), 500))]);
    if (!drained) break;
  }
  // What the server read: the queue's 256 calls, and what the pipe and its reader hold.
  const taken = bytes - raw.child.stdin.writableLength;
  assert.ok(written < total && taken < 1 << 20, `the server took ${taken} bytes, ${written} calls`);
  const grown = peakMemory(raw.child.pid) - before;
  assert.ok(grown < 20 << 20, `peak memory grew by ${grown} bytes`);
}
