"""Packs and reads the AI-app extension (".mcpb": a zip with "icon.png" and "manifest.json").

Write mode: the order (one JSON object) on standard input; the extension is written at its
"out" path. Read mode: "--read <path>" reads an extension back. Either way the answer is one
JSON object on the last line of standard output:

  write: {"ok": true, "bytes": n} or {"ok": false, "why": ..., "detail": ...}
  read:  {"ok": true, "manifest": {...}, "files": [...]} or {"ok": false, "why": ..., "detail": ...}
"""

import json
import os
import sys
import tempfile
import zipfile

NAME = "kivo-style"
DISPLAY_NAME = "KIVO Vavad"
TOOL_NAME = "send_to_kivo_vavad"
TOOL_DESCRIPTION = "Sends a text to the KIVO Vavad input box, where the user rewrites it."
MANIFEST_VERSION = "0.3"
ICON_NAME = "icon.png"
MANIFEST_NAME = "manifest.json"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# What is read of an order, an icon and a manifest; anything larger is not ours.
MAX_ORDER_BYTES = 1 << 20
MAX_ICON_BYTES = 8 << 20
MAX_MANIFEST_BYTES = 1 << 20

REQUIRED_TEXTS = ("out", "command", "version", "description", "homepage", "privacy_policy",
                  "platform")


class Refusal(Exception):
    def __init__(self, why, detail="-"):
        super().__init__(why)
        self.why = why
        self.detail = detail


def read_order(stream):
    data = stream.read(MAX_ORDER_BYTES + 1)
    if len(data) > MAX_ORDER_BYTES:
        raise Refusal("order too large")
    try:
        order = json.loads(data.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        raise Refusal("order is not JSON", str(error))
    if not isinstance(order, dict):
        raise Refusal("order is not an object")
    for key in REQUIRED_TEXTS:
        if not isinstance(order.get(key), str) or not order[key]:
            raise Refusal("order lacks " + key)
    if not os.path.isabs(order["out"]):
        raise Refusal("out is not an absolute path", order["out"])
    args = order.get("args")
    if not isinstance(args, list) or not all(isinstance(item, str) for item in args):
        raise Refusal("order lacks args")
    env = order.get("env")
    if env is not None and (not isinstance(env, dict)
                            or not all(isinstance(v, str) for v in env.values())):
        raise Refusal("env is not an object of texts")
    icon = order.get("icon")
    if icon is not None and not isinstance(icon, str):
        raise Refusal("icon is not a path")
    return order


def read_icon(path):
    try:
        with open(path, "rb") as source:
            data = source.read(MAX_ICON_BYTES + 1)
    except OSError as error:
        raise Refusal("icon unreadable", str(error))
    if len(data) > MAX_ICON_BYTES or not data.startswith(PNG_SIGNATURE):
        raise Refusal("icon is not a PNG picture", path)
    return data


def manifest_for(order, has_icon):
    mcp_config = {"command": order["command"], "args": list(order["args"])}
    if "env" in order and order["env"] is not None:
        mcp_config["env"] = dict(order["env"])
    manifest = {
        "manifest_version": MANIFEST_VERSION,
        "name": NAME,
        "display_name": DISPLAY_NAME,
        "version": order["version"],
        "description": order["description"],
        "author": {"name": DISPLAY_NAME, "url": order["homepage"]},
        "homepage": order["homepage"],
        "privacy_policies": [order["privacy_policy"]],
        "server": {
            "type": "binary",
            "entry_point": order["command"],
            "mcp_config": mcp_config,
        },
        "tools": [{"name": TOOL_NAME, "description": TOOL_DESCRIPTION}],
        "compatibility": {"platforms": [order["platform"]]},
    }
    if has_icon:
        manifest["icon"] = ICON_NAME
    return manifest


def write_bundle(order):
    icon = read_icon(order["icon"]) if order.get("icon") else None
    manifest = json.dumps(manifest_for(order, icon is not None), ensure_ascii=False, indent=2)
    out = order["out"]
    folder = os.path.dirname(out)
    # Written aside and renamed, so a reader never sees half an extension.
    try:
        handle, temporary = tempfile.mkstemp(prefix=".mcpb-", dir=folder)
    except OSError as error:
        raise Refusal("cannot write", str(error))
    try:
        with os.fdopen(handle, "wb") as target:
            with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as bundle:
                if icon is not None:
                    bundle.writestr(ICON_NAME, icon)
                bundle.writestr(MANIFEST_NAME, manifest.encode("utf-8"))
            target.flush()
            os.fsync(target.fileno())
        os.chmod(temporary, 0o644)
        os.replace(temporary, out)
    except OSError as error:
        try:
            os.remove(temporary)
        except OSError:
            pass
        raise Refusal("cannot write", str(error))
    return os.path.getsize(out)


def read_bundle(path):
    try:
        with zipfile.ZipFile(path) as bundle:
            files = bundle.namelist()
            if MANIFEST_NAME not in files:
                raise Refusal("no manifest", path)
            info = bundle.getinfo(MANIFEST_NAME)
            if info.file_size > MAX_MANIFEST_BYTES:
                raise Refusal("manifest too large", path)
            with bundle.open(info) as source:
                raw = source.read(MAX_MANIFEST_BYTES + 1)
    except (OSError, zipfile.BadZipFile, RuntimeError, ValueError) as error:
        raise Refusal("cannot read", str(error))
    if len(raw) > MAX_MANIFEST_BYTES:
        raise Refusal("manifest too large", path)
    try:
        manifest = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        raise Refusal("manifest is not JSON", str(error))
    if not isinstance(manifest, dict):
        raise Refusal("manifest is not an object")
    return {"ok": True, "manifest": manifest, "files": files}


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def main(argv):
    try:
        if argv[:1] == ["--read"]:
            if len(argv) != 2:
                raise Refusal("usage", "--read <path>")
            answer(read_bundle(argv[1]))
        elif not argv:
            size = write_bundle(read_order(sys.stdin.buffer))
            answer({"ok": True, "bytes": size})
        else:
            raise Refusal("usage", " ".join(argv))
    except Refusal as refusal:
        answer({"ok": False, "why": refusal.why, "detail": refusal.detail})
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
