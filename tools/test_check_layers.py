"""The layer check fails on each kind of fault it exists for, and passes a clean tree."""
import os
import tempfile
import unittest

from tools.check_layers import check


def tree(test, files):
    holder = tempfile.TemporaryDirectory()
    test.addCleanup(holder.cleanup)
    root = holder.name
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)
    return root


CLEAN = {
    "core/Log.h": "#include <QString>\n",
    "engine/Client.cpp": '#include "engine/Client.h"\n#include "core/Log.h"\n',
    "model/Model.cpp": '#include "engine/answers/Status.h"\n',
    "platform/Keys.cpp": "#include <X11/Xlib.h>\n#include <unistd.h>\n#include <csignal>\n#include <cerrno>\n"
                         "#include <linux/memfd.h>\n#include <QtDBus>\n",
    "window/View.cpp": "#include <QMessageBox>\n#include <QtWidgets>\n#include \"model/Model.h\"\n",
    "selfcheck/shared/Report.h": "#include \"core/Log.h\"\n",
    "selfcheck/shots/Shots.cpp": "#include \"selfcheck/shared/Report.h\"\n#include \"selfcheck/account/Run.h\"\n",
}


class LayerCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(check(tree(self, CLEAN), None), [])

    def test_faults(self):
        widgets = os.path.join(tree(self, {"QtWidgets/QMessageBox": ""}), "QtWidgets")
        cases = [
            ("engine/Up.cpp", '#include "model/Model.h"\n', "engine may not include model"),
            ("account/Peer.cpp", '#include "training/Onb.h"\n', "account may not include training"),
            ("model/Keys.cpp", "#include <X11/Xlib.h>\n", "belongs behind an interface in src/platform"),
            ("engine/Sys.cpp", "#include <sys/stat.h>\n", "belongs behind an interface in src/platform"),
            ("model/Alert.cpp", "#include <QMessageBox>\n", "shows no widget"),
            ("model/All.cpp", "#include <QtWidgets>\n", "shows no widget"),
            ("training/Box.cpp", "#include <QtWidgets/QMessageBox>\n", "shows no widget"),
            ("window/Bus.cpp", "#include <QtDBus>\n", "belongs behind an interface in src/platform"),
            ("desktop/Bus.cpp", "#include <QtDBus/QDBusMessage>\n", "belongs behind an interface in src/platform"),
            ("window/Screen.cpp", "#include <X11/Xlib.h>\n", "belongs behind an interface in src/platform"),
            ("app/Quit.cpp", "#include <csignal>\n", "belongs behind an interface in src/platform"),
            ("core/Fail.cpp", "#include <cerrno>\n", "belongs behind an interface in src/platform"),
            ("engine/Fail.cpp", "#include <errno.h>\n", "belongs behind an interface in src/platform"),
            ("selfcheck/live/Fd.cpp", "#include <linux/memfd.h>\n", "belongs behind an interface in src/platform"),
            ("selfcheck/Loose.cpp", "\n", "belongs in its run's folder"),
            ("selfcheck/shared/Up.cpp", '#include "selfcheck/shots/Shots.h"\n', "may not include a run"),
            ("shiny/New.cpp", "\n", "has no layer"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                problems = check(tree(self, {**CLEAN, path: text}), widgets)
                self.assertTrue(any(expected in p for p in problems), problems)

    def test_cycle_named(self):
        root = tree(self, {**CLEAN, "core/Back.cpp": '#include "engine/Client.h"\n'})
        problems = check(root, None)
        self.assertIn("folder include cycle: core -> engine -> core", problems)


if __name__ == "__main__":
    unittest.main()
