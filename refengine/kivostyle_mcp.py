"""The MCP server that an AI desktop application runs from the KIVO Vavad extension.

It speaks MCP over standard input and output (JSON-RPC 2.0, one message a line) and offers one
tool, "send_to_kivo_vavad", whose text goes to the running engine's inbox; the application then
puts it into its input box. The engine is found through its state folder
("KIVO_VAVAD_STATE_DIR", else the folder the application last named in its pointer file, then
the user's own): the port files under "run/" and the shared key "server.key". Diagnostics go to
standard error only; standard output carries protocol alone.
"""

import http.client
import json
import os
import select
import socket
import stat
import sys
import threading
import time
from pathlib import Path

SERVER_NAME = "kivo-style"
SERVER_TITLE = "KIVO Vavad"
TOOL_NAME = "send_to_kivo_vavad"
# Newest first; a client asking for another version is answered with the newest.
PROTOCOL_VERSIONS = ("2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05")
KEY_HEADER = "X-KIVO-Vavad-Key"
# The most one tool call waits for the engine, however slowly an answer drips in.
ENGINE_TIMEOUT_SEC = 10.0
# The tool's answer once the application took the text into its input box, in English and
# Japanese.
SENT = ("Sent to the KIVO Vavad input box. Nothing has been rewritten yet; the user presses Rewrite in "
        "the app. / KIVO Vavadの入力欄に送りました。書き換えは、ユーザーが「書き換える」を押すと始まります。")
# A text beyond this is not a draft; the engine refuses bodies above 16 MiB anyway.
MAX_TEXT_CHARS = 1_000_000
# A key file longer than this is not one.
KEY_READ_LIMIT = 4096
# The application's note of its state folder, and the most of it that is read.
POINTER_NAME = "state-folder"
POINTER_READ_LIMIT = 4096
# A port with white space around it is a few bytes; a longer file is not a port file.
PORT_READ_LIMIT = 256
# The kernel's tables of TCP sockets and the processes' folders: who listens on a port, and
# which process holds that socket.
SOCKET_TABLES = ("/proc/net/tcp", "/proc/net/tcp6")
PROC = "/proc"
# A socket table is a line per socket; a longer one than this is not read whole.
SOCKET_TABLE_READ_LIMIT = 16 * 1024 * 1024
LISTEN_STATE = "0A"
ESTABLISHED_STATE = "01"
# 127.0.0.1 as the tables write it, in IPv4 and mapped into IPv6: both ends of a connection to
# the engine.
LOOPBACK = frozenset(("0100007F", "0000000000000000FFFF00000100007F"))
# Local addresses of listeners that take a connection to 127.0.0.1: itself and any address.
LOOPBACK_LISTENERS = LOOPBACK | frozenset(("00000000", "00000000000000000000000000000000"))
# Until the engine has taken a connection, the tables are read again after this long, doubled
# each time up to the most.
ACCEPT_POLL_FIRST_SEC = 0.0005
ACCEPT_POLL_MOST_SEC = 0.05

PARSE_ERROR = -32700
INVALID_REQUEST = -32600
METHOD_NOT_FOUND = -32601
INVALID_PARAMS = -32602
INTERNAL_ERROR = -32603
# A message line longer than this is never held whole: the AI application sends at most a text
# of MAX_TEXT_CHARS, which even escaped character by character stays well below it.
MAX_LINE_BYTES = 16 * 1024 * 1024
# The rest of a line over the cap is read and dropped in pieces of this size.
SKIP_PIECE_BYTES = 64 * 1024

TOOL = {
    "name": TOOL_NAME,
    "title": "Send to KIVO Vavad",
    "description": ("Puts a text into the KIVO Vavad input box on this computer. Nothing is "
                    "rewritten until the user presses Rewrite there. Typing the user has not "
                    "sent is never replaced: the answer says whether the text went in, waits, or "
                    "was refused."),
    "inputSchema": {
        "type": "object",
        "properties": {
            "text": {"type": "string", "description": "The text for the input box."},
        },
        "required": ["text"],
        "additionalProperties": False,
    },
}

