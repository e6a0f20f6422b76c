#!/usr/bin/env python3
"""End to end: headless Chromium runs the test extension, which talks through the relay
(registered by our installer) to a socket server standing in for the Ombrix app."""

import base64
import hashlib
import http.server
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest

RELAY = os.environ["OMBRIX_CHROME_HOST"]
INSTALLER = os.environ["OMBRIX_CHROME_HOST_INSTALLER"]
EXTENSION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "extension")
# On a Mac the suite names Chrome's executable, which is not on PATH.
BROWSER = os.environ.get("OMBRIX_CHROME_BROWSER") or shutil.which("chromium")
HOST_TO_BROWSER_LIMIT = 1024 * 1024  # the browser drops larger messages from a host
RESULT_WAIT = 30


def patterned_text(length):
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"
    return (alphabet * (length // len(alphabet) + 1))[:length]


def extension_id(manifest):
    digest = hashlib.sha256(base64.b64decode(manifest["key"])).hexdigest()[:32]
    return "".join(chr(ord("a") + int(c, 16)) for c in digest)


def encode(message):
    body = json.dumps(message, separators=(",", ":")).encode()
    return struct.pack("=I", len(body)) + body


def large_reply():
    """A reply whose framed body is just under the browser's limit."""
    skeleton = {"kind": "large-reply", "text": ""}
    room = HOST_TO_BROWSER_LIMIT - 64 - len(encode(skeleton)) + 4
    return {"kind": "large-reply", "text": patterned_text(room)}


EXPECTED_REQUESTS = [
    {"kind": "small", "text": "hello from the extension"},
    {"kind": "large", "text": patterned_text(512 * 1024)},
]
REPLIES = [{"kind": "small-reply", "text": "hello from the app"}, large_reply()]


class AppServer:
    """Answers each framed request with the next framed reply and notes when the relay hangs up."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(1)
        self.listener.settimeout(RESULT_WAIT)
        self.requests = []
        self.failure = None
        self.ended = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _read_exactly(self, connection, size):
        data = b""
        while len(data) < size:
            chunk = connection.recv(size - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def _serve(self):
        try:
            connection, _ = self.listener.accept()
            with connection:
                while True:
                    header = self._read_exactly(connection, 4)
                    if header is None:
                        break
                    body = self._read_exactly(connection, struct.unpack("=I", header)[0])
                    if body is None:
                        break
                    self.requests.append(json.loads(body))
                    if len(self.requests) <= len(REPLIES):
                        connection.sendall(encode(REPLIES[len(self.requests) - 1]))
        except OSError as error:
            self.failure = f"app server: {error}"
        finally:
            self.ended.set()

    def close(self):
        self.listener.close()


class ResultEndpoint(http.server.ThreadingHTTPServer):
    """Takes the one POST the extension makes with what it received."""

    def __init__(self):
        self.result = None
        self.arrived = threading.Event()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                outer.result = json.loads(self.rfile.read(length))
                self.send_response(204)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()
                outer.arrived.set()

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()


class BrowserTest(unittest.TestCase):
    def setUp(self):
        self.assertIsNotNone(BROWSER, "chromium is not installed (scripts/bootstrap installs it)")
        self.work = tempfile.mkdtemp(prefix="chrome-host-e2e-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def start_browser(self, profile, extension):
        log = open(os.path.join(self.work, "chromium.log"), "wb")
        self.addCleanup(log.close)
        env = dict(os.environ, HOME=self.work, XDG_CONFIG_HOME=os.path.join(self.work, "config"))
        browser = subprocess.Popen(
            [BROWSER, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", f"--user-data-dir={profile}", f"--load-extension={extension}",
             "about:blank"],
            stdout=log, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        self.addCleanup(self.stop_browser, browser)
        return browser

    def stop_browser(self, browser):
        if browser.poll() is None:
            browser.send_signal(signal.SIGTERM)
            try:
                browser.wait(timeout=5)
            except subprocess.TimeoutExpired:
                browser.kill()
                browser.wait()
        # Helpers the browser left behind share its process group, whose id is its pid.
        try:
            os.killpg(browser.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def browser_log(self):
        with open(os.path.join(self.work, "chromium.log"), "rb") as log:
            return log.read().decode(errors="replace")[-3000:]

    def test_extension_and_app_exchange_messages_through_the_relay(self):
        extension = os.path.join(self.work, "extension")
        shutil.copytree(EXTENSION, extension)
        with open(os.path.join(extension, "manifest.json")) as manifest:
            allowed_id = extension_id(json.load(manifest))
        endpoint = ResultEndpoint()
        self.addCleanup(endpoint.shutdown)
        with open(os.path.join(extension, "config.json"), "w") as config:
            json.dump({"port": endpoint.server_address[1]}, config)

        socket_path = os.path.join(self.work, "app.sock")
        app = AppServer(socket_path)
        self.addCleanup(app.close)
        profile = os.path.join(self.work, "profile")
        os.mkdir(profile)
        subprocess.run([INSTALLER, "--socket", socket_path, "--extension-id", allowed_id,
                        "--relay", RELAY, "--user-data-dir", profile],
                       check=True, stdout=subprocess.DEVNULL)

        browser = self.start_browser(profile, extension)
        deadline = time.monotonic() + RESULT_WAIT
        while not endpoint.arrived.wait(0.2):
            if browser.poll() is not None or time.monotonic() > deadline:
                self.fail(f"no report from the extension (browser exit status {browser.poll()}, "
                          f"app server got {len(app.requests)} requests)\n{self.browser_log()}")

        result = endpoint.result
        self.assertNotIn("error", result, result.get("error"))
        self.assertEqual(len(result["received"]), 2)
        self.assertEqual(result["received"][0], REPLIES[0])
        # Compared by parts: a failing assertEqual on a megabyte string is unreadable.
        self.assertEqual(result["received"][1]["kind"], REPLIES[1]["kind"])
        self.assertTrue(result["received"][1]["text"] == REPLIES[1]["text"],
                        "the large reply arrived changed")
        self.assertEqual(len(app.requests), 2)
        self.assertEqual(app.requests[0], EXPECTED_REQUESTS[0])
        self.assertTrue(app.requests[1] == EXPECTED_REQUESTS[1], "the large request arrived changed")

        # Removing the registration leaves nothing of it in the browser's folder.
        hosts = os.path.join(profile, "NativeMessagingHosts")
        self.assertTrue(os.listdir(hosts), "the installer registered nothing")
        subprocess.run([INSTALLER, "--uninstall", "--user-data-dir", profile],
                       check=True, stdout=subprocess.DEVNULL)
        self.assertEqual(os.listdir(hosts) if os.path.isdir(hosts) else [], [])
        # The extension disconnected, so the relay must have seen its input end and hung up.
        self.assertTrue(app.ended.wait(10), "the relay did not end after the extension left")
        self.assertIsNone(app.failure)


if __name__ == "__main__":
    unittest.main()
