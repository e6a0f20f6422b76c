// ombrix-mcp driven by the MCP Inspector's command line (pinned in package-lock.json): every tool
// listed, and every tool called, one server per call as the Inspector runs it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const MCP = process.env.OMBRIX_MCP;
assert.ok(MCP, "OMBRIX_MCP names the program under test");
const here = dirname(fileURLToPath(import.meta.url));
const cliDir = join(here, "node_modules", "@modelcontextprotocol", "inspector-cli", "build");

// The Inspector's answer to one method, parsed from its standard output. It looks for its own
// package.json relative to the working directory, hence the directory it runs in.
async function inspect(...args) {
  const { stdout } = await promisify(execFile)(process.execPath,
    [join(cliDir, "index.js"), MCP, ...args],
    { cwd: cliDir, encoding: "utf8", maxBuffer: 64 << 20, timeout: 30000 });
  return JSON.parse(stdout);
}

const calls = {
  state: ["maxEdge=320"],
  click: ["x=200", "y=150"],
  drag: ["fromX=200", "fromY=150", "toX=300", "toY=200"],
  scroll: ["x=200", "y=150", "dy=2"],
  type: ["text=hello"],
  key: ["key=s", 'modifiers=["command"]'],
  // A server of its own has no state yet, so an element number is the agent's refusal.
  press: ["element=1", "snapshot=1"],
  setValue: ["element=1", "snapshot=1", "value=x"],
  apps: [],
  open: ["url=https://example.com/"],
  activate: ["name=Navigator"],
  find: ["text=Save"],
  move: ["x=200", "y=150"],
  quit: ["name=Navigator"],
  hide: ["name=Navigator"],
  unhide: ["name=Navigator"],
  permissions: [],
  wait: ["timeoutMs=100"],
  // The built-in scene's front window is raised and its menu bar listed.
  window: ["window=101", "action=raise"],
  menu: [],
  chooseMenuItem: ['path=["File","New"]'],
  menuExtras: [],
  pressMenuExtra: ['path=["Menu Helper","Show Status"]'],
  clipboard: [],
  setClipboard: ["text=hello"],
};

// The agent's refusal each of these calls gets on the built-in scene.
const refusals = {
  press: /^(stale|not_found): /,
  setValue: /^(stale|not_found): /,
};

test("the Inspector lists every tool and calls each", async () => {
  const { tools } = await inspect("--method", "tools/list");
  assert.deepEqual(tools.map((t) => t.name).sort(), Object.keys(calls).sort());
  // Each call starts the Inspector anew; a few at a time keep the cores busy.
  const results = {};
  const names = tools.map((t) => t.name);
  const worker = async () => {
    for (let name; (name = names.shift()); ) {
      results[name] = await inspect("--method", "tools/call", "--tool-name", name,
                                    ...(calls[name].length ? ["--tool-arg", ...calls[name]] : []));
    }
  };
  await Promise.all([worker(), worker(), worker()]);
  for (const tool of tools) {
    const result = results[tool.name];
    const text = result.content.find((c) => c.type === "text");
    assert.ok(text, `${tool.name}: ${JSON.stringify(result)}`);
    if (refusals[tool.name]) {
      assert.equal(result.isError, true, tool.name);
      assert.match(text.text, refusals[tool.name], tool.name);
      continue;
    }
    assert.notEqual(result.isError, true, `${tool.name}: ${text.text}`);
    const image = result.content.find((c) => c.type === "image");
    assert.equal(Boolean(image), tool.name === "state", tool.name);
    if (image) {
      assert.equal(result.structuredContent, undefined);
      assert.equal(JSON.parse(text.text).screenshot.width, 320);
    } else {
      assert.deepEqual(result.structuredContent, JSON.parse(text.text), tool.name);
    }
  }
});