# What the user (through the AI application) reads when the engine says no.
REFUSALS = {
    "input_in_progress": ("KIVO Vavad's input box holds text the user has not sent yet, so "
                          "nothing was put there. Ask the user to rewrite or clear it first."),
    "form_unavailable": "KIVO Vavad does not take this kind of text from an AI app.",
    "inbox_waiting": ("KIVO Vavad has not yet taken the text sent before: it waits until the user "
                      "empties the input box or puts it in from the note under the box. This one "
                      "was not put there; send it again after that."),
}
NOT_RUNNING = "KIVO Vavad is not running. Ask the user to open it, then send the text again."
# The request went out but no answer came: the text may have arrived, so it must not be resent
# blindly.
NO_ANSWER = ("KIVO Vavad did not answer in time; the text may already be in the input box. Ask "
             "the user to check it before sending the text again.")
REFUSED = "KIVO Vavad did not take the text ({}). Ask the user to check the app."
# What became of a text the engine took, when it did not go into the input box at once.
KEPT = ("KIVO Vavad was closing, so it kept the text; it goes into the input box when KIVO Vavad "
        "next opens. Nothing has been rewritten yet.")
WAITING_TYPING = ("KIVO Vavad's input box holds text the user has not sent yet, so this text waits "
                  "in KIVO Vavad and nothing in the box was replaced. It goes into the box once the "
                  "user empties it or puts it in from the note under the box.")
# Behind a rewrite the box then holds the user's draft, which the text replaces only at their word.
WAITING_APP = ("KIVO Vavad has the text but has not put it into the input box yet: the app is busy "
               "or the box holds the user's own text. The text waits in KIVO Vavad until the user "
               "empties the box or puts it in from the note under the box; nothing in the box is "
               "replaced without them.")
CLOSED = ("KIVO Vavad closed before it took the text, so nothing was put into its input box. Ask "
          "the user to open it, then send the text again.")
# Answers of a text that arrived: not tool errors, though it is not in the box yet.
ARRIVED = frozenset((KEPT, WAITING_TYPING, WAITING_APP))
# A lone surrogate is half of a character: no text file or input box can hold it.
UNENCODABLE = ("The text holds half of a character (a lone surrogate, as from a character cut "
               "in two), so it was not sent. Send the text with that character whole or left out.")


def log(message):
    sys.stderr.write("[kivostyle_mcp] " + message + "\n")
    sys.stderr.flush()


def app_version():
    """The bundle's version ("info.json" two folders above this script), else "1.0.0"."""
    info = Path(__file__).resolve().parent.parent.parent / "info.json"
    try:
        value = json.loads(info.read_text(encoding="utf-8")).get("CFBundleShortVersionString")
    except (OSError, ValueError, AttributeError):
        return "1.0.0"
    return value if isinstance(value, str) and value else "1.0.0"


def home(environ=os.environ):
    return environ.get("HOME") or os.path.expanduser("~")


def pointer_path(environ=os.environ):
    """Where the application names its state folder for this script: a fixed place in the home
    folder, since the AI application starts the script without the user's XDG settings."""
    return Path(home(environ)) / ".local" / "share" / "KIVO Vavad" / POINTER_NAME


def read_small(path, limit, fits):
    """(up to `limit` + 1 bytes of the file at `path`, its status), or (None, None). The name is
    not followed and the open never waits (a FIFO would hold the AI application's tool call for
    good); only a regular file whose status `fits` is read."""
    flags = os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC
    try:
        fd = os.open(path, flags)
    except (OSError, ValueError):
        return None, None
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode) or not fits(info):
            return None, None
        return os.read(fd, limit + 1), info
    except OSError:
        return None, None
    finally:
        os.close(fd)


def read_pointer(environ=os.environ):
    """The state folder the pointer file names, or None. Only a file of this user that no one
    else may write is read, so no other user can steer the key elsewhere."""
    data, _ = read_small(pointer_path(environ), POINTER_READ_LIMIT, own_unshared)
    if data is None or len(data) > POINTER_READ_LIMIT:
        return None
    try:
        text = data.decode("utf-8").rstrip("\n")
    except UnicodeDecodeError:
        return None
    if not text or "\n" in text or "\x00" in text or not os.path.isabs(text):
        return None
    return Path(text)


