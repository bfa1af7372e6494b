"""A real browser for the sign-in tests: headless Chromium through its driver, already running
when the engine's opener hands it an address, as a person's browser is.

  headless_browser.py FOLDER EMAIL
  headless_browser.py --missing

Waits for the opener to write an address into FOLDER/address, opens it, types EMAIL into the
page's form and double-clicks its button, as many do, and prints one JSON line: the address it
was handed and the text of the page it ended on (or the driver's error). The browser keeps its
profile and settings in FOLDER, so that each of its processes names FOLDER on its command line,
its crash handlers too, which leave this process's session; the test ends them all whatever
happens here. With --missing it prints what this machine lacks for that, in a line each, and
nothing when it has it all."""

import json
import os
import socket
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    # What --missing reports.
    webdriver = None

# Where the distributions put Chromium and its driver: Debian (chromium, chromium-driver), then
# Ubuntu (chromium-browser and chromium-chromedriver, the snap's or, before it, the package's own).
BROWSERS = ["/usr/bin/chromium", "/usr/bin/chromium-browser", "/snap/bin/chromium"]
DRIVERS = ["/usr/bin/chromedriver", "/usr/lib/chromium-browser/chromedriver", "/snap/bin/chromium.chromedriver"]
INSTALL = "scripts/setup --test installs it"
# How long the engine may take to hand over the address, and the page to load or answer.
HANDED_SEC = 30
PAGE_SEC = 15
# How long the browser may take to show an empty page when the sandbox is checked.
SANDBOX_CHECK_SEC = 20
POLL_SEC = 0.05
# A person's double click: the second press this long after the first. The page's answers take
# a moment to arrive, as on a busy machine, so the second press comes while the answer to the
# first post is on its way and the browser sends the form again.
DOUBLE_CLICK_SEC = 0.1
ANSWER_LATENCY_MS = 1000

# Loopback only, and nothing that reaches out or waits for a machine that has no network.
FLAGS = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def found(paths):
    """The first of the paths that is a program, or None."""
    return next((path for path in paths if os.access(path, os.X_OK) and os.path.isfile(path)), None)


def unsandboxed(program):
    """Chromium's own word when it cannot start its sandbox here (a container or chroot without
    user namespaces, as another user than root), else None."""
    if os.geteuid() == 0:
        return None
    with tempfile.TemporaryDirectory() as profile:
        try:
            run = subprocess.run([program, *FLAGS, "--user-data-dir=" + profile, "--dump-dom", "about:blank"],
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=SANDBOX_CHECK_SEC)
        except (OSError, subprocess.TimeoutExpired):
            return None
    said = run.stderr.decode("utf-8", "replace")
    at = said.find("No usable sandbox")
    return None if at < 0 else said[at:].split("!")[0] + "!"


def resolves(name):
    try:
        socket.getaddrinfo(name, None)
    except OSError:
        return False
    return True


def missing():
    """What this machine lacks for a run, each with where it was looked for."""
    lacks = []
    program = found(BROWSERS)
    if program is None:
        lacks.append("no Chromium at %s (%s)" % (", ".join(BROWSERS), INSTALL))
    elif (said := unsandboxed(program)) is not None:
        lacks.append("Chromium at %s cannot start its sandbox on this machine (no user namespaces"
                     " here, as in a container or chroot), and runs without it only as root: %s"
                     % (program, said))
    if found(DRIVERS) is None:
        lacks.append("no chromedriver at %s (%s)" % (", ".join(DRIVERS), INSTALL))
    if webdriver is None:
        lacks.append("no Selenium for %s (python3-selenium; %s)" % (sys.executable, INSTALL))
    elif not resolves("localhost"):
        lacks.append("the name localhost does not resolve on this machine (no entry in /etc/hosts, as in a"
                     " bare chroot), and Selenium reaches the browser's driver by that name")
    return lacks


def handed(path):
    """The address the opener wrote, once it is there whole; None when none came."""
    deadline = time.monotonic() + HANDED_SEC
    while time.monotonic() < deadline:
        try:
            with open(path, encoding="utf-8") as file:
                text = file.read()
        except FileNotFoundError:
            text = ""
        if text.endswith("\n"):
            return text.strip()
        time.sleep(POLL_SEC)
    return None


def browser(profile):
    options = webdriver.ChromeOptions()
    for flag in FLAGS + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    # Chromium's sandbox cannot run as root; as any other user it stays on.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(found(DRIVERS)), options=options)


def sign_in(driver, address, email):
    """The text of the page that a double click on the form's button led to."""
    driver.get(address)
    wait = WebDriverWait(driver, PAGE_SEC)
    field = wait.until(lambda d: d.find_elements(By.NAME, "email"))[0]
    field.send_keys(email)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": False, "latency": ANSWER_LATENCY_MS, "downloadThroughput": -1, "uploadThroughput": -1})
    button = driver.find_element(By.CSS_SELECTOR, "button[type=submit]")
    # Pressed where it stands: by the second press the page may be on its way out.
    ActionChains(driver).move_to_element(button).click().pause(DOUBLE_CLICK_SEC).click().perform()
    wait.until(lambda d: not d.find_elements(By.NAME, "email"))
    return shown(driver)


def shown(driver):
    try:
        return driver.find_element(By.TAG_NAME, "body").text.strip()
    except WebDriverException:
        return ""


def main():
    if sys.argv[1:] == ["--missing"]:
        for line in missing():
            print(line)
        return 0
    folder, email = sys.argv[1], sys.argv[2]
    os.setsid()
    os.environ["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
    os.environ["XDG_CACHE_HOME"] = os.path.join(folder, "cache")
    address = handed(os.path.join(folder, "address"))
    report = {"address": address, "page": None}
    if address is not None:
        try:
            driver = browser(os.path.join(folder, "profile"))
            try:
                report["page"] = sign_in(driver, address, email)
            except WebDriverException as error:
                report["error"] = "%s at %s: %s" % (error.msg or type(error).__name__,
                                                    driver.current_url, shown(driver))
            finally:
                driver.quit()
        except WebDriverException as error:
            report["error"] = error.msg or type(error).__name__
    print(json.dumps(report), flush=True)
    return 0 if report["page"] is not None else 1


if __name__ == "__main__":
    sys.exit(main())
