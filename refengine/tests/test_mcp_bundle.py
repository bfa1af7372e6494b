"""The extension packer: an order in, a zip with the icon and the manifest out, and read back."""

import json
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from tests.engine_harness import ENGINE_DIR
import mcp_bundle  # noqa: E402 - the harness puts the engine folder on the path

PNG = mcp_bundle.PNG_SIGNATURE + b"\x00\x00\x00\rIHDR" + b"\x00" * 17


def run_tool(args, stdin=b""):
    done = subprocess.run([sys.executable, "-I", "-B", "-X", "utf8",
                           str(ENGINE_DIR / "mcp_bundle.py")] + args,
                          input=stdin, capture_output=True, timeout=30)
    lines = [line for line in done.stdout.decode("utf-8").split("\n") if line]
    return json.loads(lines[-1])


class BundleTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = Path(self._dir.name)
        self.icon = self.root / "icon.png"
        self.icon.write_bytes(PNG)
        self.out = self.root / "KIVO Vavad.mcpb"

    def tearDown(self):
        self._dir.cleanup()

    def order(self, **changes):
        order = {"out": str(self.out), "command": "/b/python3.14",
                 "args": ["-I", "-B", "-X", "utf8", "/b/engine/kivostyle_mcp.py"],
                 "version": "1.2.3", "description": "Sends text \u2014 \"quoted\"",
                 "homepage": "https://example.invalid/en/vavad/",
                 "privacy_policy": "https://example.invalid/en/privacy/vavad/",
                 "platform": "linux", "icon": str(self.icon)}
        order.update(changes)
        return {k: v for k, v in order.items() if v is not None}

    def test_written_bundle_reads_back_with_icon_first_and_the_order_values(self):
        env = {"KIVO_VAVAD_STATE_DIR": "/tmp/x y/state"}
        written = run_tool([], json.dumps(self.order(env=env)).encode("utf-8"))
        self.assertEqual(written, {"ok": True, "bytes": self.out.stat().st_size})
        back = run_tool(["--read", str(self.out)])
        self.assertTrue(back["ok"])
        self.assertEqual(back["files"], ["icon.png", "manifest.json"])
        manifest = back["manifest"]
        self.assertEqual(manifest["name"], "kivo-style")
        self.assertEqual(manifest["server"]["type"], "binary")
        self.assertEqual(manifest["server"]["mcp_config"],
                         {"command": "/b/python3.14",
                          "args": ["-I", "-B", "-X", "utf8", "/b/engine/kivostyle_mcp.py"],
                          "env": env})
        self.assertEqual((manifest["version"], manifest["description"]),
                         ("1.2.3", "Sends text \u2014 \"quoted\""))
        self.assertEqual(manifest["compatibility"], {"platforms": ["linux"]})
        self.assertNotIn("user_config", manifest)
        with zipfile.ZipFile(self.out) as bundle:
            self.assertEqual(bundle.read("icon.png"), PNG)

    def test_no_icon_no_env_gives_manifest_alone_without_env(self):
        self.assertTrue(run_tool([], json.dumps(self.order(icon=None)).encode())["ok"])
        back = run_tool(["--read", str(self.out)])
        self.assertEqual(back["files"], ["manifest.json"])
        self.assertNotIn("env", back["manifest"]["server"]["mcp_config"])
        self.assertNotIn("icon", back["manifest"])

    def test_bad_orders_are_refused_and_leave_no_file(self):
        cases = {
            "not json": b"{",
            "not an object": b"[]",
            "missing command": json.dumps(self.order(command=None)).encode(),
            "relative out": json.dumps(self.order(out="x.mcpb")).encode(),
            "args not texts": json.dumps(self.order(args=["-I", 3])).encode(),
            "env not texts": json.dumps(self.order(env={"A": 1})).encode(),
            "icon not png": json.dumps(self.order(icon=str(self.root / "missing.png"))).encode(),
        }
        for name, data in cases.items():
            with self.subTest(name):
                answer = run_tool([], data)
                self.assertIs(answer["ok"], False)
                self.assertIsInstance(answer["why"], str)
                self.assertFalse(self.out.exists())
        self.assertEqual([p.name for p in self.root.iterdir()], ["icon.png"], "no leftovers")

    def test_unreadable_extensions_give_ok_false(self):
        (self.root / "junk.mcpb").write_bytes(b"not a zip")
        with zipfile.ZipFile(self.root / "nomanifest.mcpb", "w") as bundle:
            bundle.writestr("icon.png", PNG)
        with zipfile.ZipFile(self.root / "badjson.mcpb", "w") as bundle:
            bundle.writestr("manifest.json", "[1, 2")
        for name in ("missing.mcpb", "junk.mcpb", "nomanifest.mcpb", "badjson.mcpb"):
            with self.subTest(name):
                self.assertIs(run_tool(["--read", str(self.root / name)])["ok"], False)

    def test_an_unwritable_folder_answers_cannot_write(self):
        order = self.order(out=str(self.root / "no such folder" / "x.mcpb"))
        with self.assertRaises(mcp_bundle.Refusal) as refused:
            mcp_bundle.write_bundle(order)
        self.assertEqual(refused.exception.why, "cannot write")


if __name__ == "__main__":
    unittest.main()