def state_dirs(environ=os.environ):
    """The state folders to look in, in order: the one the extension names, else the one the
    application last pointed to and then the user's own."""
    given = environ.get("KIVO_VAVAD_STATE_DIR")
    if given:
        return [Path(given)]
    data = environ.get("XDG_DATA_HOME") or os.path.join(home(environ), ".local", "share")
    own = Path(data) / "KIVO Vavad" / "state"
    pointed = read_pointer(environ)
    return [pointed, own] if pointed is not None and pointed != own else [own]


def read_key(folder):
    """The shared key, or None."""
    data, _ = read_small(folder / "server.key", KEY_READ_LIMIT, lambda info: True)
    if data is None:
        return None
    try:
        text = data.decode("ascii").strip()
    except UnicodeDecodeError:
        return None
    ok = 32 <= len(text) <= 128 and all(c.isascii() and (c.isalnum() or c in "-_") for c in text)
    return text if ok else None


def own_unshared(info):
    """A file of this user that no one else may write: only such a file may send the key."""
    return info.st_uid == os.getuid() and not info.st_mode & 0o022


def read_socket_tables(tables=SOCKET_TABLES):
    """The text of the kernel's TCP socket tables ("" for one that cannot be read)."""
    texts = []
    for table in tables:
        try:
            with open(table, "rb") as source:
                texts.append(source.read(SOCKET_TABLE_READ_LIMIT).decode("ascii", "replace"))
        except (OSError, ValueError):
            texts.append("")
    return texts


def table_entries(texts):
    """(local address, local port, remote address, remote port, state, uid, inode) of every
    socket in the tables' `texts`; the addresses in the tables' upper-case hexadecimal."""
    for text in texts:
        for line in text.splitlines()[1:]:
            fields = line.split()
            if len(fields) < 10:
                continue
            local, _, local_port = fields[1].partition(":")
            remote, _, remote_port = fields[2].partition(":")
            try:
                yield (local.upper(), int(local_port, 16), remote.upper(), int(remote_port, 16),
                       fields[3], int(fields[7]), int(fields[9]))
            except ValueError:
                continue


def listeners(port, texts):
    """(uid, inode) of every listening socket in the tables' `texts` that takes a connection
    to 127.0.0.1 on `port`."""
    return [(uid, inode) for local, local_port, _, _, state, uid, inode in table_entries(texts)
            if state == LISTEN_STATE and local in LOOPBACK_LISTENERS and local_port == port]


def peer_socket(port, from_port, texts):
    """(uid, inode) of the socket at the far end of the connection from 127.0.0.1:`from_port`
    to 127.0.0.1:`port` in the tables' `texts`, or None. A socket that no process has taken
    from the listener yet has no inode (0), and its owner is the listener's or, on older
    kernels, root: whose it is shows only once it is taken."""
    for local, local_port, remote, remote_port, state, uid, inode in table_entries(texts):
        if (state == ESTABLISHED_STATE and local in LOOPBACK and remote in LOOPBACK
                and local_port == port and remote_port == from_port):
            return uid, inode
    return None


def process_fields(pid, proc=PROC):
    """The fields of /proc/<pid>/stat after the process's name (state first, then the parent),
    or []."""
    try:
        with open("%s/%d/stat" % (proc, pid), "rb") as source:
            text = source.read().decode("ascii", "replace")
    except (OSError, ValueError, OverflowError):
        return []
    # The name in brackets may hold anything; the fields follow its last bracket.
    return text[text.rfind(")") + 2:].split()


def running_own(pid, proc=PROC):
    """Whether `pid` is a process of this user that has not ended (a zombie has)."""
    try:
        if os.stat("%s/%d" % (proc, pid)).st_uid != os.getuid():
            return False
    except (OSError, ValueError, OverflowError):
        return False
    fields = process_fields(pid, proc)
    return bool(fields) and fields[0] not in ("Z", "X")


