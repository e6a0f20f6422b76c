#!/usr/bin/env python3
"""Every program and script answers --help (usage on standard output) and --version (its name
and the project's version), each with exit status 0, and does what it did before with any other
arguments. scripts/run writes only the agent's answers on standard output, even on a machine
where a package is missing and the package manager reports what it installs."""

import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
VERSION = os.environ["OMBRIX_VERSION"]
PROGRAMS = {name: os.environ[variable] for name, variable in [
    ("ombrix-computer", "OMBRIX_AGENT"), ("ombrix-computer-native", "OMBRIX_NATIVE_AGENT"),
    ("ombrix-mcp", "OMBRIX_MCP"), ("ombrix-audio-input", "OMBRIX_AUDIO_INPUT"),
    ("ombrix-chrome-host", "OMBRIX_CHROME_HOST")] if os.environ.get(variable)}
SCRIPTS = {name: str(ROOT / "scripts" / name) for name in
           ["bootstrap", "run", "test", "check-format", "check-macos", "check-workflows", "fuzz",
            "linux-session", "macos-suite"]}
SCRIPTS["install"] = str(ROOT / "tools" / "chrome-host" / "install")


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, **options)


class HelpAndVersionTest(unittest.TestCase):
    def test_every_program_and_script_answers_help_and_version(self):
        for name, path in {**PROGRAMS, **SCRIPTS}.items():
            with self.subTest(name):
                helped = run([path, "--help"], stdin=subprocess.DEVNULL)
                self.assertEqual((helped.returncode, helped.stderr), (0, ""))
                self.assertGreater(helped.stdout.count("\n"), 1, helped.stdout)
                if name in PROGRAMS:
                    self.assertTrue(helped.stdout.startswith("usage: " + name), helped.stdout)
                versioned = run([path, "--version"], stdin=subprocess.DEVNULL)
                self.assertEqual((versioned.returncode, versioned.stderr), (0, ""))
                self.assertEqual(versioned.stdout, f"{name} (Ombrix) {VERSION}\n")

    def test_other_arguments_keep_their_meaning(self):
        # The host app starts the agent without arguments; it serves as before.
        agent = run([PROGRAMS["ombrix-computer"]], input='{"cmd":"version","id":1}\n')
        self.assertEqual(json.loads(agent.stdout)["result"]["agent"], VERSION)
        # The browser's own arguments follow the socket path; a missing socket is still 69.
        relay = run([PROGRAMS["ombrix-chrome-host"], "/nonexistent/app.sock",
                     "chrome-extension://abcdefghijklmnopabcdefghijklmnop/"], input="")
        self.assertEqual(relay.returncode, 69, relay.stderr)
        relay = run([PROGRAMS["ombrix-chrome-host"], "--help", "--version"], input="")
        self.assertEqual(relay.returncode, 69, relay.stderr)
        audio = run([PROGRAMS["ombrix-audio-input"], "--help", "default"])
        self.assertEqual(audio.returncode, 64)


class RunStandardOutputTest(unittest.TestCase):
    """scripts/run in a copy of the project whose machine lacks a package: stand-ins for
    dpkg-query (nothing installed), apt-get (chatty on standard output, as apt-get -qq is),
    sudo and cmake, and the built agent where the deliverables build puts it."""

    def test_only_the_agents_answers_reach_standard_output(self):
        with tempfile.TemporaryDirectory() as work:
            project = pathlib.Path(work, "project")
            (project / "scripts").mkdir(parents=True)
            for name in ("run", "bootstrap", "usage.sh"):
                shutil.copy(ROOT / "scripts" / name, project / "scripts" / name)
            shutil.copy(ROOT / "CMakeLists.txt", project / "CMakeLists.txt")
            agent = project / "build" / "deliverables" / "agent" / "ombrix-computer"
            agent.parent.mkdir(parents=True)
            agent.symlink_to(PROGRAMS["ombrix-computer"])
            stubs = pathlib.Path(work, "bin")
            stubs.mkdir()
            log = pathlib.Path(work, "installed")
            scripts = {
                "dpkg-query": "exit 1\n",
                "apt-get": f'echo "Selecting previously unselected package $*."\n'
                           f'echo "apt-get $*" >> "{log}"\n',
                "sudo": 'exec "$@"\n',
                "id": "echo 1000\n",
                "cmake": 'echo "-- Configuring done"\necho "[1/2] Building CXX object"\n',
            }
            for name, body in scripts.items():
                (stubs / name).write_text("#!/bin/sh\n" + body)
                (stubs / name).chmod(0o755)
            env = dict(os.environ, PATH=f"{stubs}{os.pathsep}{os.environ['PATH']}")
            result = run([str(project / "scripts" / "run")], env=env,
                         input='{"cmd":"permissions","id":1}\n{"cmd":"version","id":2}\n')
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("install", log.read_text())
            lines = result.stdout.splitlines()
            self.assertEqual(len(lines), 2, result.stdout)
            self.assertEqual([json.loads(line)["id"] for line in lines], [1, 2])
            # What the tools said is still shown, on standard error.
            for said in ("Selecting previously unselected package", "Configuring done",
                         "Building CXX object", "bootstrap: installing"):
                self.assertIn(said, result.stderr)


if __name__ == "__main__":
    unittest.main()
