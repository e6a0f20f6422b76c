#!/usr/bin/env python3
"""Runs the examples of README.md and docs/ as written: every agent session (a block of request
lines followed by the block of the answers) against the built agent, on the scene the block
before it gives or on the built-in one; every scene the simulated Mac's docs show; the audio
state file of the simulated audio system; the MCP client entries. Answers are compared byte for
byte, except that `[…]`, `{…}` and `"/9j/…"` stand for anything of their kind and `elapsedMs`,
which is how long a wait took, may differ."""

import json
import jsonschema
import os
import pathlib
import re
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
AGENT = os.environ["OMBRIX_AGENT"]
AUDIO_INPUT = os.environ["OMBRIX_AUDIO_INPUT"]
MCP = os.environ["OMBRIX_MCP"]
SCENE_KEYS = {"displays", "windows", "apps", "frontmost", "elements", "changes", "clipboard"}


def documents():
    return [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]


def code_blocks(path):
    """(language, text) of each fenced block, in order."""
    blocks, language, lines = [], None, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if lines is None and line.startswith("```"):
            language, lines = line[3:].strip(), []
        elif lines is not None and line.startswith("```"):
            blocks.append((language, "\n".join(lines)))
            lines = None
        elif lines is not None:
            lines.append(line)
    return blocks


def is_request(line):
    try:
        value = json.loads(line)
    except ValueError:
        return False
    return isinstance(value, dict) and "cmd" in value


def is_answer(line):
    return line.startswith("{") and '"ok":' in line


def scene_of(language, text):
    """The scene a json block holds (also a block of its members alone), or None."""
    if language != "json":
        return None
    for candidate in (text, "{" + text + "}"):
        try:
            value = json.loads(candidate)
        except ValueError:
            continue
        if isinstance(value, dict) and SCENE_KEYS & value.keys():
            return candidate
    return None


def sessions(path):
    """(scene or None, requests, answers) of every session the document shows."""
    blocks = code_blocks(path)
    found = []
    for i in range(len(blocks) - 1):
        requests = blocks[i][1].splitlines()
        answers = blocks[i + 1][1].splitlines()
        if (requests and any(is_request(r) for r in requests) and answers and
                all(is_answer(a) for a in answers)):
            scene = scene_of(*blocks[i - 1]) if i > 0 else None
            found.append((scene, requests, answers))
    return found


def pattern_of(answer):
    """A regular expression for an answer line with its shortenings."""
    parts = re.split(r'(\[…\]|\{…\}|"/9j/…"|"elapsedMs":\d+)', answer)
    wild = {"[…]": r"\[.*?\]", "{…}": r"\{.*?\}", '"/9j/…"': r'"/9j/[^"]*"'}
    out = ""
    for part in parts:
        if part in wild:
            out += wild[part]
        elif part.startswith('"elapsedMs":'):
            out += r'"elapsedMs":\d+'
        else:
            out += re.escape(part)
    return re.compile(out)


def run_agent(scene, requests, env=None):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("OMBRIX_SIM_")}
    environment.update(env or {})
    with tempfile.TemporaryDirectory() as folder:
        if scene is not None:
            scene_path = pathlib.Path(folder, "scene.json")
            scene_path.write_text(scene, encoding="utf-8")
            environment["OMBRIX_SIM_SCENE"] = str(scene_path)
        return subprocess.run([AGENT], input="".join(r + "\n" for r in requests),
                              capture_output=True, text=True, env=environment, timeout=60)