def children(pid, proc=PROC):
    """The processes whose parent is `pid`: from its threads' lists of children, else (a
    kernel without them) from every process's parent."""
    found = []
    try:
        threads = os.listdir("%s/%d/task" % (proc, pid))
    except (OSError, ValueError, OverflowError):
        return found
    listed = False
    for thread in threads:
        try:
            with open("%s/%d/task/%s/children" % (proc, pid, thread), "rb") as source:
                found += [int(word) for word in source.read().split()]
            listed = True
        except (OSError, ValueError):
            continue
    return found if listed else [child for child in all_pids(proc) if parent(child, proc) == pid]


def all_pids(proc=PROC):
    try:
        return [int(name) for name in os.listdir(proc) if name.isdigit()]
    except OSError:
        return []


def parent(pid, proc=PROC):
    fields = process_fields(pid, proc)
    return int(fields[1]) if len(fields) > 1 and fields[1].isdigit() else None


def holds(pid, inode, proc=PROC):
    """Whether one of the process's descriptors is the socket `inode`."""
    wanted = "socket:[%d]" % inode
    folder = "%s/%d/fd" % (proc, pid)
    try:
        names = os.listdir(folder)
    except OSError:
        return False
    for name in names:
        try:
            if os.readlink(os.path.join(folder, name)) == wanted:
                return True
        except OSError:
            continue
    return False


def engine_listening(port, pid, texts=None, proc=PROC):
    """Whether whatever takes a connection to 127.0.0.1 on `port` is this user's engine, found
    without sending anything there: every such listener is a socket of this user (the kernel's
    tables name its owner), and, when `pid` is given, a socket held by that process or by a
    child of it (the application names its port file after itself and starts the engine as
    its child), which runs. A file left by an application that died with its engine names a
    pid that another program may have now, and a port on which another user may listen."""
    found = listeners(port, read_socket_tables() if texts is None else texts)
    if not found or any(uid != os.getuid() for uid, _ in found):
        return False
    return held_by(pid, [inode for _, inode in found], proc)


def held_by(pid, inodes, proc=PROC):
    """Whether every socket of `inodes` is held by the running process `pid` of this user or
    by a child of it; True when no pid is named."""
    if pid is None:
        return True
    holders = [holder for holder in [pid] + children(pid, proc) if running_own(holder, proc)]
    return all(any(holds(holder, inode, proc) for holder in holders) for inode in inodes)


# What the far end of a connection is: this user's engine, another user's socket, or not known
# yet (not taken from the listener yet, or not yet among the engine's descriptors).
ENGINE, STRANGER, UNKNOWN = "engine", "stranger", "unknown"


def peer_kind(port, from_port, pid, texts=None, proc=PROC):
    """Which of ENGINE, STRANGER and UNKNOWN the far end of the connection from
    127.0.0.1:`from_port` to 127.0.0.1:`port` is, by the rules of `engine_listening` applied
    to the very socket that took the connection."""
    found = peer_socket(port, from_port, read_socket_tables() if texts is None else texts)
    if found is None or found[1] == 0:
        return UNKNOWN
    uid, inode = found
    if uid != os.getuid():
        return STRANGER
    return ENGINE if held_by(pid, [inode], proc) else UNKNOWN


def engine_ports(folder):
    """(port, pid or None) of the engines named by the port files, newest file first: the port
    and the process the file is named after. Only a port on which this user's engine listens
    is taken: the port of a file whose engine is gone may belong to another program now, which
    must not be handed the key. So is a file that another user made or could write (an older
    build left the folder open to others): its port may be a listener of theirs."""
    found = []
    try:
        entries = list((folder / "run").glob("server-*.port"))
    except OSError:
        return []
    for entry in entries:
        owner = entry.name[len("server-"):-len(".port")]
        data, info = read_small(entry, PORT_READ_LIMIT, own_unshared)
        if data is None or len(data) > PORT_READ_LIMIT:
            continue
        try:
            text = data.decode("ascii").strip()
        except UnicodeDecodeError:
            continue
        if not (text.isdigit() and 0 < int(text) < 65536):
            continue
        pid = int(owner) if owner.isdigit() else None
        if not engine_listening(int(text), pid):
            log("%s: no engine of this user listens on port %s; passed over" % (entry.name, text))
            continue
        found.append((info.st_mtime, int(text), pid))
    engines = []
    for _, port, pid in sorted(found, key=lambda row: row[0], reverse=True):
        if port not in [taken for taken, _ in engines]:
            engines.append((port, pid))
    return engines


