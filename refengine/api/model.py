"""The language model's life: idle → loading (through its stages) → ready → idle, and warm-up.

The reference engine has no real model; loading only takes time so that the application sees
every state. A warm-up (the application sends one when the rewrite screen comes into view)
loads a model that is not loaded, so that what the user came for (a rewrite, a file job) can
start."""

import threading

from serving.routes import route, status_part

# The stages the status names while a model loads, in their order; the application has words for
# each of these names, and shows a plain "Starting" for any other.
LOAD_STAGES = ("check_files", "load_model", "apply_vavad", "warmup")


class ModelState:
    def __init__(self):
        self.state = "idle"
        self.stage = None
        self.generation = 0
        self.warm_langs = set()


def model(engine):
    return engine.sub("model", ModelState)


def start_load(engine):
    """Start loading unless loading or loaded; returns the state after the call."""
    m = model(engine)
    with engine.lock:
        if m.state in ("loading", "ready"):
            return m.state
        m.state = "loading"
        m.stage = LOAD_STAGES[0]
        m.generation += 1
        generation = m.generation
        total = engine.load_sec()
    engine.log("[model] load start")
    threading.Thread(target=_load, args=(engine, generation, total), daemon=True).start()
    return "loading"


def _load(engine, generation, total):
    m = model(engine)
    step = total / len(LOAD_STAGES)
    for stage in LOAD_STAGES:
        with engine.lock:
            if m.generation != generation:
                return
            m.stage = stage
        if engine.quit_requested.wait(step):
            return
    with engine.lock:
        if m.generation != generation:
            return
        m.state = "ready"
        m.stage = "ready"
    engine.log("[model] ready")


def ready(engine):
    m = model(engine)
    with engine.lock:
        return m.state == "ready"


@route("POST", "/api/load")
def load(engine, req):
    return 200, {"ok": True, "state": start_load(engine)}


@route("POST", "/api/unload")
def unload(engine, req):
    m = model(engine)
    with engine.lock:
        m.generation += 1
        m.state = "idle"
        m.stage = None
        m.warm_langs.clear()
    engine.log("[model] unloaded")
    return 200, {"ok": True, "state": "idle"}


@route("POST", "/api/warmup")
def warmup(engine, req):
    lang = req.text("lang")
    m = model(engine)
    with engine.lock:
        if lang in ("ja", "en"):
            m.warm_langs.add(lang)
    start_load(engine)
    return 200, {"ok": True, "warm": "sent"}


@status_part
def _status(engine, req, out):
    m = model(engine)
    with engine.lock:
        out["state"] = m.state
        out["stage"] = m.stage
