#!/usr/bin/env python3
"""scripts/check-macos on small fixtures: which system library a mirror's headers say owns an
undefined symbol (the link stubs only those); a framework folder given beside a mirror whose
headers a source then compiles against instead of being reported as not covered, and which
frameworks the report then names as missing."""

import contextlib
import importlib.machinery
import io
import importlib.util
import pathlib
import shutil
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent


def load_check_macos():
    loader = importlib.machinery.SourceFileLoader("check_macos", str(ROOT / "scripts" / "check-macos"))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


check_macos = load_check_macos()


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


class Fixture(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="ombrix-check-macos-test."))
        self.addCleanup(shutil.rmtree, self.folder)


class SystemLibrariesTest(Fixture):
    def test_owner_by_the_mirrors_declarations(self):
        include = self.folder / "include"
        write(include / "Block.h",
              "BLOCK_EXPORT void *_Block_copy(const void *aBlock)\n"
              "    __OSX_AVAILABLE_STARTING(__MAC_10_6, __IPHONE_3_2);\n"
              "BLOCK_EXPORT void * _NSConcreteStackBlock[32]\n"
              "    __OSX_AVAILABLE_STARTING(__MAC_10_6, __IPHONE_3_2);\n"
              "extern char *optarg[2];\n")
        write(include / "unicode" / "ustring.h", "U_CAPI int32_t u_strlen(const UChar *s);\n")
        system = check_macos.SystemLibraries(include)
        for symbol, owner in [("__Block_copy", "libSystem"),
                              ("__NSConcreteStackBlock", "libSystem"),  # availability before ';'
                              ("_optarg", "libSystem"),
                              ("_u_strlen", "libicucore"),
                              ("_objc_msgSend", "libobjc"),
                              ("___cxa_throw", "libc++"),
                              ("_OBJC_CLASS_$_SCStream", None),  # a framework's: stays unresolved
                              ("_CGMainDisplayID", None)]:
            with self.subTest(symbol):
                self.assertEqual(system.owner(symbol), owner)


@unittest.skipUnless(shutil.which("clang++"), "needs clang++")
class FrameworksFolderTest(Fixture):
    def setUp(self):
        super().setUp()
        self.mirror = self.folder / "mirror"
        (self.mirror / "include").mkdir(parents=True)
        write(self.mirror / "Frameworks" / "Base.framework" / "Headers" / "Base.h",
              "typedef int BaseValue;\n")
        self.extra = self.folder / "extra"
        write(self.extra / "Frameworks" / "Extra.framework" / "Headers" / "Extra.h",
              "#include <Base/Base.h>\nBaseValue extra_value(void);\n")
        self.source = self.folder / "uses_extra.cpp"
        write(self.source, "#include <Extra/Extra.h>\nint twice() { return 2 * extra_value(); }\n")
        self.tools = check_macos.Tools()
        self.tools.compiler_launcher = []

    def compile(self, sdk):
        job = (self.folder, self.source, ["-std=c++20"], pathlib.Path("uses_extra.o"))
        source, target, status, errors = check_macos.compile_object(
            job, check_macos.TARGETS[0], sdk, self.tools, self.folder / "objects")
        return status, errors

    def test_a_source_needing_a_framework_the_mirror_lacks_compiles_against_the_folder(self):
        alone = check_macos.Sdk(self.mirror, self.tools.clangxx)
        self.assertEqual(self.compile(alone)[0], "missing:Extra")
        self.assertTrue(alone.lacks("Extra"))
        self.assertEqual(alone.framework_search(), [])

        with_folder = check_macos.Sdk(self.mirror, self.tools.clangxx, self.extra)
        self.assertEqual(self.compile(with_folder), ("ok", ""))
        self.assertFalse(with_folder.lacks("Extra"))
        self.assertFalse(with_folder.lacks("Base"))
        self.assertTrue(with_folder.lacks("Missing"))
        self.assertEqual(with_folder.framework_search(), [f"-F{self.extra / 'Frameworks'}"])

    def test_the_frameworks_named_as_missing_include_those_only_a_header_needs(self):
        sdk = check_macos.Sdk(self.mirror, self.tools.clangxx, self.extra)
        results = [(self.source, check_macos.TARGETS[0], "ok", ""),
                   (self.source, check_macos.TARGETS[1], "missing:Media,Other", "")]
        for linked, missing in [({"Base", "Extra"}, ["Media", "Other"]),
                                ({"Extra", "Kit"}, ["Kit", "Media", "Other"])]:
            with self.subTest(linked=sorted(linked)):
                self.assertEqual(check_macos.missing_frameworks(results, linked, sdk), missing)

    def test_a_folder_without_frameworks_is_refused(self):
        message = io.StringIO()
        with self.assertRaises(SystemExit) as refused, contextlib.redirect_stderr(message):
            check_macos.Sdk(self.mirror, self.tools.clangxx, self.folder / "nowhere")
        self.assertEqual(refused.exception.code, 2)
        self.assertIn("has no Frameworks/ folder", message.getvalue())


if __name__ == "__main__":
    unittest.main()
