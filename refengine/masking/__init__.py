"""Finding and hiding the names of people and companies in uploaded writing.

The rest of the engine calls only what this entry names: `find_names` over the texts of a
session, `count_places` for one word, and `mask` to hide the chosen words in a text. The route of
the masking actions is `masking.mask_actions`."""

from .name_finder import KIND_COMPANY, KIND_NAME, count_places, find_names, mask

__all__ = ["KIND_COMPANY", "KIND_NAME", "count_places", "find_names", "mask"]
