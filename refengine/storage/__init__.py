"""The engine's state on disk: private folders and files written atomically and read
tolerantly (`state_files`), the bounded logs, the shared `Engine` with its state folder and
lock, the history rows, the onboarding sessions, the trained styles and the output suffixes.
Named apart from the state folder itself, which the development layout keeps beside the
server as "state"."""
