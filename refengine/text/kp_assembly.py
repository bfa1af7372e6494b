"""Key points: the fields of each use and the draft assembled from their values."""

from . import units

# Fields per use, in the order the draft lists them; multi-line fields take several points.
FIELDS = {
    "work_mail": ("party", "self", "subject", "points", "numbers", "request"),
    "work_doc": ("kind", "points", "numbers", "decided", "next"),
    "blog": ("title", "theme", "events", "numbers", "thoughts"),
    "sns": ("events", "numbers", "feeling"),
    "essay": ("title", "events", "thoughts"),
    "paper": ("title", "question", "facts", "numbers", "view", "next"),
    "article": ("title", "facts", "conditions", "caution", "numbers"),
    "general": ("title", "points", "numbers", "note"),
}
MULTI = {"points", "numbers", "events", "facts", "thoughts", "decided", "next", "conditions",
         "caution", "note", "question", "view", "theme"}
# Who the text is from and for: these alone say nothing yet.
FRAME_FIELDS = {"party", "self"}
DEFAULT_USE = "general"
TITLE_HEAD = {"ja": "題: ", "en": "Title: "}
TITLE_USES = {"blog"}


def use_or_default(use):
    return use if use in FIELDS else DEFAULT_USE


def schema(use, current_use=None):
    use = use_or_default(use if use else current_use)
    fields = []
    for field in FIELDS[use]:
        stem = "kpf_%s_%s" % (use, field)
        fields.append({"id": field, "multi": field in MULTI, "name": stem + "_name",
                       "hint": stem + "_hint", "example": stem + "_example"})
    out = {"use": use, "labels": True, "fields": fields}
    if current_use:
        out["current_use"] = current_use
    return out


def _lines(value):
    return [line.strip() for line in value.replace("\r\n", "\n").replace("\r", "\n").split("\n") if line.strip()]


def assemble(use, values, lang="ja"):
    """The draft of one use's values: each non-empty line of each filled field becomes "- " +
    the line, in the use's field order; a blog's title comes first with its head."""
    use = use_or_default(use)
    lang = units.lang_or_default(lang)
    lines = []
    blocks = 0
    content = False
    for field in FIELDS[use]:
        value = values.get(field)
        if not isinstance(value, str):
            continue
        field_lines = _lines(value)
        if not field_lines:
            continue
        blocks += 1
        if field not in FRAME_FIELDS:
            content = True
        if field == "title" and use in TITLE_USES:
            lines.append("- " + TITLE_HEAD[lang] + " ".join(field_lines))
            continue
        lines.extend("- " + line for line in field_lines)
    text = "\n".join(lines)
    limits = units.table(lang)["points"]
    count = units.count(text, lang)
    out = {"text": text, "chars": count, "lines": len(lines), "blocks": blocks}
    if not content or count < limits["min"]:
        out["error"] = "too_short"
    elif count > limits["max"]:
        out["error"] = "too_long"
    return out


def clean_values(values):
    """use -> field -> text, keeping only text members of object members."""
    out = {}
    if not isinstance(values, dict):
        return out
    for use, fields in values.items():
        if not isinstance(use, str) or not isinstance(fields, dict):
            continue
        kept = {field: text for field, text in fields.items()
                if isinstance(field, str) and isinstance(text, str)}
        if kept:
            out[use] = kept
    return out
