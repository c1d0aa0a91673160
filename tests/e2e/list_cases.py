"""Prints the test classes of an end-to-end test file, one a line: each becomes a CTest entry of
its own, so that the entries of a long file run side by side."""

import ast
import sys

with open(sys.argv[1]) as source:
    tree = ast.parse(source.read())
for node in tree.body:
    if isinstance(node, ast.ClassDef) and any(
            isinstance(item, ast.FunctionDef) and item.name.startswith("test_")
            for item in node.body):
        print(node.name)
