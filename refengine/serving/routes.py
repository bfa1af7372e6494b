"""The route table: every module registers its handlers here, the server dispatches through it.

A handler is `handler(engine, req) -> (status, body)` where body is a dict (sent as JSON) or a
`Raw` answer; what it appends to `req.after_answer` is called once that answer was sent. A
refusal is raised with `refuse(status, key, **extra)` and answered as {"error": key, **extra}.
"""

ROUTES = {}
# Functions that add members to the status answer: `contributor(engine, req, out)`.
STATUS_PARTS = []
# Functions run once the engine exists and knows its port: `setup(engine)`.
SETUP = []


class Refusal(Exception):
    def __init__(self, status, key, extra=None):
        super().__init__(key)
        self.status = status
        self.key = key
        self.extra = dict(extra or {})

    def body(self):
        out = {"error": self.key}
        out.update(self.extra)
        return out


def refuse(status, key, **extra):
    raise Refusal(status, key, extra)


# A request that could not save for want of room (a full disk, a quota, a limit on file sizes,
# a folder that takes no writes) is refused with this status and key: a 5xx would say the
# engine failed.
NO_ROOM_STATUS = 422
NO_ROOM_KEY = "status_error_generic"


def refuse_no_room():
    refuse(NO_ROOM_STATUS, NO_ROOM_KEY)


class Raw:
    """A non-JSON answer (the sign-in confirmation page)."""

    def __init__(self, status, content_type, data, headers=None):
        self.status = status
        self.content_type = content_type
        self.data = data
        self.headers = dict(headers or {})


class Request:
    def __init__(self, method, path, query, body, headers, raw=b""):
        self.method = method
        self.path = path
        self.query = query
        self.body = body
        self.headers = headers
        self.raw = raw
        # What several parts of one answer read, read once for all of them ({name: value}).
        self.read_once = {}
        # Called once the answer went out (or could not be sent), in order, whatever the handler
        # returned: for a handler whose caller must not be let go before its answer is sent.
        self.after_answer = []

    def text(self, name, default=""):
        value = self.body.get(name, default)
        return value if isinstance(value, str) else default

    def whole(self, name):
        """A whole number from the body (booleans refused), else None."""
        value = self.body.get(name)
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            return None
        if isinstance(value, float) and not value.is_integer():
            return None
        return int(value)

    def flag(self, name):
        return self.body.get(name) is True


def route(method, path):
    def register(handler):
        key = (method, path)
        if key in ROUTES:
            raise RuntimeError("route registered twice: %s %s" % key)
        ROUTES[key] = handler
        return handler
    return register


def status_part(contributor):
    STATUS_PARTS.append(contributor)
    return contributor


def on_start(setup):
    SETUP.append(setup)
    return setup


def dispatch(engine, req):
    handler = ROUTES.get((req.method, req.path))
    if handler is None:
        if any(path == req.path for _, path in ROUTES):
            return 405, {"error": "status_error_generic"}
        return 404, {"error": "status_error_generic"}
    try:
        return handler(engine, req)
    except Refusal as refusal:
        return refusal.status, refusal.body()
