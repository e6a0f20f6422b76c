// ombrix-mcp behind Streamable HTTP, for clients that speak nothing else (the conformance
// suite): one server process a session, each message passed through unchanged, answers sent as
// JSON. Loopback only; a Host or Origin that is not loopback is refused, as a browser page on
// another site that resolves to 127.0.0.1 would send it.
import http from "node:http";
import { spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import { once } from "node:events";

const LOOPBACK = /^(localhost|127\.0\.0\.1|\[::1\])(:\d+)?$/;

function isLoopbackOrigin(origin) {
  try {
    return LOOPBACK.test(new URL(origin).host);
  } catch {
    return false;
  }
}

// One ombrix-mcp process and the requests it has not answered yet, by id.
function startSession(command, env) {
  const child = spawn(command, [], { env, stdio: ["pipe", "pipe", "inherit"] });
  const pending = new Map();
  let buffered = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (data) => {
    buffered += data;
    for (let end; (end = buffered.indexOf("\n")) >= 0; buffered = buffered.slice(end + 1)) {
      const message = JSON.parse(buffered.slice(0, end));
      const key = JSON.stringify(message.id);
      // Notifications of a call (progress) have no place in a JSON answer.
      if (!("id" in message) || !pending.has(key)) continue;
      pending.get(key)(message);
      pending.delete(key);
    }
  });
  return {
    child,
    send(message) {
      child.stdin.write(JSON.stringify(message) + "\n");
      if (!("id" in message) || !("method" in message)) return null;
      return new Promise((resolve) => pending.set(JSON.stringify(message.id), resolve));
    },
  };
}

function reply(response, status, body, headers = {}) {
  response.writeHead(status, { "Content-Type": "application/json", ...headers });
  response.end(body === undefined ? undefined : JSON.stringify(body));
}

export async function startBridge(command, env = process.env) {
  const sessions = new Map();
  const server = http.createServer(async (request, response) => {
    const origin = request.headers.origin;
    if (!LOOPBACK.test(request.headers.host ?? "") || (origin && !isLoopbackOrigin(origin))) {
      return reply(response, 403, { jsonrpc: "2.0", id: null,
                                    error: { code: -32600, message: "Host or Origin is not loopback" } });
    }
    if (new URL(request.url, "http://localhost").pathname !== "/mcp") return reply(response, 404);
    const id = request.headers["mcp-session-id"];
    if (request.method === "DELETE" && sessions.has(id)) {
      sessions.get(id).child.stdin.end();
      sessions.delete(id);
      return reply(response, 200);
    }
    // No stream of the server's own: it sends nothing unasked.
    if (request.method !== "POST") return reply(response, 405);
    let text = "";
    for await (const chunk of request) text += chunk;
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      return reply(response, 400, { jsonrpc: "2.0", id: null,
                                    error: { code: -32700, message: "Parse error" } });
    }
    let session = sessions.get(id);
    let sessionId = id;
    if (!session && message.method === "initialize") {
      sessionId = randomUUID();
      session = startSession(command, env);
      sessions.set(sessionId, session);
    }
    if (!session) {
      return reply(response, 400, { jsonrpc: "2.0", id: null,
                                    error: { code: -32600, message: "No such session" } });
    }
    const answer = session.send(message);
    if (!answer) return reply(response, 202);
    reply(response, 200, await answer, { "Mcp-Session-Id": sessionId });
  });
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  return {
    url: `http://127.0.0.1:${server.address().port}/mcp`,
    async close() {
      for (const session of sessions.values()) session.child.stdin.end();
      server.close();
      await once(server, "close");
    },
  };
}
