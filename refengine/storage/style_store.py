"""The account's trained styles: the "styles.json" file in its folder, which the training adds
to and the style list, the guide and the key points read."""

from . import onb_sessions

STYLES_FILE = "styles.json"
# The most the styles file is read for (every status read reads it): it holds thousands of
# styles in this. A larger file was not written by the engine, and is set aside rather than
# read whole.
STYLES_READ_LIMIT = 1024 * 1024


def styles_path(engine):
    folder = engine.account_dir()
    return None if folder is None else folder / STYLES_FILE


def trained_styles(engine, req=None):
    """The account's styles; read once for all the parts of the answer to `req` when given."""
    if req is not None:
        if STYLES_FILE not in req.read_once:
            req.read_once[STYLES_FILE] = trained_styles(engine)
        return [dict(style) for style in req.read_once[STYLES_FILE]]
    path = styles_path(engine)
    data = onb_sessions.read_json(path, engine.log, limit=STYLES_READ_LIMIT) if path else None
    styles = data.get("styles") if data else None
    return [style for style in styles if isinstance(style, dict)] if isinstance(styles, list) else []
