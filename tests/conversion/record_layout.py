"""The listing record's layout, for the Python checks: read from the one
place that states it, ListingRecord in src/conversion.hpp, so that the
checks follow the program when it changes.

    import record_layout
    record_layout.SIZE                 # bytes in a record, CR LF included
    record_layout.shown(b"a       .b") # the record shown up to its last
                                       # character that is not a blank

Each `static constexpr TYPE NAME = EXPRESSION;` (or `NAME{EXPRESSION}`) of
the struct is taken, its expression made of numbers, the names before it,
+, - and parentheses.
"""

import ast
import pathlib
import re

HEADER = pathlib.Path(__file__).resolve().parents[2] / "src" / "conversion.hpp"

_STRUCT = re.compile(r"struct\s+ListingRecord\s*\{(.*?)\n\};", re.S)
_MEMBER = re.compile(r"static\s+constexpr\s+[\w:<>\s]+?\b(\w+)\s*(?:=\s*([^;]+?)|\{([^}]*)\})\s*;")
_SUFFIX = re.compile(r"\b(\d+)[uUlL]*\b")


def _value(node, known):
    if isinstance(node, ast.Constant) and isinstance(node.value, int):
        return node.value
    if isinstance(node, ast.Name) and node.id in known:
        return known[node.id]
    if isinstance(node, ast.BinOp) and isinstance(node.op, (ast.Add, ast.Sub)):
        left, right = _value(node.left, known), _value(node.right, known)
        return left + right if isinstance(node.op, ast.Add) else left - right
    raise ValueError(f"{HEADER}: ListingRecord: can't read {ast.unparse(node)!r} as a number")


def read_layout(text):
    """The named numbers of ListingRecord in the header's text."""
    found = _STRUCT.search(text)
    if not found:
        raise ValueError(f"{HEADER}: no struct ListingRecord")
    known = {}
    for name, assigned, braced in _MEMBER.findall(found.group(1)):
        expression = _SUFFIX.sub(r"\1", (assigned or braced).strip()).replace("ListingRecord::", "")
        known[name] = _value(ast.parse(expression, mode="eval").body, known)
    missing = {"nameWidth", "extWidth", "descWidth", "extAt", "descAt", "size"} - known.keys()
    if missing:
        raise ValueError(f"{HEADER}: ListingRecord states no {', '.join(sorted(missing))}")
    return known


_LAYOUT = read_layout(HEADER.read_text(encoding="utf-8"))
NAME_WIDTH = _LAYOUT["nameWidth"]
EXT_WIDTH = _LAYOUT["extWidth"]
DESC_WIDTH = _LAYOUT["descWidth"]
EXT_AT = _LAYOUT["extAt"]
DESC_AT = _LAYOUT["descAt"]
SIZE = _LAYOUT["size"]


def shown(text):
    """The record whose bytes up to the last one that is not a blank are
    text: blanks to the end of the description field, then CR LF."""
    return text.ljust(SIZE - 2) + b"\r\n"