class NoAnswer(Exception):
    """The engine took the connection but did not answer in time."""


class NotEngine(OSError):
    """The connection was not shown to reach this user's engine; nothing was sent on it."""


def connect_engine(port, pid, deadline):
    """A socket connected to 127.0.0.1:`port` whose far end is shown to be this user's engine
    (the process `pid` or a child of it, when named) before anything is sent: the engine may
    have ended since its listener was checked, and another user may have bound its port
    meanwhile. Raises NotEngine when that is not shown by `deadline`."""
    # The caller saw time left; a moment has passed since.
    sock = socket.create_connection(("127.0.0.1", port),
                                    timeout=max(deadline - time.monotonic(), 0.001))
    try:
        from_port = sock.getsockname()[1]
        if from_port == port:
            raise NotEngine("the connection reached itself: nothing listens on port %d" % port)
        wait = ACCEPT_POLL_FIRST_SEC
        while True:
            kind = peer_kind(port, from_port, pid)
            if kind == ENGINE:
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                return sock
            if kind == STRANGER:
                raise NotEngine("another user's program took the connection")
            if connection_closed(sock):
                raise NotEngine("the connection was closed before an engine took it")
            if time.monotonic() + wait > deadline:
                raise NotEngine("no engine of this user took the connection in time")
            time.sleep(wait)
            wait = min(wait * 2, ACCEPT_POLL_MOST_SEC)
    except BaseException:
        sock.close()
        raise


def connection_closed(sock):
    """Whether the far end closed or reset the connection: an engine that ended with it still
    waiting to be taken never will take it. Never waits."""
    poller = select.poll()
    poller.register(sock, select.POLLIN)
    if not poller.poll(0):
        return False
    try:
        return sock.recv(1, socket.MSG_PEEK) == b""
    except OSError:
        return True


def engine_post(port, pid, key, path, payload, deadline):
    """(status, parsed answer or None) of a POST of `payload` to the engine's `path`; raises
    OSError when nothing answers on the port or the connection does not reach this user's
    engine (`connect_engine`), and NoAnswer when the request went out but its whole answer did
    not come by `deadline` (of `time.monotonic`). A direct connection: no proxy ever sees the
    key."""
    body = json.dumps(payload).encode("utf-8")
    headers = {"Content-Type": "application/json", "Content-Length": str(len(body))}
    if key:
        headers[KEY_HEADER] = key
    remaining = deadline - time.monotonic()
    if remaining <= 0:
        raise OSError("the call's time ran out before anything was sent")
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=remaining)
    # A socket's time-out bounds each read alone, so a peer that sends a byte now and then
    # would hold the call for good: at the deadline the connection is cut whatever it waits on.
    expired = threading.Event()

    def cut():
        expired.set()
        if conn.sock is not None:
            try:
                conn.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
    timer = threading.Timer(remaining, cut)
    timer.daemon = True
    timer.start()
    try:
        conn.sock = connect_engine(port, pid, deadline)
        try:
            conn.request("POST", path, body=body, headers=headers)
            reply = conn.getresponse()
            raw = reply.read(1 << 16)
        except (OSError, http.client.HTTPException) as error:
            if expired.is_set() or isinstance(error, socket.timeout):
                raise NoAnswer(str(error) or "the call's time ran out")
            raise
        if expired.is_set():
            raise NoAnswer("the call's time ran out")
    except http.client.HTTPException as error:
        raise OSError(str(error))
    finally:
        timer.cancel()
        conn.close()
    try:
        parsed = json.loads(raw.decode("utf-8")) if raw else None
    except (UnicodeDecodeError, ValueError):
        parsed = None
    return reply.status, parsed


