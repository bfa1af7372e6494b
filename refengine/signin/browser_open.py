"""Opens the user's browser on an address without waiting for it.

The browser is the one Python's `webbrowser` picks (the "BROWSER" variable, else the desktop's
opener or a known browser), but its `open` cannot be trusted either way: for a program it does
not know it waits until the program ends, and a browser that stays in the foreground ends only
when its window closes; for the desktop's opener and the known browsers it answers True as soon
as the program runs, so a browser that refuses to start (Chromium as root ends at once with
status 1) counts as opened. Such a program is therefore started here, with the command
`webbrowser` would run, in a session of its own, its address a plain argument (no shell reads
it), and a thread waits for its status; any other opener runs on a thread of its own. Either way
the caller goes on at once and hears later, through `failed`, when no browser opened."""

import subprocess
import threading
import webbrowser


def start(url, failed):
    """Starts opening the browser on `url`; False when no browser can be started at all.
    `failed` is called, from another thread, when the opener then reports that it could not
    open it (for a program started here: it ended with a non-zero status)."""
    try:
        browser = webbrowser.get()
    except webbrowser.Error:
        return False
    command = _command(browser, url)
    if command is None:
        _in_background(lambda: browser.open(url), failed)
        return True
    try:
        program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, close_fds=True, start_new_session=True)
    except OSError:
        return False
    _in_background(lambda: program.wait() == 0, failed)
    return True


def _command(browser, url):
    """The program and arguments that `browser` opens `url` with, for the kinds whose `open`
    only starts a program: a plain command (the person's "BROWSER", the desktop's opener) and a
    known browser started in the background, which `open` starts with this command when its
    remote call fails (for Chromium, Firefox and Opera that call is the same command). None for
    any other kind, whose `open` is left to do its own work."""
    if isinstance(browser, webbrowser.GenericBrowser) or (
            isinstance(browser, webbrowser.UnixBrowser) and browser.background):
        return [browser.name] + [arg.replace("%s", url) for arg in browser.args]
    return None


def _in_background(opens, failed):
    def run():
        try:
            opened = opens()
        except OSError:
            opened = False
        if not opened:
            failed()
    threading.Thread(target=run, daemon=True).start()
