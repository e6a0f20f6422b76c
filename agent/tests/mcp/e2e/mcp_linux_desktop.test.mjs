// ombrix-mcp on the Linux desktop, driven by the official SDK client, against a real
// application: a yad form in the headless session of scripts/linux-session.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const MCP = process.env.OMBRIX_MCP;
assert.ok(MCP && process.env.DISPLAY, "OMBRIX_MCP names the program, inside a desktop session");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const LONG_TEXT = "abcdefghij".repeat(400);

// Desktop entries make the form and the vault installed applications with identifiers.
const dataHome = mkdtempSync(join(tmpdir(), "ombrix-mcp-desktop-"));
mkdirSync(join(dataHome, "applications"));
writeFileSync(join(dataHome, "applications/signin.desktop"),
  "[Desktop Entry]\nType=Application\nName=Sign In Form\nExec=yad --form\nStartupWMClass=SignIn\n");
writeFileSync(join(dataHome, "applications/vault.desktop"),
  "[Desktop Entry]\nType=Application\nName=Vault\nExec=yad --form --class=Vault\nStartupWMClass=Vault\n");
const env = { ...process.env, XDG_DATA_HOME: dataHome, OMBRIX_BACKEND: "linux-desktop" };

function elements(result) {
  return JSON.parse(result.content.find((c) => c.type === "text").text).elements ?? [];
}

test("the Linux desktop served over MCP: a real form is seen, typed into and cancelled",
  async () => {
    const form = spawn("yad", ["--form", "--class=SignIn", "--title=Sign in",
                               "--geometry=420x200+40+60", "--field=Name", "--button=Save:0"],
                       { env, stdio: "ignore" });
    const client = new Client({ name: "ombrix-desktop-e2e", version: "1.0.0" });
    await client.connect(new StdioClientTransport({
      command: MCP, args: ["--password-manager", "vault"], env, stderr: "inherit" }));
    const call = (name, args = {}, options = {}) =>
      client.callTool({ name, arguments: args }, undefined, options);
    // The state once `ready` holds of it, within 10 s.
    const stateWhen = async (ready, args = { screenshot: false }) => {
      for (const until = Date.now() + 10_000; ; await sleep(100)) {
        const state = await call("state", args);
        if (ready(state) || Date.now() > until) return state;
      }
    };
    const field = (state, value) => elements(state).find(
      (e) => e.role === "TextField" && (value === undefined || e.value === value));
    try {
      let state = await stateWhen((s) => field(s) && elements(s).some((e) => e.label === "Save"),
                                  { maxEdge: 640 });
      assert.ok(state.content.some((c) => c.type === "image" && c.mimeType === "image/jpeg"));
      const { snapshot } = JSON.parse(state.content.at(-1).text);
      assert.equal((await call("click", { element: field(state).id, snapshot })).isError,
                   undefined);
      await call("type", { text: "Ada" });
      state = await stateWhen((s) => field(s, "Ada"));
      assert.ok(field(state, "Ada"), "the typed text is read back");

      // The password manager named on the command line is refused.
      const refused = await call("open", { name: "vault" });
      assert.equal(refused.isError, true);
      assert.match(refused.content[0].text, /password_manager/);

      // A long type and a long wait are stopped by cancellation; the next call is not held.
      for (const [tool, args] of [["type", { text: LONG_TEXT }],
                                  ["wait", { for: "stable", stableMs: 8000, timeoutMs: 8000 }]]) {
        const controller = new AbortController();
        const running = call(tool, args, { signal: controller.signal });
        await sleep(500);
        controller.abort();
        await assert.rejects(running);
        const started = Date.now();
        await call("permissions");
        const tookMs = Date.now() - started;
        assert.ok(tookMs < 1000, `${tool}: the next call was answered after ${tookMs} ms`);
      }
      state = await call("state", { screenshot: false });
      const typed = field(state)?.value ?? "";
      assert.ok(typed.length > 3 && typed.length < 3 + LONG_TEXT.length,
                `${typed.length} characters in the field`);
    } finally {
      await client.close();
      form.kill();
      rmSync(dataHome, { recursive: true, force: true });
    }
  });
