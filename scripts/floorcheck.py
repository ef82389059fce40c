#!/usr/bin/env python3
"""Prints how the folders of src/ depend on each other, and fails on breaks of the floor rules.

Read from the includes alone (a Designer form's promoted widgets count as
includes of the file that includes its ui_*.h), so the figures come out the
same on any machine:

- circles: groups of classes that reach each other across folders through
  includes or uses. A class is its header, source and form taken together;
  a use is a file naming a class (M... or D...) that another header defines,
  which also catches a call made through a header included on the way.
- include cycles: classes whose includes alone lead back to themselves, and
  headers that include each other.
- back-up arrows: includes that the folder rules in README.md ("How the code
  is laid out") do not allow. The programs' own entries, which the build
  puts in no floor, are left out of these and of the folder pairs.
- folder pairs that include each other both ways.
- singletons and their instance() calls, raw gl* calls, the largest files.

Each include is followed to the file it reaches as the compiler finds it:
beside the including file, then in the include folders of the floors
(src/CMakeLists.txt), then under src/ itself, so a relative include or one
naming a folder counts for the folder it lands in. The exit code is 1 when
any of these breaks the rules, each printed with where it stands:

- an include (or a form's promoted widget) the README's folder rules do not
  allow;
- a circle of classes across folders (one inside a folder does not fail);
- a floor at or below `canvas` that links the widget library (directly or
  through a target that does; PrintSupport and OpenGL bring it too), a
  source of such a floor that includes a QtWidgets header, or a form there.

    scripts/floorcheck.py [--root DIR] [--top N] [--members] [--qt-widgets-dir DIR] [--allow-widgets-below]
    scripts/floorcheck.py --self-test
"""

import argparse
import collections
import contextlib
import io
import os
import re
import sys
import tempfile

SOURCE_ENDINGS = (".h", ".cpp", ".ui")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
UI_HEADER = re.compile(r"<header>([^<]+)</header>")
SINGLETON = re.compile(r"class\s+(\w+)\b[^{;]*\bMSingleton<\s*(\w+)\s*>")
INSTANCE_CALL = re.compile(r"\b(\w+)::instance\(\)")
CLASS_DEFINITION = re.compile(r"^(?:class|struct)\s+([MD][A-Z]\w*)\b[^;]*$", re.M)
CLASS_NAME = re.compile(r"\b[MD][A-Z]\w*\b")
GL_CALL = re.compile(r"\bgl[A-Z]\w*\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')

# The highest floor that must stay free of widgets.
TOP_FLOOR_WITHOUT_WIDGETS = "canvas"
# Qt modules that are widgets or link them.
WIDGET_MODULE = re.compile(r"\bQt5?::(?:Widgets|PrintSupport|OpenGL|Svg|QuickWidgets|MultimediaWidgets|"
                           r"WebEngineWidgets)\b|\bQt5(?:Widgets|PrintSupport|OpenGL)\b")
QT_WIDGETS_DIRS = ("/usr/include/x86_64-linux-gnu/qt5/QtWidgets", "/usr/include/qt5/QtWidgets",
                   "/usr/include/qt/QtWidgets")


def code_only(text):
    return COMMENT.sub("", STRING.sub('""', text))


def line_at(text, offset):
    return text.count("\n", 0, offset) + 1


# --- The build's floors, read from src/CMakeLists.txt -------------------------

CMAKE_CALL = re.compile(r"([A-Za-z_]\w*)[ \t]*\(")
CMAKE_VARIABLE = re.compile(r"\$\{(\w+)\}")
CMAKE_BLOCKS = {"foreach": "endforeach", "function": "endfunction", "macro": "endmacro", "while": "endwhile"}
CMAKE_FALSE = re.compile(r"(?i)(0|off|no|false|n|ignore|notfound|.*-notfound|)$")
CMAKE_TRUE = re.compile(r"(?i)(on|yes|true|y|-?0*[1-9]\d*(\.\d*)?)$")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}


