// ombrix-mcp through the MCP clients of the agent frameworks people wire servers into:
// LangChain's adapters, the AI SDK's client and Mastra's, on the simulated Mac. Each must turn
// every tool into one of its own, bring state's screenshot to the model as an image, report a
// refusal as an error, and stop a long type or wait when the framework's call is aborted.
// They need Node.js 22: this runs on the node package's binary.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { MultiServerMCPClient } from "@langchain/mcp-adapters";
import { createMCPClient } from "@ai-sdk/mcp";
import { Experimental_StdioMCPTransport } from "@ai-sdk/mcp/mcp-stdio";
import { MCPClient } from "@mastra/mcp";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const MCP = process.env.OMBRIX_MCP;
assert.ok(MCP, "OMBRIX_MCP names the program under test");

// The tools as the official SDK's client lists them.
async function listedTools() {
  const client = new Client({ name: "ombrix-frameworks", version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: MCP, args: [] }));
  const { tools } = await client.listTools();
  await client.close();
  return tools.map((tool) => tool.name);
}
const TOOLS = await listedTools();
const LONG_TEXT = "abcdefghij".repeat(400);  // 250 chunks of 16, some 4 s of typing
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The server's environment: the simulated Mac's event log, and a scene when one is given.
function serverEnv(scene) {
  const dir = mkdtempSync(join(tmpdir(), "ombrix-frameworks-"));
  const env = { ...process.env, OMBRIX_SIM_EVENTS: join(dir, "events.jsonl") };
  if (scene) {
    env.OMBRIX_SIM_SCENE = join(dir, "scene.json");
    writeFileSync(env.OMBRIX_SIM_SCENE, JSON.stringify(scene));
  }
  return env;
}

function typedChunks(env) {
  if (!existsSync(env.OMBRIX_SIM_EVENTS)) return [];
  return readFileSync(env.OMBRIX_SIM_EVENTS, "utf8").split("\n").filter(Boolean).map(JSON.parse)
    .filter((r) => r.record === "event" && r.type === 10 && r.keyDown && r.keyCode === 0);
}

// Each framework as a model would meet it: its tools by our names, a call with an abort signal,
// and whether it tells the server when a call is aborted (notifications/cancelled).
const frameworks = {
  "LangChain MCP adapters": {
    sendsCancel: true,
    async connect(env) {
      const client = new MultiServerMCPClient({
        mcpServers: { ombrix: { transport: "stdio", command: MCP, args: [], env } },
      });
      const tools = Object.fromEntries((await client.getTools()).map(
        (tool) => [tool.name.replace(/^ombrix_/, ""), tool]));
      return {
        names: Object.keys(tools),
        schema: (name) => tools[name].schema,
        // The content blocks as the framework hands them to the model.
        call: (name, args, signal) => tools[name].invoke(args, { signal }),
        image: (output) => output.find((block) => block.type === "image"),
        close: () => client.close(),
      };
    },
  },
  "AI SDK MCP client": {
    // Its abortSignal only stops waiting for the answer.
    sendsCancel: false,
    async connect(env) {
      const client = await createMCPClient({
        transport: new Experimental_StdioMCPTransport({ command: MCP, args: [], env }),
      });
      const tools = await client.tools();
      const options = (signal) => ({ toolCallId: "1", messages: [], abortSignal: signal });
      return {
        names: Object.keys(tools),
        schema: (name) => tools[name].inputSchema,
        // What the model is given: the result through the tool's own conversion. A refusal is
        // a result marked isError (execute does not throw), whose conversion keeps its text.
        async call(name, args, signal) {
          const output = await tools[name].execute(args, options(signal));
          if (output.isError) throw new Error(output.content[0].text);
          return tools[name].toModelOutput({ toolCallId: "1", input: args, output });
        },
        image: (output) => output.value.find((part) => part.mediaType === "image/jpeg"),
        close: () => client.close(),
      };
    },
  },
  "Mastra MCP client": {
    sendsCancel: true,
    async connect(env) {
      const client = new MCPClient({ servers: { ombrix: { command: MCP, args: [], env } } });
      const tools = Object.fromEntries(Object.entries(await client.listTools()).map(
        ([name, tool]) => [name.replace(/^ombrix_/, ""), tool]));
      return {
        names: Object.keys(tools),
        schema: (name) => tools[name].inputSchema,
        call: (name, args, signal) => tools[name].execute(args, { abortSignal: signal }),
        image: (output) => output.content.find((block) => block.type === "image"),
        close: () => client.disconnect(),
      };
    },
  },
};

for (const [framework, { sendsCancel, connect }] of Object.entries(frameworks)) {
  test(`${framework}: every tool, the screenshot as an image, refusals as errors`, async () => {
    const session = await connect(serverEnv(null));
    try {
      assert.deepEqual(session.names.sort(), [...TOOLS].sort());
      for (const name of TOOLS) assert.ok(session.schema(name), `${name} has a schema`);
      const image = session.image(await session.call("state", { maxEdge: 320 }));
      assert.ok(image, "state's screenshot reaches the model as an image");
    } finally {
      await session.close();
    }
    const locked = await connect(serverEnv({
      displays: [{ id: 1, bounds: [0, 0, 1440, 900], pixelWidth: 2880, main: true }],
      locked: true,
    }));
    try {
      await assert.rejects(locked.call("click", { x: 10, y: 10 }), /locked/);
    } finally {
      await locked.close();
    }
  });

  test(`${framework}: an aborted type or wait ${sendsCancel ? "stops" : "runs on"}`, async () => {
    const env = serverEnv(null);
    const session = await connect(env);
    try {
      const typing = new AbortController();
      const typed = session.call("type", { text: LONG_TEXT }, typing.signal).catch((e) => e);
      while (typedChunks(env).length < 3) await sleep(10);
      const abortedAt = process.hrtime.bigint();
      typing.abort();
      await typed;
      await sleep(300);
      const later = typedChunks(env).filter((e) => BigInt(e.time) > abortedAt).length;
      if (sendsCancel) {
        assert.ok(later <= 1, `${later} chunks typed after the abort`);
      } else {
        // The framework lets the call run: the server never hears of the abort.
        assert.ok(later > 1, `${later} chunks typed after the abort: does it cancel now?`);
        return;
      }

      const waiting = new AbortController();
      const waited = session.call("wait", { timeoutMs: 8000, for: "change" }, waiting.signal)
        .catch((e) => e);
      await sleep(300);
      waiting.abort();
      await waited;
      const started = Date.now();
      await session.call("permissions", {});
      const tookMs = Date.now() - started;
      assert.ok(tookMs < 1000, `the next call was answered after ${tookMs} ms`);
    } finally {
      await session.close();
    }
  });
}
