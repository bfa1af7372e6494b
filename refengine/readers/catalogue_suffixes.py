"""The suffixes the application names the file rewrite's outputs with, in each interface
language: its catalogues' "files_out_suffix" and "files_out_suffix_partial" (a test holds the two
together). Known from the start, an engine on a new state folder (a new machine, a reinstall)
still tells the outputs of earlier runs from the user's own documents.
"""

# Per interface language: (the whole output's suffix, the partly written one's).
CATALOGUE_SUFFIXES = {
    "ja": ("_書き換え後", "_書き換え後_途中まで"),
    "en": ("_rewritten", "_rewritten_partial"),
    "ko": ("_수정본", "_수정본_일부"),
    "zh-Hant": ("_改寫", "_改寫_部分"),
    "zh-Hans": ("_改写", "_改写_部分"),
    "yue-Hant": ("_改寫", "_改寫_部分"),
    "fr": ("_reecrit", "_reecrit_partiel"),
    "de": ("_umformuliert", "_umformuliert_teilweise"),
    "es": ("_reescrito", "_reescrito_parcial"),
    "pt-BR": ("_reescrito", "_reescrito_parcial"),
    "it": ("_riscritto", "_riscritto_parziale"),
    "id": ("_ditulis_ulang", "_ditulis_ulang_sebagian"),
    "vi": ("_viết_lại", "_viết_lại_một_phần"),
    "th": ("_เรียบเรียงใหม่", "_เรียบเรียงใหม่_บางส่วน"),
    "hi": ("_पुनर्लिखित", "_पुनर्लिखित_आंशिक"),
}
