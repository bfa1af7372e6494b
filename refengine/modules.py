"""Every module that registers routes. The server imports each; a module that is not written
yet is skipped with a log line, a module that fails inside is a real error."""

MODULES = [
    "status",
    "model",
    "profiles",
    "account",
    "history",
    "inbox",
    "rewrite",
    # training side
    "onboarding",
    "uploads",
    "masking.mask_actions",
    "training",
    "guide",
    "files",
    "keypoints",
]
