"""Every module that registers routes. The server imports each before it binds; one that is
missing or fails at import stops the start, as any other broken install does."""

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