def send_text(text, environ=os.environ):
    """None when the application took the text into its input box, else the message for the AI
    application (one of ARRIVED when the text is kept or waits). The whole call ends within
    ENGINE_TIMEOUT_SEC."""
    deadline = time.monotonic() + ENGINE_TIMEOUT_SEC
    for folder in state_dirs(environ):
        key = read_key(folder)
        for port, pid in engine_ports(folder):
            try:
                status, answer = engine_post(port, pid, key, "/api/inbox",
                                             {"text": text, "form": "draft"}, deadline)
            except NoAnswer as error:
                log("port %d: no answer: %s" % (port, error))
                return NO_ANSWER
            except OSError as error:
                log("port %d: %s" % (port, error))
                continue
            if status == 200:
                return fate(port, pid, key, answer, deadline)
            error_key = answer.get("error") if isinstance(answer, dict) else None
            log("port %d refused %d %s" % (port, status, error_key))
            if isinstance(error_key, str) and error_key in REFUSALS:
                return REFUSALS[error_key]
            return REFUSED.format(error_key if isinstance(error_key, str) else status)
    return NOT_RUNNING


def fate(port, pid, key, answer, deadline):
    """What became of the text the engine on `port` holds: None once the application took it
    into its input box, else the message for the AI application."""
    ident = answer.get("id") if isinstance(answer, dict) else None
    if not isinstance(ident, int) or isinstance(ident, bool):
        return WAITING_APP
    log("port %d: the engine holds the text; asking what becomes of it" % port)
    try:
        status, told = engine_post(port, pid, key, "/api/inbox/wait", {"id": ident}, deadline)
    except NoAnswer as error:
        log("port %d: no answer while waiting: %s" % (port, error))
        return NO_ANSWER
    except OSError as error:
        log("port %d: while waiting: %s" % (port, error))
        return CLOSED
    state = told.get("state") if status == 200 and isinstance(told, dict) else None
    log("port %d: the text was %s" % (port, state))
    if state == "taken":
        return None
    if state == "kept":
        return KEPT
    if state == "closed":
        return CLOSED
    if state == "waiting" and told.get("reason") == "input_in_progress":
        return WAITING_TYPING
    return WAITING_APP


def encodable(text):
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        return False
    return True


def tool_result(text, is_error):
    return {"content": [{"type": "text", "text": text}], "isError": is_error}


class RpcError(Exception):
    def __init__(self, code, message):
        super().__init__(message)
        self.code = code
        self.message = message


