"""The include check on small trees made for each case."""

import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import depcheck  # noqa: E402


class TreeCase(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))

    def library(self, folder, name, deps="", private="", includes=(), header_includes=()):
        self.write(f"{folder}/CMakeLists.txt",
                   f"torvale_library({name}\n  SOURCES\n    A.cpp\n  DEPS {deps}\n  PRIVATE_DEPS {private}\n)\n")
        self.write(f"{folder}/A.h", "#pragma once\n" + "".join(f'#include "{i}"\n' for i in header_includes))
        self.write(f"{folder}/A.cpp", f'#include "{folder}/A.h"\n' + "".join(f'#include "{i}"\n' for i in includes))

    def faults(self):
        return depcheck.check(self.root)


class DependencyCheckTest(TreeCase):
    def test_a_tree_whose_includes_point_down_passes(self):
        self.library("low/a", "low_a")
        self.library("high/b", "high_b", deps="low_a", header_includes=["low/a/A.h"])
        self.assertEqual(self.faults(), [])

    def test_two_folders_that_include_each_other_fail_as_a_cycle(self):
        self.library("one", "one", deps="two", header_includes=["two/A.h"])
        self.library("two", "two", deps="one", header_includes=["one/A.h"])
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("library cycle", faults[0])
        self.assertIn("one -> two -> one", faults[0])

    def test_a_cycle_through_private_dependencies_fails_too(self):
        self.library("one", "one", private="two", includes=["two/A.h"])
        self.library("two", "two", private="one", includes=["one/A.h"])
        self.assertTrue(any("library cycle" in f for f in self.faults()))

    def test_an_undeclared_include_names_the_file_and_the_include(self):
        self.library("low/a", "low_a")
        self.library("high/b", "high_b", includes=["low/a/A.h"])
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("high/b/A.cpp", faults[0])
        self.assertIn('"low/a/A.h"', faults[0])
        self.assertIn("low_a", faults[0])

    def test_a_library_must_declare_what_it_includes_directly(self):
        self.library("base", "base")
        self.library("mid", "mid", deps="base", header_includes=["base/A.h"])
        self.library("top", "top", deps="mid", includes=["base/A.h", "mid/A.h"])
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("top/A.cpp", faults[0])

    def test_tests_reach_libraries_through_the_ones_they_name(self):
        self.library("base", "base")
        self.library("mid", "mid", deps="base", header_includes=["base/A.h"])
        self.write("mid/CMakeLists.txt",
                   "torvale_library(mid SOURCES A.cpp DEPS base)\n"
                   "torvale_tests(mid_tests SOURCES tests/ATest.cpp DEPS mid)\n")
        self.write("mid/tests/ATest.cpp", '#include "mid/A.h"\n#include "base/A.h"\n')
        self.assertEqual(self.faults(), [])
        self.library("other", "other")
        self.write("mid/tests/ATest.cpp", '#include "other/A.h"\n')
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("mid_tests", faults[0])

    def test_a_header_only_library_is_declared_like_any_other(self):
        self.write("base/CMakeLists.txt", "torvale_interface(base DEPS)\n")
        self.write("base/B.h", "#pragma once\n")
        self.library("user", "user", header_includes=["base/B.h"])
        self.assertEqual(len(self.faults()), 1)
        self.library("user", "user", deps="base", header_includes=["base/B.h"])
        self.assertEqual(self.faults(), [])

    def test_comments_in_lists_and_includes_of_other_kinds_are_ignored(self):
        self.write("low/CMakeLists.txt", "# torvale_library(ghost SOURCES X.cpp DEPS high)\n"
                                         "torvale_library(low SOURCES A.cpp)\n")
        self.write("low/A.cpp", '#include <vector>\n#include "A_local.h"\n#include "missing/File.h"\n')
        self.assertEqual(self.faults(), [])

    def test_the_command_exits_non_zero_on_a_fault(self):
        self.library("one", "one", deps="two", header_includes=["two/A.h"])
        self.library("two", "two", deps="one", header_includes=["one/A.h"])
        self.assertEqual(depcheck.main(["depcheck", self.root]), 1)
        self._dir.cleanup()
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name
        self.library("one", "one")
        self.assertEqual(depcheck.main(["depcheck", self.root]), 0)


if __name__ == "__main__":
    unittest.main()
