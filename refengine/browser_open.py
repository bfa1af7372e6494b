"""Opens the user's browser on an address without waiting for it.

The browser is the one Python's `webbrowser` picks (the "BROWSER" variable, else the desktop's
opener or a known browser), but its `open` may wait: for a program it does not know it waits
until the program ends, and a browser that stays in the foreground ends only when its window
closes. Such a program is started here in a session of its own, its address a plain argument
(no shell reads it), and a thread reaps it; any other opener runs on a thread of its own. Either
way the caller goes on at once and hears later, through `failed`, when no browser opened."""

import subprocess
import threading
import webbrowser


def start(url, failed):
    """Starts opening the browser on `url`; False when no browser can be started at all.
    `failed` is called, from another thread, when the opener then reports that it could not
    open it (for a program that is not a known browser: it ended with a non-zero status)."""
    try:
        browser = webbrowser.get()
    except webbrowser.Error:
        return False
    # Exactly the waiting kind: its subclasses start their programs in the background already.
    if type(browser) is webbrowser.GenericBrowser:
        command = [browser.name] + [arg.replace("%s", url) for arg in browser.args]
        try:
            program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, close_fds=True, start_new_session=True)
        except OSError:
            return False
        _in_background(lambda: program.wait() == 0, failed)
        return True
    _in_background(lambda: browser.open(url), failed)
    return True


def _in_background(opens, failed):
    def run():
        try:
            opened = opens()
        except OSError:
            opened = False
        if not opened:
            failed()
    threading.Thread(target=run, daemon=True).start()