class Server:
    def __init__(self, environ=os.environ):
        self.environ = environ
        self.initialized = False

    def initialize(self, params):
        if not isinstance(params, dict) or not isinstance(params.get("protocolVersion"), str):
            raise RpcError(INVALID_PARAMS, "initialize needs a protocolVersion")
        asked = params["protocolVersion"]
        version = asked if asked in PROTOCOL_VERSIONS else PROTOCOL_VERSIONS[0]
        return {
            "protocolVersion": version,
            "capabilities": {"tools": {"listChanged": False}},
            "serverInfo": {"name": SERVER_NAME, "title": SERVER_TITLE, "version": app_version()},
            "instructions": ("Use " + TOOL_NAME + " to hand a text to the KIVO Vavad input box "
                             "when the user asks for it there."),
        }

    def call_tool(self, params):
        if not isinstance(params, dict) or not isinstance(params.get("name"), str):
            raise RpcError(INVALID_PARAMS, "tools/call needs a tool name")
        if params["name"] != TOOL_NAME:
            raise RpcError(INVALID_PARAMS, "Unknown tool: " + params["name"])
        arguments = params.get("arguments", {})
        text = arguments.get("text") if isinstance(arguments, dict) else None
        if not isinstance(text, str) or not text.strip():
            return tool_result("The text to send is missing or empty.", True)
        if len(text) > MAX_TEXT_CHARS:
            return tool_result("The text is too long for the KIVO Vavad input box.", True)
        if not encodable(text):
            return tool_result(UNENCODABLE, True)
        problem = send_text(text, self.environ)
        if problem is not None:
            return tool_result(problem, problem not in ARRIVED)
        return tool_result(SENT, False)

    def request(self, method, params):
        if method == "initialize":
            return self.initialize(params)
        if method == "ping":
            return {}
        if method == "tools/list":
            return {"tools": [TOOL]}
        if method == "tools/call":
            return self.call_tool(params)
        raise RpcError(METHOD_NOT_FOUND, "Method not found: " + method)

    def handle(self, message):
        """The answer to one parsed message, or None (notifications and client responses)."""
        if not isinstance(message, dict):
            # Batches left the protocol in 2025-06-18; any non-object is not a request.
            return error_reply(None, INVALID_REQUEST, "Invalid Request")
        ident = message.get("id")
        has_id = "id" in message
        if has_id and (isinstance(ident, bool) or not isinstance(ident, (str, int))):
            return error_reply(None, INVALID_REQUEST, "Invalid Request: bad id")
        method = message.get("method")
        if message.get("jsonrpc") != "2.0":
            return error_reply(ident if has_id else None, INVALID_REQUEST, "Invalid Request: jsonrpc")
        if method is None:
            if has_id and ("result" in message or "error" in message):
                return None  # a response; this server sends no requests
            return error_reply(ident if has_id else None, INVALID_REQUEST, "Invalid Request")
        if not isinstance(method, str):
            return error_reply(ident if has_id else None, INVALID_REQUEST, "Invalid Request: method")
        if not has_id:
            if method == "notifications/initialized":
                self.initialized = True
            return None
        params = message.get("params")
        try:
            return {"jsonrpc": "2.0", "id": ident, "result": self.request(method, params)}
        except RpcError as error:
            return error_reply(ident, error.code, error.message)
        except Exception as error:  # one bad call never ends the server
            log("internal error in %s: %r" % (method, error))
            return error_reply(ident, INTERNAL_ERROR, "Internal error")

    def handle_line(self, line):
        try:
            message = json.loads(line.decode("utf-8"))
        except (UnicodeDecodeError, ValueError, RecursionError):
            # RecursionError: brackets nested deeper than the parser goes.
            return error_reply(None, PARSE_ERROR, "Parse error")
        return self.handle(message)


def error_reply(ident, code, message):
    return {"jsonrpc": "2.0", "id": ident, "error": {"code": code, "message": message}}


def read_lines(source, cap=MAX_LINE_BYTES):
    """The source's lines, none held longer than `cap` bytes: a longer line comes as None once
    its rest has been read and dropped."""
    while True:
        line = source.readline(cap + 1)
        if not line:
            return
        if len(line) <= cap or line.endswith(b"\n"):
            yield line
            continue
        while True:
            rest = source.readline(SKIP_PIECE_BYTES)
            if not rest or rest.endswith(b"\n"):
                break
        yield None


def encode_reply(reply):
    text = json.dumps(reply, ensure_ascii=False)
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError:
        # A lone surrogate the client sent (in an id, a method or a tool name) has no UTF-8
        # form; echoed as the escape it came as, the id still matches the client's.
        return json.dumps(reply).encode("ascii")


def serve(source, target, server=None):
    server = server or Server()
    for line in read_lines(source):
        if line is None:
            reply = error_reply(None, INVALID_REQUEST, "Invalid Request: the message is too long")
        elif not line.strip():
            continue
        else:
            try:
                reply = server.handle_line(line)
            except Exception as error:  # one bad line never ends the server
                log("internal error: %r" % error)
                reply = error_reply(None, INTERNAL_ERROR, "Internal error")
        if reply is not None:
            target.write(encode_reply(reply) + b"\n")
            target.flush()


def main():
    log("started (state folders %s)" % ", ".join(str(folder) for folder in state_dirs()))
    try:
        serve(sys.stdin.buffer, sys.stdout.buffer)
    except (BrokenPipeError, KeyboardInterrupt):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
