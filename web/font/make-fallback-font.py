#!/usr/bin/env python3
"""Makes the font the bridge serves to browsers that lack the installed one.

usage: make-fallback-font.py SOURCE.ttf OUTPUT.ttf

Browsers sanitize web fonts and refuse the Korean font's VTT source tables (TSI0-TSI5, one of
them empty); nothing draws with them, so they go. The font's licence reserves its names for the
original, so the modified version carries a family name of its own.
"""
import sys

from fontTools.ttLib import TTFont

FAMILY = "Velkan Gothic"
POSTSCRIPT = "VelkanGothic"
# Names that carry the family; every other record (copyright, licence, designer) stays as it is.
FAMILY_NAMES = {1: FAMILY, 3: f"{POSTSCRIPT};fallback", 4: FAMILY, 6: POSTSCRIPT, 16: FAMILY}
CID_FINDFONT_NAME = 20
ENGLISH = {(1, 0), (3, 0x409)}
DESCRIPTION = 10


def main(source, output):
    font = TTFont(source, recalcTimestamp=False)
    for tag in [tag for tag in font.keys() if tag.startswith("TSI")]:
        del font[tag]
    name = font["name"]
    # Localized family names are the reserved names in another script: dropped, not translated.
    name.names = [record for record in name.names
                  if record.nameID != CID_FINDFONT_NAME and
                  (record.nameID not in FAMILY_NAMES or (record.platformID, record.langID) in ENGLISH)]
    for record in name.names:
        if record.nameID in FAMILY_NAMES:
            record.string = FAMILY_NAMES[record.nameID]
    for platform, encoding, language in [(1, 0, 0), (3, 1, 0x409)]:
        name.setName("Modified from NanumGothic 3.021: VTT source tables removed, renamed.",
                     DESCRIPTION, platform, encoding, language)
    font.save(output, reorderTables=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    main(sys.argv[1], sys.argv[2])
