#!/usr/bin/env python3
"""The installer writes a launcher and a host manifest that keep hostile paths inert, rejects
bad input before writing anything, and puts its files where each browser looks."""

import json
import os
import shutil
import socket
import stat
import subprocess
import tempfile
import unittest

INSTALLER = os.environ["OMBRIX_CHROME_HOST_INSTALLER"]
HOST = "com.ombrix.chrome_host"
ID_A = "abcdefghijklmnopabcdefghijklmnop"
ID_B = "ponmlkjihgfedcbaponmlkjihgfedcba"
# Quotes, expansions, escapes, a newline and non-ASCII: whatever a shell or JSON could misread.
HOSTILE = "a b'c\"d\\e$(touch PWNED)`touch PWNED`$HOME\n\té"


class InstallerTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="chrome-host-install-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.home = self.path("home")
        os.mkdir(self.home)
        self.relay = self.stand_in_relay(self.path("relay " + HOSTILE))
        # A UTF-8 locale, where characters and bytes differ.
        self.env = {"PATH": os.environ["PATH"], "HOME": self.home, "LC_ALL": "C.UTF-8"}

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def stand_in_relay(self, folder, name="ombrix-chrome-host"):
        """A relay that records its arguments, NUL-separated, in its own path + ".args"."""
        os.makedirs(folder, exist_ok=True)
        relay = os.path.join(folder, name)
        with open(relay, "w") as script:
            script.write('#!/bin/sh\nprintf "%s\\0" "$@" > "$0.args"\n')
        os.chmod(relay, 0o755)
        return relay

    def recorded_args(self, relay):
        """What the stand-in relay at `relay` was started with, or None if it never ran."""
        try:
            with open(relay + (b".args" if isinstance(relay, bytes) else ".args"), "rb") as file:
                return file.read()
        except FileNotFoundError:
            return None

    def start_launcher(self, hosts):
        """Starts the registered host as the browser does, from the manifest in `hosts`."""
        with open(os.path.join(hosts, HOST + ".json"), encoding="utf-8") as file:
            manifest = json.load(file)
        self.assertEqual(manifest["path"], os.path.join(hosts, HOST + "-launcher"))
        subprocess.run([manifest["path"], f"chrome-extension://{ID_A}/"], check=True,
                       cwd="/", env=self.env)

    def assert_refused(self, result):
        self.assertEqual(result.returncode, 64, result.stderr)
        self.assertTrue(result.stderr.startswith("install: "), result.stderr)
        self.assertEqual(result.stderr.count("\n"), 1, "one line: " + result.stderr)

    def install(self, *args, env=None):
        return subprocess.run([INSTALLER, *args], env=env or self.env, cwd=self.work,
                              capture_output=True, text=True)

    def files_under(self, folder):
        found = []
        for root, _, names in os.walk(folder):
            found += [os.path.relpath(os.path.join(root, n), folder) for n in names]
        return sorted(found)

    def test_launcher_passes_hostile_socket_path_through_unchanged(self):
        profile = self.path("profile " + HOSTILE)
        os.mkdir(profile)
        socket_path = "/tmp/" + HOSTILE + "/app.sock"
        result = self.install("--socket", socket_path, "--extension-id", ID_A,
                              "--extension-id", ID_B, "--relay", self.relay,
                              "--user-data-dir", profile)
        self.assertEqual(result.returncode, 0, result.stderr)

        hosts = os.path.join(profile, "NativeMessagingHosts")
        with open(os.path.join(hosts, HOST + ".json"), encoding="utf-8") as file:
            manifest = json.load(file)
        launcher = os.path.join(hosts, HOST + "-launcher")
        self.assertEqual(manifest, {
            "name": HOST,
            "description": "Ombrix browser bridge",
            "path": launcher,
            "type": "stdio",
            "allowed_origins": [f"chrome-extension://{ID_A}/", f"chrome-extension://{ID_B}/"],
        })
        self.assertTrue(os.stat(launcher).st_mode & stat.S_IXUSR)

        # Started the way the browser does it: the extension's origin as the only argument.
        subprocess.run([manifest["path"], f"chrome-extension://{ID_A}/"], check=True,
                       cwd=self.work, env=self.env)
        self.assertEqual(self.recorded_args(self.relay), socket_path.encode() + b"\0")
        self.assertFalse(os.path.exists(self.path("PWNED")))

    def test_rejects_bad_input_before_writing_anything(self):
        profile = self.path("profile")
        os.mkdir(profile)
        good = {"--socket": "/tmp/app.sock", "--extension-id": ID_A, "--relay": self.relay,
                "--user-data-dir": profile}
        cases = {
            "uppercase id": {"--extension-id": ID_A.upper()},
            "31-letter id": {"--extension-id": ID_A[:31]},
            "letter beyond p": {"--extension-id": "q" + ID_A[1:]},
            "id with a path": {"--extension-id": ID_A[:16] + "/../" + ID_A[:12]},
            "no id": {"--extension-id": None},
            "no socket": {"--socket": None},
            "relative socket": {"--socket": "app.sock"},
            "104-byte socket": {"--socket": "/" + "s" * 103},
            "104 bytes in 53 characters": {"--socket": "/" + "é" * 51 + "a"},
            "missing relay": {"--relay": self.path("nowhere", "ombrix-chrome-host")},
            "missing profile": {"--user-data-dir": self.path("nowhere")},
            "empty profile": {"--user-data-dir": ""},
            "unknown browser": {"--browser": "firefox"},
            "unknown option": {"--sockets": "/tmp/app.sock"},
        }
        for name, change in cases.items():
            with self.subTest(name):
                options = {**good, **change}
                args = [a for k, v in options.items() if v is not None for a in (k, v)]
                result = self.install(*args)
                self.assertEqual(result.returncode, 64, result.stderr)
                self.assertTrue(result.stderr.startswith("install: "), result.stderr)
                self.assertEqual(self.files_under(profile), [])
        with self.subTest("option without its value"):
            self.assertEqual(self.install("--extension-id", ID_A, "--socket").returncode, 64)

    def test_accepts_socket_path_of_103_bytes(self):
        profile = self.path("profile")
        os.mkdir(profile)
        result = self.install("--socket", "/" + "s" * 102, "--extension-id", ID_A,
                              "--relay", self.relay, "--user-data-dir", profile)
        self.assertEqual(result.returncode, 0, result.stderr)

    # Each browser and channel's own folder on both systems, below $HOME (Opera reads Chrome's).
    LAYOUTS = {
        "Linux": {
            "chrome": ".config/google-chrome", "chrome-beta": ".config/google-chrome-beta",
            "chrome-dev": ".config/google-chrome-unstable", "chromium": ".config/chromium",
            "edge": ".config/microsoft-edge", "edge-beta": ".config/microsoft-edge-beta",
            "edge-dev": ".config/microsoft-edge-dev",
            "brave": ".config/BraveSoftware/Brave-Browser",
            "brave-beta": ".config/BraveSoftware/Brave-Browser-Beta",
            "brave-nightly": ".config/BraveSoftware/Brave-Browser-Nightly",
            "vivaldi": ".config/vivaldi", "vivaldi-snapshot": ".config/vivaldi-snapshot",
            "opera": ".config/google-chrome",
        },
        "Darwin": {
            "chrome": "Google/Chrome", "chrome-beta": "Google/Chrome Beta",
            "chrome-dev": "Google/Chrome Dev", "chrome-canary": "Google/Chrome Canary",
            "chromium": "Chromium", "edge": "Microsoft Edge", "edge-beta": "Microsoft Edge Beta",
            "edge-dev": "Microsoft Edge Dev", "edge-canary": "Microsoft Edge Canary",
            "brave": "BraveSoftware/Brave-Browser",
            "brave-beta": "BraveSoftware/Brave-Browser-Beta",
            "brave-nightly": "BraveSoftware/Brave-Browser-Nightly",
            "vivaldi": "Vivaldi", "vivaldi-snapshot": "Vivaldi Snapshot",
            "opera": "Google/Chrome", "arc": "Arc/User Data",
        },
    }

    def on_system(self, system):
        """The installer's environment with `uname -s` answering `system`."""
        fake_bin = self.path("bin-" + system)
        os.makedirs(fake_bin, exist_ok=True)
        with open(os.path.join(fake_bin, "uname"), "w") as uname:
            uname.write(f"#!/bin/sh\necho {system}\n")
        os.chmod(os.path.join(fake_bin, "uname"), 0o755)
        return dict(self.env, PATH=fake_bin + os.pathsep + self.env["PATH"])

    def hosts_of(self, system, browser):
        folder = self.LAYOUTS[system][browser]
        if system == "Darwin":
            folder = os.path.join("Library/Application Support", folder)
        return os.path.join(folder, "NativeMessagingHosts")

    def ours(self, *folders):
        return sorted(os.path.join(f, n) for f in folders for n in (HOST + "-launcher", HOST + ".json"))

    def register(self, *args, env):
        return self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                            "--relay", self.relay, *args, env=env)

    def test_registers_where_each_browser_looks_and_removes_only_its_own_files(self):
        for system, layout in self.LAYOUTS.items():
            with self.subTest(system=system):
                env = self.on_system(system)
                folders = sorted({self.hosts_of(system, browser) for browser in layout})
                neighbours = [os.path.join(f, "other.host.json") for f in folders]
                for neighbour in neighbours:
                    os.makedirs(os.path.join(self.home, os.path.dirname(neighbour)), exist_ok=True)
                    open(os.path.join(self.home, neighbour), "w").close()
                names = [a for browser in layout for a in ("--browser", browser)]

                result = self.register(*names, env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.files_under(self.home),
                                 sorted(self.ours(*folders) + neighbours))
                # One browser alone: its own folder only.
                result = self.install("--uninstall", *names, env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.files_under(self.home), sorted(neighbours))
                result = self.register("--browser", "vivaldi", env=env)
                self.assertEqual(self.files_under(self.home),
                                 sorted(self.ours(self.hosts_of(system, "vivaldi")) + neighbours))
                shutil.rmtree(self.home)
                os.mkdir(self.home)
        with self.subTest("removing what is not there"):
            result = self.install("--uninstall", env=self.on_system("Linux"))
            self.assertEqual((result.returncode, result.stdout),
                             (0, f"{HOST} was not registered, so nothing was removed\n"))
        with self.subTest("a browser without a build for the system"):
            self.assert_refused(self.register("--browser", "arc", env=self.on_system("Linux")))

    def test_all_means_every_browser_this_user_has(self):
        cases = [
            ("Linux", ["brave", "edge-dev", "chromium"]),
            # Opera reads Chrome's folder: one registration serves both.
            ("Darwin", ["arc", "opera", "chrome"]),
        ]
        for system, present in cases:
            with self.subTest(system=system):
                env = self.on_system(system)
                for browser in present:
                    profile = os.path.dirname(self.hosts_of(system, browser))
                    if browser == "opera":
                        profile = "Library/Application Support/com.operasoftware.Opera"
                    os.makedirs(os.path.join(self.home, profile), exist_ok=True)
                result = self.register(env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                folders = sorted({self.hosts_of(system, b) for b in present})
                self.assertEqual(
                    [f for f in self.files_under(self.home) if HOST in f], self.ours(*folders))
                result = self.install("--uninstall", env=env)
                self.assertEqual(result.stdout.count("removed"), len(folders), result.stdout)
                shutil.rmtree(self.home)
                os.mkdir(self.home)
        with self.subTest("no browser at all"):
            result = self.register(env=self.on_system("Linux"))
            self.assertEqual(result.returncode, 69, result.stderr)
            self.assertIn("--browser", result.stderr)
            self.assertEqual(self.files_under(self.home), [])

    def test_check_says_what_stands_in_the_way(self):
        profile = self.path("profile")
        os.mkdir(profile)
        hosts = os.path.join(profile, "NativeMessagingHosts")
        socket_path = self.path("app.sock")
        relay = os.environ["OMBRIX_CHROME_HOST"]

        def check(*ids):
            args = [a for i in ids for a in ("--extension-id", i)]
            return self.install("--check", "--user-data-dir", profile, *args)

        result = check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("not registered", result.stdout)
        self.assertEqual(self.install("--socket", socket_path, "--extension-id", ID_A, "--relay",
                                      relay, "--user-data-dir", profile).returncode, 0)
        result = check(ID_A)
        self.assertEqual(result.returncode, 1)
        self.assertIn("nothing answers on the app's socket", result.stdout)
        with socket.socket(socket.AF_UNIX) as app:
            app.bind(socket_path)
            app.listen()
            result = check(ID_A)
            self.assertEqual((result.returncode, result.stderr), (0, ""), result.stdout)
            self.assertEqual(result.stdout.count("\n"), 1)
            self.assertIn("socket", result.stdout)
            self.assertIn("answers", result.stdout)
            result = check(ID_B)
            self.assertEqual(result.returncode, 1)
            self.assertIn(f"extension {ID_B} is not allowed", result.stdout)
        os.chmod(os.path.join(hosts, HOST + "-launcher"), 0o644)
        result = check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("names no launcher", result.stdout)

    def test_a_folder_it_cannot_write_is_reported_as_such(self):
        # A stand-in for a read-only folder (root writes anywhere): mktemp fails there.
        fake_bin = self.path("bin")
        os.mkdir(fake_bin)
        with open(os.path.join(fake_bin, "mktemp"), "w") as mktemp:
            mktemp.write("#!/bin/sh\necho \"mktemp: failed to create file: Permission denied\" >&2\n"
                         "exit 1\n")
        os.chmod(os.path.join(fake_bin, "mktemp"), 0o755)
        profile = self.path("profile")
        os.mkdir(profile)
        env = dict(self.env, PATH=fake_bin + os.pathsep + self.env["PATH"])
        result = self.register("--user-data-dir", profile, env=env)
        self.assertEqual(result.returncode, 73, result.stderr)
        self.assertTrue(result.stderr.startswith("install: cannot write in "), result.stderr)
        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)

    def test_help_and_version(self):
        result = self.install("--help")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("--check", result.stdout)
        self.assertIn("vivaldi-snapshot", result.stdout)
        result = self.install("--version")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout, f"install (Ombrix) {os.environ['OMBRIX_VERSION']}\n")

    def test_cdpath_does_not_redirect_relative_paths(self):
        # Folders of the same names in CDPATH, where a plain `cd` would go instead.
        decoy = self.path("decoy")
        os.makedirs(os.path.join(decoy, "profile"))
        decoy_relay = self.stand_in_relay(os.path.join(decoy, "relays"))
        os.mkdir(self.path("profile"))
        relay = self.stand_in_relay(self.path("relays"))
        result = self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                              "--relay", "relays/ombrix-chrome-host",
                              "--user-data-dir", "profile", env=dict(self.env, CDPATH=decoy))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.files_under(os.path.join(decoy, "profile")), [])
        self.start_launcher(self.path("profile", "NativeMessagingHosts"))
        self.assertEqual(self.recorded_args(relay), b"/tmp/app.sock\0")
        self.assertIsNone(self.recorded_args(decoy_relay))

    def test_keeps_trailing_newlines_of_the_paths_given(self):
        # Beside each folder or program whose name ends in a newline lies one without it.
        cases = {
            "relay folder": ("relays\n/ombrix-chrome-host", "relays/ombrix-chrome-host"),
            "relay name": ("relays/ombrix-chrome-host\n", "relays/ombrix-chrome-host"),
        }
        for name, (relay, decoy) in cases.items():
            with self.subTest(name):
                profile = self.path(name, "profile\n")
                os.makedirs(profile)
                os.mkdir(profile.rstrip("\n"))
                relay = self.stand_in_relay(*os.path.split(self.path(name, relay)))
                decoy = self.stand_in_relay(*os.path.split(self.path(name, decoy)))
                result = self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                                      "--relay", relay, "--user-data-dir", profile)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.files_under(profile.rstrip("\n")), [])
                self.start_launcher(os.path.join(profile, "NativeMessagingHosts"))
                self.assertEqual(self.recorded_args(relay), b"/tmp/app.sock\0")
                self.assertIsNone(self.recorded_args(decoy))

    def test_refuses_a_relative_or_missing_configuration_folder(self):
        fake_bin = self.path("bin")
        os.mkdir(fake_bin)
        cases = {
            "relative XDG_CONFIG_HOME": ("Linux", {"XDG_CONFIG_HOME": "config"}),
            "relative HOME": ("Linux", {"HOME": "home"}),
            "no HOME": ("Linux", {"HOME": None}),
            "relative HOME on macOS": ("Darwin", {"HOME": "home"}),
            "relative HOME on macOS despite XDG_CONFIG_HOME": (
                "Darwin", {"HOME": "home", "XDG_CONFIG_HOME": self.path("config")}),
        }
        with open(os.path.join(fake_bin, "uname"), "w") as uname:
            uname.write("#!/bin/sh\necho $SYSTEM\n")
        os.chmod(os.path.join(fake_bin, "uname"), 0o755)
        before = self.files_under(self.work)
        for name, (system, change) in cases.items():
            with self.subTest(name):
                env = {k: v for k, v in {**self.env, **change}.items() if v is not None}
                env.update(PATH=fake_bin + os.pathsep + self.env["PATH"], SYSTEM=system)
                for args in (["--socket", "/tmp/app.sock", "--extension-id", ID_A,
                              "--relay", self.relay], ["--uninstall"]):
                    self.assert_refused(self.install(*args, env=env))
                self.assertEqual(self.files_under(self.work), before)

    def test_manifest_path_must_be_utf8_while_launcher_words_are_any_bytes(self):
        profile = os.fsencode(self.path("profile-")) + b"\xff"
        os.mkdir(profile)
        self.assert_refused(self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                                         "--relay", self.relay, "--user-data-dir", profile))
        self.assertEqual(os.listdir(profile), [])
        home = os.fsencode(self.path("home-")) + b"\xfe"
        os.mkdir(home)
        self.assert_refused(self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                                         "--relay", self.relay, "--browser", "chromium",
                                         env={**self.env, "HOME": home}))
        self.assertEqual(os.listdir(home), [])

        # The relay and the socket path appear only in the launcher, which passes bytes through.
        relay = self.stand_in_relay(os.fsencode(self.path("relay-")) + b"\xfd",
                                    b"ombrix-chrome-host")
        socket_path = b"/tmp/\xfc.sock"
        os.mkdir(self.path("profile"))
        result = self.install("--socket", socket_path, "--extension-id", ID_A,
                              "--relay", relay, "--user-data-dir", self.path("profile"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.start_launcher(self.path("profile", "NativeMessagingHosts"))
        self.assertEqual(self.recorded_args(relay), socket_path + b"\0")

    def test_a_launcher_that_would_not_run_is_never_registered(self):
        profile = self.path("profile")
        hosts = os.path.join(profile, "NativeMessagingHosts")
        os.mkdir(profile)
        fake_bin = self.path("bin")
        os.mkdir(fake_bin)
        # A chmod that does nothing leaves the launcher unexecutable, as a noexec mount would.
        with open(os.path.join(fake_bin, "chmod"), "w") as chmod:
            chmod.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(fake_bin, "chmod"), 0o755)
        broken = dict(self.env, PATH=fake_bin + os.pathsep + self.env["PATH"])

        def install(socket_path, env):
            return self.install("--socket", socket_path, "--extension-id", ID_A,
                                "--relay", self.relay, "--user-data-dir", profile, env=env)

        result = install("/tmp/first.sock", broken)
        self.assertEqual(result.returncode, 73, result.stderr)
        self.assertTrue(result.stderr.startswith("install: the launcher does not run"),
                        result.stderr)
        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
        self.assertEqual(self.files_under(hosts), [])

        # A registration that works is kept when a new one fails its check.
        self.assertEqual(install("/tmp/first.sock", self.env).returncode, 0)
        self.assertEqual(install("/tmp/second.sock", broken).returncode, 73)
        self.assertEqual(self.files_under(hosts), [HOST + "-launcher", HOST + ".json"])
        self.start_launcher(hosts)
        self.assertEqual(self.recorded_args(self.relay), b"/tmp/first.sock\0")

    def test_refuses_to_replace_what_is_not_a_file(self):
        profile = self.path("profile")
        hosts = os.path.join(profile, "NativeMessagingHosts")
        elsewhere = self.path("elsewhere")
        os.mkdir(elsewhere)

        def folder(path):
            os.mkdir(path)

        def link_to_folder(path):
            os.symlink(elsewhere, path)

        for name in (HOST + "-launcher", HOST + ".json"):
            for make in (folder, link_to_folder):
                with self.subTest(name=name, obstacle=make.__name__):
                    shutil.rmtree(profile, ignore_errors=True)
                    os.makedirs(hosts)
                    make(os.path.join(hosts, name))
                    result = self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                                          "--relay", self.relay, "--user-data-dir", profile)
                    self.assertEqual(result.returncode, 73, result.stderr)
                    self.assertTrue(result.stderr.startswith("install: "), result.stderr)
                    self.assertIn(name + " is not a regular file", result.stderr)
                    self.assertEqual(result.stdout, "")
                    # Nothing written: no stray file beside the obstacle or inside it.
                    self.assertEqual(os.listdir(hosts), [name])
                    self.assertEqual(os.listdir(elsewhere), [])
                    self.assertEqual(self.files_under(os.path.join(hosts, name)), [])

        # A link to a file is replaced like the file itself.
        shutil.rmtree(profile)
        os.makedirs(hosts)
        old = self.path("old-manifest")
        open(old, "w").close()
        os.symlink(old, os.path.join(hosts, HOST + ".json"))
        result = self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                              "--relay", self.relay, "--user-data-dir", profile)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.start_launcher(hosts)

    def test_follows_xdg_config_home_on_linux(self):
        if os.uname().sysname != "Linux":
            self.skipTest("Linux layout")
        config = self.path("config")
        env = dict(self.env, XDG_CONFIG_HOME=config)
        result = self.install("--socket", "/tmp/app.sock", "--extension-id", ID_A,
                              "--relay", self.relay, "--browser", "chromium", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.files_under(config),
                         [f"chromium/NativeMessagingHosts/{HOST}-launcher",
                          f"chromium/NativeMessagingHosts/{HOST}.json"])


if __name__ == "__main__":
    unittest.main()
