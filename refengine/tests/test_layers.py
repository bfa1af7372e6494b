"""The engine's packages stay layered: a package imports only packages below it (or itself), its
modules import one another in no circle, and every module but the scripts the application and
the AI app start lives in a ranked package whose name shadows no standard-library module."""

import ast
import sys
import unittest

from tests.engine_harness import ENGINE_DIR

# Lowest first; packages of one rank are peers and do not import each other. The scripts at the
# top are started by the application, the bundles and the tests from this folder.
RANKS = {
    "serving": 1, "readers": 1, "text": 1,
    "masking": 2, "signin": 2,
    "storage": 3,
    "api": 4,
}
SCRIPTS = {"server", "kivostyle_mcp", "mcp_bundle"}
SCRIPT_RANK = max(RANKS.values()) + 1


def engine_modules(root):
    """Every module of the engine under `root` as its dotted name, with its file; its tests left
    out."""
    found = {path.stem: path for path in root.glob("*.py")}
    for init in root.glob("*/__init__.py"):
        package = init.parent.name
        if package == "tests":
            continue
        for path in init.parent.glob("*.py"):
            found[package if path.stem == "__init__" else "%s.%s" % (package, path.stem)] = path
    return found


def imported(name, path, known):
    """The engine modules `name` imports, wherever in the file (an import inside a function
    closes a circle as well)."""
    package = name if path.name == "__init__.py" else name.rpartition(".")[0]
    out = set()
    for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"), str(path))):
        if isinstance(node, ast.Import):
            targets = [alias.name for alias in node.names]
        elif isinstance(node, ast.ImportFrom):
            base = node.module or ""
            if node.level:
                parts = package.split(".")
                base = ".".join(parts[:len(parts) - node.level + 1] + ([base] if base else []))
            # `from package import x` takes the module package.x where there is one, else a
            # name of the package itself.
            dotted = ["%s.%s" % (base, alias.name) for alias in node.names]
            targets = [target if target in known else base for target in dotted]
        else:
            continue
        out.update(target for target in targets if target in known)
    out.discard(name)
    return out


def package_of(name, modules):
    """The package `name` belongs to, or None for a module beside the scripts."""
    top = name.partition(".")[0]
    return top if "." in name or modules[name].name == "__init__.py" else None


def rank_of(name, modules):
    package = package_of(name, modules)
    return RANKS.get(package) if package else (SCRIPT_RANK if name in SCRIPTS else None)


def layer_faults(root):
    """What breaks the layering under `root`, as lines a person reads."""
    modules = engine_modules(root)
    graph = {name: imported(name, path, modules) for name, path in modules.items()}
    faults = []
    for name in sorted(modules):
        package = package_of(name, modules)
        if package is None and name not in SCRIPTS:
            faults.append("%s is a module outside the packages" % name)
        elif package is not None and package not in RANKS:
            faults.append("the package %s has no rank" % package)
        if package in sys.stdlib_module_names:
            faults.append("the package %s shadows the standard library's module" % package)
        for target in sorted(graph[name]):
            if package is not None and package_of(target, modules) == package:
                continue
            mine, theirs = rank_of(name, modules), rank_of(target, modules)
            if mine is not None and theirs is not None and theirs >= mine:
                faults.append("%s imports %s, which is not below it" % (name, target))
    faults += ["a circle of imports: " + " -> ".join(circle) for circle in circles(graph)]
    # Packages in a circle through modules that are not: the masking route importing the
    # sessions that import the masking.
    units = {}
    for name, targets in graph.items():
        unit = package_of(name, modules) or name
        units.setdefault(unit, set()).update(package_of(target, modules) or target for target in targets)
    for unit, targets in units.items():
        targets.discard(unit)
    faults += ["a circle of packages: " + " -> ".join(circle) for circle in circles(units)
               if any(unit in RANKS for unit in circle)]
    return faults


def circles(graph):
    """Each circle of the import graph once, as the path that closes it."""
    found, done = [], set()

    def walk(name, path):
        if name in path:
            found.append(path[path.index(name):] + [name])
            return
        if name in done:
            return
        for target in sorted(graph.get(name, ())):
            walk(target, path + [name])
        done.add(name)

    for name in sorted(graph):
        walk(name, [])
    return found


class LayersTest(unittest.TestCase):
    def test_the_engine_is_layered_without_circles(self):
        self.assertEqual(layer_faults(ENGINE_DIR), [])

    def test_every_route_module_the_server_loads_is_in_the_route_package(self):
        from api import modules
        self.assertTrue(modules.MODULES)
        found = engine_modules(ENGINE_DIR)
        self.assertEqual(set(modules.MODULES) - set(found), set())
        self.assertEqual([name for name in modules.MODULES if package_of(name, found) != "api"], [])

    def test_every_module_that_registers_routes_is_listed(self):
        # The server imports only the listed modules before it binds: one left out would answer
        # 404 where its routes should be, or leave its status parts and setups unrun.
        import importlib
        from api import modules
        from serving import routes
        found = engine_modules(ENGINE_DIR)
        for name in found:
            if package_of(name, found) == "api":
                importlib.import_module(name)
        registering = {handler.__module__ for handler in list(routes.ROUTES.values()) + routes.STATUS_PARTS + routes.SETUP}
        self.assertIn("api.mask_actions", registering)
        self.assertEqual(registering - set(modules.MODULES), set())


if __name__ == "__main__":
    unittest.main()
