"""Every module that registers routes. The server imports each; a module that is not written
yet is skipped with a log line, a module that fails inside is a real error."""

MODULES = [
    "api.status",
    "api.model",
    "api.profiles",
    "api.account",
    "api.history",
    "api.inbox",
    "api.rewrite",
    # training side
    "api.onboarding",
    "api.uploads",
    "api.mask_actions",
    "api.training",
    "api.guide",
    "api.files",
    "api.keypoints",
]