def cmake_calls(text):
    """(command, [(argument, quoted)], line) of each call of a CMake file; a
    parenthesis inside the call is an argument of its own, quoted None."""
    calls = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "#":
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        found = CMAKE_CALL.match(text, i)
        if not found or (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            i += 1
            continue
        line = line_at(text, i)
        i = found.end()
        arguments, word, depth = [], "", 0
        while i < n:
            c = text[i]
            if c == '"':
                end = i + 1
                value = ""
                while end < n and text[end] != '"':
                    if text[end] == "\\" and end + 1 < n:
                        end += 1
                    value += text[end]
                    end += 1
                arguments.append((value, True))
                i = end + 1
                continue
            if c in "()" or c.isspace() or (c == "#" and not word):
                if word:
                    arguments.append((word, False))
                    word = ""
                if c == "#":
                    end = text.find("\n", i)
                    i = n if end < 0 else end
                    continue
                if c == "(":
                    depth += 1
                    arguments.append((c, None))
                elif c == ")":
                    if depth == 0:
                        i += 1
                        break
                    depth -= 1
                    arguments.append((c, None))
            else:
                word += c
            i += 1
        calls.append((found.group(1).lower(), arguments, line))
    return calls


class Build:
    """The floors (lowest first), their folders and what each target links,
    from a small reading of src/CMakeLists.txt: set, list(APPEND), foreach and
    if are followed as a configure with no options set would follow them."""

    def __init__(self, root):
        self.variables = {}
        self.links = collections.defaultdict(list)  # target -> [(item, line)]
        self.targets = set()
        self.path = "src/CMakeLists.txt"
        try:
            with open(os.path.join(root, self.path), encoding="utf-8") as f:
                self._run(cmake_calls(f.read()))
        except OSError:
            pass
        self.floors = self._list("KALMI_FLOORS")
        self.folders = {floor: self._list(f"KALMI_FLOOR_FOLDERS_{floor}") for floor in self.floors}

    def _list(self, name):
        return [v for v in self.variables.get(name, "").split(";") if v]

    def _expand_tokens(self, arguments):
        out = []
        for value, quoted in arguments:
            previous = None
            while previous != value:
                previous = value
                value = CMAKE_VARIABLE.sub(lambda m: self.variables.get(m.group(1), ""), value)
            if quoted is None:
                out.append((value, None))
            else:
                out.extend([(value, True)] if quoted else [(v, False) for v in value.split(";") if v])
        return out

    def _expand(self, arguments):
        return [value for value, quoted in self._expand_tokens(arguments) if quoted is not None]

    def _true(self, value, quoted):
        if CMAKE_TRUE.match(value):
            return True
        if CMAKE_FALSE.match(value) or quoted:
            return False
        named = self.variables.get(value)
        return named is not None and not CMAKE_FALSE.match(named)

    def _condition(self, tokens):
        """An if()'s arguments: NOT, AND, OR, parentheses, DEFINED, TARGET,
        STREQUAL, EQUAL, MATCHES and IN_LIST; another test counts as true."""
        at = [0]

        def peek():
            return tokens[at[0]] if at[0] < len(tokens) else ("", None)

        def take():
            token = peek()
            at[0] += 1
            return token

        def value(token):
            return token[0] if token[1] or token[0] not in self.variables else self.variables[token[0]]

        def primary():
            token = take()
            if token == ("(", None):
                result = either()
                take()
                return result
            if token[1] is False and token[0] in ("DEFINED", "TARGET", "EXISTS", "COMMAND", "POLICY", "TEST",
                                                  "IS_DIRECTORY", "IS_ABSOLUTE"):
                name = take()[0]
                return {"DEFINED": name in self.variables, "TARGET": name in self.targets}.get(token[0], True)
            following = peek()
            if following[1] is False and re.match(r"(STR|VERSION_)?(EQUAL|LESS|GREATER|LESS_EQUAL|GREATER_EQUAL)$|"
                                                 r"STREQUAL$|MATCHES$|IN_LIST$", following[0]):
                operator, right = take()[0], take()
                left, right_value = value(token), value(right)
                if operator == "STREQUAL":
                    return left == right_value
                if operator == "EQUAL":
                    return left.strip() == right_value.strip()
                if operator == "MATCHES":
                    try:
                        return re.search(right_value, left) is not None
                    except re.error:
                        return True
                if operator == "IN_LIST":
                    return left in self._list(right[0])
                return True
            return self._true(*token)

        def negated():
            if peek() == ("NOT", False):
                take()
                return not negated()
            return primary()

        def joined(word, part, combine):
            # Every part is read, so the tokens after it are where they should be.
            result = part()
            while peek() == (word, False):
                take()
                result = combine(part(), result)
            return result

        def either():
            return joined("OR", lambda: joined("AND", negated, lambda a, b: a and b), lambda a, b: a or b)

        return either()

    def _if(self, calls, i):
        """Runs the branch of the if at calls[i] that holds; returns the index
        after its endif."""
        branches, condition, start, depth, end = [], calls[i][1], i + 1, 1, i + 1
        while end < len(calls):
            command = calls[end][0]
            if command == "if":
                depth += 1
            elif command == "endif":
                depth -= 1
                if not depth:
                    break
            elif depth == 1 and command in ("elseif", "else"):
                branches.append((condition, start, end))
                condition, start = (calls[end][1] if command == "elseif" else None), end + 1
            end += 1
        branches.append((condition, start, end))
        for condition, start, stop in branches:
            if condition is None or self._condition(self._expand_tokens(condition)):
                self._run(calls[start:stop])
                break
        return end + 1

    def _run(self, calls):
        i = 0
        while i < len(calls):
            command, raw, line = calls[i]
            if command == "if":
                i = self._if(calls, i)
                continue
            if command in CMAKE_BLOCKS:
                depth, end = 1, i + 1
                while end < len(calls) and depth:
                    if calls[end][0] == command:
                        depth += 1
                    elif calls[end][0] == CMAKE_BLOCKS[command]:
                        depth -= 1
                    end += 1
                if command == "foreach":
                    self._foreach(self._expand(raw), calls[i + 1:end - 1])
                i = end
                continue
            arguments = self._expand(raw)
            if command == "set" and arguments:
                values = arguments[1:]
                if "CACHE" in values:
                    values = values[:values.index("CACHE")]
                self.variables[arguments[0]] = ";".join(v for v in values if v != "PARENT_SCOPE")
            elif command == "list" and len(arguments) > 1 and arguments[0] == "APPEND":
                self.variables[arguments[1]] = ";".join(self._list(arguments[1]) + arguments[2:])
            elif command in ("add_library", "add_executable", "add_custom_target") and arguments:
                self.targets.add(arguments[0])
            elif command == "target_link_libraries" and arguments:
                self.links[arguments[0]].extend((item, line) for item in arguments[1:]
                                                if item not in LINK_KEYWORDS)
            i += 1

    def _foreach(self, arguments, body):
        if not arguments:
            return
        name, items = arguments[0], arguments[1:]
        if items[:1] == ["IN"]:
            values, mode = [], None
            for word in items[1:]:
                if word in ("LISTS", "ITEMS"):
                    mode = word
                elif mode == "LISTS":
                    values += self._list(word)
                else:
                    values.append(word)
            items = values
        elif items[:1] == ["RANGE"]:
            items = []
        for item in items:
            self.variables[name] = item
            self._run(body)

    def floor_of(self, folder):
        return next((f for f in self.floors if folder in self.folders[f]), None)

    def search_order(self, folder):
        """The folders an include from this folder is looked for in: its own
        floor's, the floors below from the nearest down (as the compiler
        sees them), then the floors above and the folders in no floor, where
        the compiler would not look but a break would land."""
        floor = self.floor_of(folder)
        order = []
        if floor is not None:
            at = self.floors.index(floor)
            for f in [floor] + list(reversed(self.floors[:at])) + self.floors[at + 1:]:
                order += self.folders[f]
        else:
            order = [folder] + [d for f in self.floors for d in self.folders[f]]
        return order

    def widget_link(self, target, seen=None):
        """The chain [(target, item, line)] by which the target links the
        widget library, or None."""
        seen = set() if seen is None else seen
        seen.add(target)
        for item, line in self.links.get(target, ()):
            if WIDGET_MODULE.search(item):
                return [(target, item, line)]
            if item in self.links and item not in seen:
                rest = self.widget_link(item, seen)
                if rest:
                    return [(target, item, line)] + rest
        return None

    def floors_without_widgets(self):
        if TOP_FLOOR_WITHOUT_WIDGETS not in self.floors:
            return []
        return self.floors[:self.floors.index(TOP_FLOOR_WITHOUT_WIDGETS) + 1]


# --- The sources ----------------------------------------------------------------

class Tree:
    def __init__(self, root):
        self.root = root
        self.files = {}  # path relative to root -> text
        src = os.path.join(root, "src")
        for folder in sorted(os.listdir(src)):
            path = os.path.join(src, folder)
            if not os.path.isdir(path):
                continue
            for name in sorted(os.listdir(path)):
                if name.endswith(SOURCE_ENDINGS):
                    with open(os.path.join(path, name), encoding="utf-8", errors="replace") as f:
                        self.files[f"src/{folder}/{name}"] = f.read()
        self.build = Build(root)
        self.by_name = {os.path.basename(p): p for p in self.files}
        # path -> [(line, written include, path reached or None)]
        self.include_lines = {p: self._include_lines(p) for p in self.files}
        self.includes = {p: sorted({t for _, _, t in lines if t in self.files and t != p})
                         for p, lines in self.include_lines.items()}
        self.use_names = self._uses()
        self.uses = {p: set(names) for p, names in self.use_names.items()}

    def _reach(self, path, name, relative):
        """The file an include reaches, relative to the root, or None."""
        here = os.path.dirname(path)
        places = [here] if relative else []
        places += [f"src/{folder}" for folder in self.build.search_order(self.folder(path))]
        places += sorted(f"src/{folder}" for folder in {self.folder(p) for p in self.files}) + ["src"]
        for place in places:
            candidate = os.path.normpath(os.path.join(place, name)).replace(os.sep, "/")
            if not candidate.startswith("../") and os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def _include_lines(self, path):
        text = self.files[path]
        if path.endswith(".ui"):
            # A promoted widget's header is included by the generated form,
            # which lives in the build tree: nothing is beside it.
            found = [(line_at(text, m.start()), f'"{m.group(1)}"', m.group(1), False)
                     for m in UI_HEADER.finditer(text)]
        else:
            found = [(line_at(text, m.start()), f"{m.group(1)}{m.group(2)}{'>' if m.group(1) == '<' else chr(34)}",
                      m.group(2), m.group(1) == '"') for m in INCLUDE.finditer(text)]
        lines = []
        for line, written, name, relative in found:
            base = os.path.basename(name)
            if base.startswith("ui_") and base.endswith(".h"):
                form = f"{os.path.dirname(path)}/{base[3:-2]}.ui"
                lines.append((line, written, form if form in self.files else self.by_name.get(base[3:-2] + ".ui")))
                continue
            lines.append((line, written, self._reach(path, name, relative)))
        return lines

    def _uses(self):
        """Classes each file names, by the units that define them."""
        defined = collections.defaultdict(set)
        for path, text in self.files.items():
            if path.endswith(".h"):
                for name in CLASS_DEFINITION.findall(code_only(text)):
                    defined[name].add(self.unit(path))
        owner = {name: units.pop() for name, units in defined.items() if len(units) == 1}
        uses = {}
        for path, text in self.files.items():
            if path.endswith(".ui"):
                continue
            named = collections.defaultdict(list)
            for name in sorted(set(CLASS_NAME.findall(code_only(text)))):
                if name in owner and owner[name] != self.unit(path):
                    named[owner[name]].append(name)
            uses[path] = dict(named)
        return uses

    @staticmethod
    def folder(path):
        return path.split("/")[1]

    @staticmethod
    def unit(path):
        return os.path.splitext(path)[0]

    def lines(self, path):
        return self.files[path].count("\n")


def strongly_connected(nodes, edges):
    """Tarjan's algorithm without recursion; returns the groups of two or more."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(edges.get(start, ())))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(edges.get(child, ()))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return sorted(groups, key=lambda g: (-len(g), g))


def class_graph(tree):
    """The classes (header, source and form are one node), and the classes
    each reaches by includes alone and by includes and uses."""
    units = sorted({tree.unit(p) for p in tree.files})
    include_edges = collections.defaultdict(set)
    for path, targets in tree.includes.items():
        for target in targets:
            if tree.unit(target) != tree.unit(path):
                include_edges[tree.unit(path)].add(tree.unit(target))
    use_edges = collections.defaultdict(set, {u: set(t) for u, t in include_edges.items()})
    for path, targets in tree.uses.items():
        use_edges[tree.unit(path)] |= targets
    return units, include_edges, use_edges


def circles_across_folders(tree, units, use_edges):
    return [g for g in strongly_connected(units, use_edges) if len({tree.folder(u) for u in g}) > 1]


def folder_counts(paths):
    counts = collections.Counter(Tree.folder(p) for p in paths)
    return ", ".join(f"{f} {n}" for f, n in counts.most_common())


def folder_rules(root, folders):
    """What README.md's "How the code is laid out" lets each folder include.

    Returns {folder: (allowed folders, {folder: files alone allowed to})}; a
    folder the README does not describe gets no entry (every include of it is
    then counted as allowed)."""
    try:
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return {}
    section = re.search(r"^## How the code is laid out\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        return {}
    rules = {}
    # A bullet ends at the next bullet or at a blank line.
    bullets = [b for block in re.split(r"\n\s*\n", section.group(1)) for b in re.split(r"\n(?=- )", block)]
    for bullet in bullets:
        head = re.match(r"- `src/(\w+)`", bullet)
        if not head:
            continue
        body = " ".join(bullet.split())
        clause = re.search(r"\bInclude[s]?\b(.*?)(?:;|\.(?:\s|$)|$)", body)
        if not clause:
            rules[head.group(1)] = (set(), {})
            continue
        words = clause.group(1)
        if re.search(r"\bevery folder\b", words):
            allowed = set(folders)
        else:
            allowed = {n for n in re.findall(r"`(\w+)`", words) if n in folders}
        only = {}
        files = re.findall(r"`(\w+\.(?:cpp|h))`", words)
        if files and re.search(r"\bonly\b", words):
            only = {f: set(files) for f in allowed if f != "app"} if head.group(1) == "app" \
                else {f: set(files) for f in allowed}
        rules[head.group(1)] = (allowed, only)
    return rules


def include_rule_broken(rules, path, target):
    """Why the README's folder rules forbid this include, or None."""
    if not re.match(r"src/[^/]+/", target):
        return "it reaches outside the folders of src/"
    here, there = Tree.folder(path), Tree.folder(target)
    if here == there:
        return None
    if here not in rules:
        return f"the README gives src/{here} no folder rule"
    allowed, only = rules[here]
    if there not in allowed:
        return (f"src/{here} includes only {', '.join(sorted(allowed))}" if allowed
                else f"src/{here} includes no other folder")
    if there in only and os.path.basename(path) not in only[there]:
        return f"src/{here} includes {there} from {', '.join(sorted(only[there]))} only"
    return None


def program_entries(root):
    """The programs' own entries (main() files), which src/CMakeLists.txt
    builds into no floor: they stand above every folder."""
    try:
        with open(os.path.join(root, "src", "CMakeLists.txt"), encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return set()
    found = re.search(r"set\(KALMI_PROGRAM_SOURCES([^)]*)\)", text)
    if not found:
        return set()
    return {"src/" + name for name in re.findall(r"/(\w+/\w+\.cpp)\"", found.group(1))}


def report(tree, top, members=False):
    out = []
    folders = sorted({tree.folder(p) for p in tree.files})
    code = [p for p in tree.files if not p.endswith(".ui")]
    out.append(f"files read: {len(tree.files)} in {len(folders)} folders of src/ "
               f"({sum(tree.lines(p) for p in code)} lines of code)")

    units, include_edges, use_edges = class_graph(tree)

    def groups_line(groups, what):
        out.append(f"{what}: {len(groups)}, sizes {[len(g) for g in groups]}")
        for group in groups:
            files = [p for p in code if tree.unit(p) in set(group)]
            out.append(f"  {len(group)} classes ({len(files)} files): {folder_counts(group)}")
            if members:
                out.append("    " + " ".join(u[len("src/"):] for u in group))

    circles = circles_across_folders(tree, units, use_edges)
    out.append("")
    groups_line(circles, "circles across folders (includes and uses)")
    out.append("")
    groups_line(strongly_connected(units, include_edges), "include-only cycles of classes")
    header_cycles = strongly_connected(sorted(tree.files), tree.includes)
    out.append(f"headers including each other in a loop: {len(header_cycles)}, sizes "
               f"{[len(c) for c in header_cycles]}")

    # Back-up arrows against the README's folder rules, and the folder graph;
    # a form's promoted widgets are told apart from a source's own includes.
    rules = folder_rules(tree.root, folders)
    breaking = collections.Counter()
    examples = collections.defaultdict(list)
    folder_edges = {True: collections.defaultdict(set), False: collections.defaultdict(set)}
    programs = program_entries(tree.root)
    for path, targets in tree.includes.items():
        if path in programs:
            continue
        here = tree.folder(path)
        from_form = path.endswith(".ui")
        for target in targets:
            there = tree.folder(target)
            if there == here:
                continue
            folder_edges[True][here].add(there)
            if not from_form:
                folder_edges[False][here].add(there)
            if here not in rules:
                continue
            if include_rule_broken(rules, path, target):
                breaking[(here, there, from_form)] += 1
                examples[(here, there)].append(
                    f"{os.path.basename(path)}->{os.path.basename(target)}")
    out.append("")
    described = [f for f in folders if f in rules]
    from_forms = sum(n for (_, _, form), n in breaking.items() if form)
    out.append(f"back-up arrows (includes the README's folder rules do not allow): "
               f"{sum(breaking.values())}: {sum(breaking.values()) - from_forms} in sources, "
               f"{from_forms} by forms' promoted widgets"
               + ("" if rules else " (README has no folder rules)"))
    if len(described) < len(folders):
        out.append(f"  folders the README does not describe: "
                   f"{', '.join(sorted(set(folders) - set(described)))}")
    by_pair = collections.Counter()
    for (here, there, _), count in breaking.items():
        by_pair[(here, there)] += count
    for (here, there), count in sorted(by_pair.items(), key=lambda kv: (-kv[1], kv[0])):
        out.append(f"  {here} -> {there}: {count} ({', '.join(sorted(examples[(here, there)]))})")

    # Folder pairs that include each other both ways.
    def mutual(edges):
        return [(a, b) for i, a in enumerate(folders) for b in folders[i + 1:]
                if b in edges[a] and a in edges[b]]
    pairs = mutual(folder_edges[True])
    total_pairs = len(folders) * (len(folders) - 1) // 2
    out.append("")
    out.append(f"folder pairs including each other both ways: {len(pairs)} of {total_pairs} "
               f"({len(mutual(folder_edges[False]))} counting sources alone)")
    out.append("  " + ", ".join(f"{a}<->{b}" for a, b in pairs))

    # Singletons, instance() calls and raw gl calls, comments and strings left out.
    singletons = sorted({m.group(1) for p in code
                         for m in SINGLETON.finditer(code_only(tree.files[p]))})
    calls = collections.Counter()
    gl = collections.Counter()
    for path in code:
        text = code_only(tree.files[path])
        for m in INSTANCE_CALL.finditer(text):
            if m.group(1) in singletons:
                calls[tree.folder(path)] += 1
        found = len(GL_CALL.findall(text))
        if found:
            gl[path] = found
    out.append("")
    out.append(f"singletons: {len(singletons)}: {', '.join(singletons)}")
    out.append(f"instance() calls: {sum(calls.values())} "
               f"({', '.join(f'{f} {n}' for f, n in calls.most_common())})")
    out.append(f"raw gl* calls: {sum(gl.values())} in {len(gl)} files across "
               f"{len({tree.folder(p) for p in gl})} folders ({folder_counts(gl)})")
    if members:
        out.append("  " + ", ".join(f"{p[len('src/'):]} {n}" for p, n in sorted(gl.items())))

    # Largest files, and who includes the document.
    out.append("")
    out.append(f"largest files (lines):")
    class_lines = collections.Counter()
    for path in code:
        class_lines[tree.unit(path)] += tree.lines(path)
    for path in sorted(code, key=lambda p: -tree.lines(p))[:top]:
        out.append(f"  {tree.lines(path):6d} {path} ({class_lines[tree.unit(path)]} with its header)")
    document = tree.by_name.get("mcanvas.h")
    if document:
        users = [p for p, t in tree.includes.items() if document in t and tree.unit(p) != tree.unit(document)]
        out.append(f"files including {document}: {len(users)}")
    return "\n".join(out)


def shortest_way(start, goal, members, edges):
    """The classes from start to goal through members, both ends included."""
    came_from, queue = {start: None}, [start]
    for node in queue:
        if node == goal:
            way = []
            while node is not None:
                way.append(node)
                node = came_from[node]
            return way[::-1]
        for child in sorted(edges.get(node, ())):
            if child in members and child not in came_from:
                came_from[child] = node
                queue.append(child)
    return None


def cycle_across_folders(group, edges):
    """The shortest way round the group that steps from one folder into another."""
    members, best = set(group), None
    for source in group:
        for target in sorted(edges.get(source, ())):
            if target in members and Tree.folder(source) != Tree.folder(target):
                way = shortest_way(target, source, members, edges)
                if way and (best is None or len(way) + 1 < len(best)):
                    best = [source] + way
    return best


def edge_reason(tree, source, target):
    """Where one class reaches another: an include, else a class it names."""
    files = sorted(p for p in tree.files if tree.unit(p) == source)
    for path in files:
        for line, written, reached in tree.include_lines[path]:
            if reached and tree.unit(reached) == target:
                return f"{path}:{line} includes {written}"
    for path in files:
        names = tree.use_names.get(path, {}).get(target)
        if names:
            return f"{path} names {names[0]}"
    return f"{source} reaches {target}"


def floor_breaks(tree, widget_headers):
    """Each break of the floor rules as (kind, text), kind being "include",
    "circle" or "widgets"."""
    found = []
    rules = folder_rules(tree.root, sorted({tree.folder(p) for p in tree.files}))
    programs = program_entries(tree.root)
    for path in sorted(set(tree.files) - programs):
        what = "the promoted widget's header" if path.endswith(".ui") else "#include"
        for line, written, target in tree.include_lines[path]:
            why = target and include_rule_broken(rules, path, target)
            if why:
                found.append(("include", f'{path}:{line}: {what} {written} reaches {target}, but {why} '
                                         f'(README.md, "How the code is laid out")'))

    units, _, use_edges = class_graph(tree)
    for group in circles_across_folders(tree, units, use_edges):
        cycle = cycle_across_folders(group, use_edges)
        text = (f"circle of classes across {', '.join(sorted({tree.folder(u) for u in group}))} "
                f"(no class may reach back to itself through another folder): "
                + " -> ".join(u[len("src/"):] for u in cycle))
        text += "".join(f"\n      {edge_reason(tree, a, b)}" for a, b in zip(cycle, cycle[1:]))
        if len(group) > len(cycle) - 1:
            text += f"\n      all {len(group)} classes: " + " ".join(u[len("src/"):] for u in group)
        found.append(("circle", text))

    build = tree.build
    lower = build.floors_without_widgets()
    rule = f"floors at or below {TOP_FLOOR_WITHOUT_WIDGETS} must not use widgets"
    for floor in lower:
        chain = build.widget_link(f"kalmi_{floor}")
        if chain:
            how = ", ".join(f"{t} links {item} (line {line})" for t, item, line in chain)
            found.append(("widgets", f"{build.path}:{chain[0][2]}: floor {floor} links the widget library "
                                     f"({how}), but {rule}"))
    for path in sorted(set(tree.files) - programs):
        floor = build.floor_of(tree.folder(path))
        if floor not in lower:
            continue
        if path.endswith(".ui"):
            found.append(("widgets", f"{path}:1: a Designer form is widgets, but it stands in floor {floor}; "
                                     f"{rule}"))
            continue
        for line, written, target in tree.include_lines[path]:
            name = written[1:-1]
            if target is None and name.split("QtWidgets/", 1)[-1] in widget_headers:
                found.append(("widgets", f"{path}:{line}: #include {written} is a QtWidgets header, but the "
                                         f"file stands in floor {floor}; {rule}"))
    return found


def qt_widgets_headers(folder):
    """The names a QtWidgets header is included by, or None without the folder."""
    folders = [folder] if folder else [f for f in QT_WIDGETS_DIRS if os.path.isdir(f)][:1]
    if not folders or not os.path.isdir(folders[0]):
        return None
    return frozenset(os.listdir(folders[0]))


# A tree that keeps the rules: a relative include and a "./" one that land
# where the rules allow, a cycle inside one folder, and widgets only above
# canvas. Each case below changes or adds a file or two.
SELF_TEST_TREE = {
    "README.md": """# Made up

## How the code is laid out

- `src/app`: the base. Includes no other folder.
- `src/canvas`: the document. Includes `app`.
- `src/view`: the view and its forms. Includes `app` and `canvas`.

## Building
""",
    "src/CMakeLists.txt": """set(KALMI_FLOORS app canvas view)
set(KALMI_FLOOR_FOLDERS_app app)
set(KALMI_FLOOR_FOLDERS_canvas canvas)
set(KALMI_FLOOR_FOLDERS_view view)
set(KALMI_FLOORS_WITH_WIDGETS view)
set(below "")
foreach(floor ${KALMI_FLOORS})
  add_library(kalmi_${floor} SHARED)
  target_link_libraries(kalmi_${floor} PUBLIC ${below}) # each on the one below
  if(floor IN_LIST KALMI_FLOORS_WITH_WIDGETS AND NOT KALMI_NO_WIDGETS)
    target_link_libraries(kalmi_${floor} PUBLIC Qt5::Widgets)
  elseif(NOT (floor STREQUAL "app" OR floor STREQUAL "canvas"))
    target_link_libraries(kalmi_${floor} PRIVATE Qt5::Svg)
  endif()
  set(below kalmi_${floor})
endforeach()
target_link_libraries(kalmi_app PUBLIC Qt5::Core Qt5::Gui)
""",
    "src/app/mbase.h": "#include <QString>\nclass MBase\n{\n};\n",
    "src/app/mbase.cpp": '#include "mbase.h"\n',
    "src/canvas/mdocument.h": '#include "../app/mbase.h"\n#include <QImage>\nclass MDocument\n{\n    MBase base;\n};\n',
    "src/canvas/mdocument.cpp": '#include "./mdocument.h"\n#include "mlayer.h"\n',
    "src/canvas/mlayer.h": '#include "mdocument.h"\nclass MLayer\n{\n};\n',
    "src/view/mview.h": '#include "mdocument.h"\n#include <QWidget>\nclass MView : public QWidget\n{\n};\n',
    "src/view/mframe.h": "#include <QWidget>\nclass MFrame : public QWidget\n{\n};\n",
    "src/view/mview.cpp": '#include "mview.h"\n#include "ui_dpanel.h"\n',
    "src/view/dpanel.ui": "<ui>\n <customwidget>\n  <header>mframe.h</header>\n </customwidget>\n</ui>\n",
}
SELF_TEST_WIDGET_HEADERS = ("QWidget", "qwidget.h", "QApplication", "QUndoStack", "QtWidgets")
LINKS_WIDGETS_THROUGH_A_TARGET = """add_library(printing STATIC)
target_link_libraries(printing PRIVATE Qt5::PrintSupport)
target_link_libraries(kalmi_canvas PRIVATE printing)
"""
SELF_TEST_CASES = (
    # name, files changed or added, options, exit code, a line the output holds
    ("clean tree", {}, [], 0, "include-only cycles of classes: 1"),
    ("relative include reaching up", {"src/canvas/mreach.cpp": '// up\n#include "../view/mview.h"\n'}, [], 1,
     'src/canvas/mreach.cpp:2: #include "../view/mview.h" reaches src/view/mview.h, but src/canvas includes only app'),
    ("include beside itself found in a folder above", {"src/canvas/mreach.cpp": '#include "./mview.h"\n'}, [], 1,
     'src/canvas/mreach.cpp:1: #include "./mview.h" reaches src/view/mview.h'),
    ("include naming a folder", {"src/canvas/mreach.cpp": '#include "view/mview.h"\n'}, [], 1,
     'src/canvas/mreach.cpp:1: #include "view/mview.h" reaches src/view/mview.h'),
    ("include in brackets found in a folder above", {"src/app/mreach.h": "#include <mdocument.h>\n"}, [], 1,
     "src/app/mreach.h:1: #include <mdocument.h> reaches src/canvas/mdocument.h, but src/app includes no"),
    ("include from a folder the README does not describe", {"src/extra/mreach.cpp": '#include "mbase.h"\n'}, [], 1,
     "the README gives src/extra no folder rule"),
    ("circle of classes across folders",
     {"src/app/mbase.cpp": '#include "mbase.h"\nclass MDocument;\nstatic MDocument *document;\n'}, [], 1,
     "circle of classes across app, canvas (no class may reach back to itself through another folder): "
     "app/mbase -> canvas/mdocument -> app/mbase"),
    ("lower floor linking widgets",
     {"src/CMakeLists.txt": SELF_TEST_TREE["src/CMakeLists.txt"] + "target_link_libraries(kalmi_app PRIVATE Qt5::Widgets)\n"},
     [], 1, "src/CMakeLists.txt:9: floor canvas links the widget library (kalmi_canvas links kalmi_app (line 9), "
     "kalmi_app links Qt5::Widgets (line 18))"),
    ("lower floor taking the branch that links widgets",
     {"src/CMakeLists.txt": SELF_TEST_TREE["src/CMakeLists.txt"].replace('floor STREQUAL "canvas"', 'floor STREQUAL "x"')},
     [], 1, "src/CMakeLists.txt:13: floor canvas links the widget library (kalmi_canvas links Qt5::Svg (line 13))"),
    ("lower floor linking widgets through a target",
     {"src/CMakeLists.txt": SELF_TEST_TREE["src/CMakeLists.txt"] + LINKS_WIDGETS_THROUGH_A_TARGET}, [], 1,
     "kalmi_canvas links printing (line 20), printing links Qt5::PrintSupport (line 19)"),
    ("widgets header below canvas", {"src/canvas/mreach.cpp": "#include <QtWidgets/QUndoStack>\n"}, [], 1,
     "src/canvas/mreach.cpp:1: #include <QtWidgets/QUndoStack> is a QtWidgets header"),
    ("form below canvas", {"src/app/dform.ui": "<ui/>\n"}, [], 1, "src/app/dform.ui:1: a Designer form is widgets"),
    ("widgets below canvas let pass", {"src/app/mbase.h": "#include <QApplication>\n"},
     ["--allow-widgets-below"], 0, "let pass by --allow-widgets-below: 1"),
)


def self_test():
    """Runs the checks on each case's made-up tree; 0 when every exit code and
    printed break comes out as expected."""
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        headers = os.path.join(temp, "QtWidgets")
        os.makedirs(headers)
        for name in SELF_TEST_WIDGET_HEADERS:
            open(os.path.join(headers, name), "w").close()
        for number, (name, changes, options, code, expected) in enumerate(SELF_TEST_CASES):
            root = os.path.join(temp, f"tree{number}")
            for path, text in {**SELF_TEST_TREE, **changes}.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(printed):
                got = main(["--root", root, "--qt-widgets-dir", headers] + options)
            if got != code or expected not in printed.getvalue():
                failures.append(f"{name}: exit code {got} (expected {code}), "
                                f"expected the line to hold {expected!r}; printed:\n{printed.getvalue()}")
    for failure in failures:
        print(f"floorcheck self-test: {failure}", file=sys.stderr)
    if not failures:
        print(f"floorcheck self-test: passed ({len(SELF_TEST_CASES)} cases)")
    return 1 if failures else 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the checkout to read (default: the one holding this script)")
    parser.add_argument("--top", type=int, default=10, help="how many of the largest files to list")
    parser.add_argument("--members", action="store_true", help="name the classes of each circle and cycle, "
                        "and the files with gl* calls")
    parser.add_argument("--qt-widgets-dir", help="the folder of the QtWidgets headers (default: "
                        "the first of " + ", ".join(QT_WIDGETS_DIRS) + " there is)")
    parser.add_argument("--allow-widgets-below", action="store_true",
                        help="print widget use at or below the canvas floor without failing on it")
    parser.add_argument("--self-test", action="store_true", help="check the checks on small made-up trees")
    args = parser.parse_args(argv)
    if args.self_test:
        return self_test()
    if not os.path.isdir(os.path.join(args.root, "src")):
        print(f"floorcheck: no src/ folder in {args.root}", file=sys.stderr)
        return 2
    widget_headers = qt_widgets_headers(args.qt_widgets_dir)
    if widget_headers is None:
        print(f"floorcheck: no QtWidgets headers in {args.qt_widgets_dir or ', '.join(QT_WIDGETS_DIRS)}; "
              f"name their folder with --qt-widgets-dir", file=sys.stderr)
        return 2
    tree = Tree(args.root)
    print(report(tree, args.top, args.members))
    found = floor_breaks(tree, widget_headers)
    failing = [text for kind, text in found if not (kind == "widgets" and args.allow_widgets_below)]
    print("")
    print(f"breaks of the floor rules: {len(failing)}")
    for text in failing:
        print(f"  {text}")
    let_pass = len(found) - len(failing)
    if let_pass:
        print(f"widget use at or below {TOP_FLOOR_WITHOUT_WIDGETS} let pass by --allow-widgets-below: {let_pass}")
        for kind, text in found:
            if kind == "widgets":
                print(f"  {text}")
    if failing:
        print(f"floorcheck: {len(failing)} breaks of the floor rules", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
