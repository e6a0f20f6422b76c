// The official MCP conformance suite's server scenarios that apply to a server with tools and
// nothing else, against ombrix-mcp behind a loopback HTTP bridge. The suite needs Node.js 22:
// it runs on the node package's binary.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { startBridge } from "./http_bridge.mjs";

const MCP = process.env.OMBRIX_MCP;
assert.ok(MCP, "OMBRIX_MCP names the program under test");

// Resources, prompts, logging, completion, sampling, elicitation and the fixture tools
// (test_simple_text, ...) are features ombrix-mcp does not offer; SSE polling needs a server
// stream it has no use for.
const SCENARIOS = ["server-initialize", "ping", "tools-list", "dns-rebinding-protection"];

test("the conformance suite's scenarios for a tools-only server pass", async () => {
  const bridge = await startBridge(MCP);
  try {
    for (const scenario of SCENARIOS) {
      // The bridge answers on this process's event loop: the suite runs beside it.
      const run = await promisify(execFile)("node_modules/node/bin/node",
        ["node_modules/@modelcontextprotocol/conformance/dist/index.js", "server",
         "--url", bridge.url, "--scenario", scenario], { timeout: 60_000 })
        .catch((failed) => failed);
      assert.equal(run.code ?? 0, 0, `${scenario}:\n${run.stdout}\n${run.stderr}`);
    }
  } finally {
    await bridge.close();
  }
});