class DocsExamplesTest(unittest.TestCase):
    def test_every_session_answers_as_written(self):
        count = 0
        for path in documents():
            for scene, requests, answers in sessions(path):
                count += 1
                run = run_agent(scene, requests)
                self.assertEqual(run.returncode, 0, f"{path.name}: {run.stderr}")
                got = run.stdout.splitlines()
                self.assertEqual(len(got), len(answers), f"{path.name}: {run.stdout}")
                for expected, line in zip(answers, got):
                    if not pattern_of(expected).fullmatch(line):
                        self.fail(f"{path.name} shows\n  {expected}\nbut the agent answers\n  {line}")
        # README.md, docs/protocol.md and docs/simulated-mac.md each show one.
        self.assertGreaterEqual(count, 3)

    def test_every_answer_shown_follows_the_schema(self):
        schema = json.loads((ROOT / "docs" / "protocol.schema.json").read_text(encoding="utf-8"))
        check = jsonschema.Draft202012Validator({"$ref": "#/$defs/response",
                                                 "$defs": schema["$defs"]})
        count = 0
        for path in documents():
            for _, text in code_blocks(path):
                for line in text.splitlines():
                    if not is_answer(line) or "…]" in line or "…}" in line or "/9j/…" in line:
                        continue
                    count += 1
                    errors = [e.message for e in check.iter_errors(json.loads(line))]
                    self.assertEqual(errors, [], f"{path.name}: {line}")
        self.assertGreaterEqual(count, 20)

    def test_the_commands_are_those_of_the_schema(self):
        schema = json.loads((ROOT / "docs" / "protocol.schema.json").read_text(encoding="utf-8"))
        commands = [schema["$defs"][branch["$ref"].split("/")[-1]]["properties"]["cmd"]["const"]
                    for branch in schema["$defs"]["request"]["oneOf"]]
        protocol = (ROOT / "docs" / "protocol.md").read_text(encoding="utf-8")
        self.assertIn(f"must be one of the {len(commands)} below", protocol)
        # A heading may name several commands: "### `press` and `setValue`".
        headed = set()
        for heading in re.findall(r"^### (.*)$", protocol, re.MULTILINE):
            names = re.match(r"^(`\w+`(?:(?:, | and )`\w+`)*)", heading)
            if names:
                headed.update(re.findall(r"`(\w+)`", names.group(1)))
        for command in commands:
            self.assertIn(command, headed)
        # Members a command does not know are ignored; wait then answers at once.
        run = run_agent(None, [json.dumps({"cmd": c, "timeoutMs": 0}) for c in commands])
        for command, line in zip(commands, run.stdout.splitlines()):
            self.assertNotIn("Unknown command", line, command)

    def test_every_scene_shown_loads(self):
        count = 0
        for path in documents():
            for language, text in code_blocks(path):
                scene = scene_of(language, text)
                if scene is None or '"mcpServers"' in text:
                    continue
                count += 1
                run = run_agent(scene, [])
                self.assertEqual((run.returncode, run.stderr), (0, ""), f"{path.name}: {text}")
        self.assertGreaterEqual(count, 2)

    def test_the_audio_state_file_is_read(self):
        blocks = [text for language, text in code_blocks(ROOT / "docs" / "simulated-audio.md")
                  if language == "json" and '"devices"' in text]
        self.assertTrue(blocks)
        with tempfile.TemporaryDirectory() as folder:
            state = pathlib.Path(folder, "state.json")
            for text in blocks:
                state.write_text(text, encoding="utf-8")
                run = subprocess.run([AUDIO_INPUT, "default"], capture_output=True, text=True,
                                     env=dict(os.environ, OMBRIX_SIM_AUDIO=str(state)))
                self.assertEqual(run.returncode, 0, run.stderr)

    def test_mcp_client_entries_start_the_server(self):
        count = 0
        for path in documents():
            for language, text in code_blocks(path):
                if language != "json" or '"mcpServers"' not in text:
                    continue
                count += 1
                entry = json.loads(text)["mcpServers"]["ombrix"]
                self.assertTrue(entry["command"].endswith("/agent/ombrix-mcp"))
                # The arguments as written are taken: the server starts and ends with its input.
                run = subprocess.run([MCP, *entry["args"]], input="", capture_output=True,
                                     text=True, timeout=60)
                self.assertEqual(run.returncode, 0, f"{path.name}: {run.stderr}")
        self.assertGreaterEqual(count, 2)


if __name__ == "__main__":
    unittest.main()
