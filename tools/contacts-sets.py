#!/usr/bin/env python3
"""Names the one set each contacts file of a corpus is written in, where it has one.

    tools/contacts-sets.py CORPUS > CORPUS/sets.tsv      (CORPUS: a folder or a .tar.xz)

A file is of one set when reading every card's N, FN and ORG in that set alone (quoted-printable
undone, folded lines joined) gives the card's expected line of baseline.tsv; it is "mixed" when no
set does, and every set that does is named (comma-joined). The corpus test reads this list to know
which files are one export of one set.
"""
import sys
import tarfile
import unicodedata
from pathlib import Path

SETS = ["gb18030", "big5", "shift_jis", "euc_kr", "koi8_r", "cp1251", "cp1252", "utf-8", "utf-16-le", "utf-16-be"]
ICU_NAMES = {"gb18030": "GBK", "big5": "Big5", "shift_jis": "Shift_JIS", "euc_kr": "EUC-KR", "koi8_r": "KOI8-R",
             "cp1251": "windows-1251", "cp1252": "windows-1252", "utf-8": "UTF-8", "utf-16-le": "UTF-16LE",
             "utf-16-be": "UTF-16BE"}


def corpus_files(where):
    path = Path(where)
    if path.is_dir():
        for file in sorted(path.rglob("*")):
            if file.is_file():
                yield str(file.relative_to(path)), file.read_bytes()
        return
    with tarfile.open(path) as tar:
        for member in tar.getmembers():
            if member.isfile():
                yield member.name.removeprefix("./"), tar.extractfile(member).read()


def unquoted(value):
    out = bytearray()
    i = 0
    while i < len(value):
        if value[i:i + 1] == b"=" and i + 2 < len(value) + 1:
            hexpart = value[i + 1:i + 3]
            try:
                out.append(int(hexpart, 16))
                i += 3
                continue
            except ValueError:
                pass
        out.append(value[i])
        i += 1
    return bytes(out)


def cards_of(text):
    """Each card's N, FN, ORG (bytes, as written in the file's one set, ASCII structure)."""
    lines = text.replace(b"\r\n", b"\n").split(b"\n")
    joined = []
    for line in lines:
        if line[:1] in (b" ", b"\t") and joined:
            joined[-1] += line[1:]
        elif joined and joined[-1].endswith(b"=") and b"QUOTED-PRINTABLE" in joined[-1].split(b":", 1)[0].upper():
            joined[-1] = joined[-1][:-1] + line
        else:
            joined.append(line)
    cards, card = [], None
    for line in joined:
        upper = line.strip().upper()
        if upper.lstrip(b"\xef\xbb\xbf") == b"BEGIN:VCARD":
            card = {}
        elif upper == b"END:VCARD" and card is not None:
            cards.append(card)
            card = None
        elif card is not None and b":" in line:
            head, value = line.split(b":", 1)
            name = head.split(b";")[0].split(b".")[-1].upper()
            if name in (b"N", b"FN", b"ORG") and name not in card:
                if b"QUOTED-PRINTABLE" in head.upper():
                    value = unquoted(value)
                card[name] = value
    return cards


def reading(card, charset):
    def text(name):
        return unicodedata.normalize("NFC", card.get(name, b"").decode(charset))
    parts = text(b"N").split(";")
    family, given = (parts + ["", ""])[:2]
    organization = text(b"ORG").split(";")[0]
    if not family and not given:
        # A card with no name but FN: its FN stands as the given name.
        given = text(b"FN")
    shown = family + given or organization
    return {f"{family}|{given}|{organization}", f"{shown}|{organization}"}


def sets_of(data, expected):
    named = []
    for charset in SETS:
        try:
            text = data
            if charset.startswith("utf-16"):
                text = data.decode(charset).removeprefix("\ufeff").encode("utf-8")
                charset_read = "utf-8"
            else:
                charset_read = charset
                if charset == "utf-8":
                    text = data.removeprefix(b"\xef\xbb\xbf")
            cards = cards_of(text)
            if len(cards) == len(expected) and all(
                    unicodedata.normalize("NFC", want) in reading(card, charset_read)
                    for card, want in zip(cards, expected)):
                named.append(ICU_NAMES[charset])
        except (UnicodeDecodeError, ValueError):
            continue
    return named


def main():
    files = dict(corpus_files(sys.argv[1]))
    expected = {}
    for line in files["baseline.tsv"].decode("utf-8").splitlines()[1:]:
        fields = line.split("\t")
        expected.setdefault(fields[0], []).append(fields[2])
    print("file\tsets")
    for name, lines in expected.items():
        named = sets_of(files[name], lines)
        print(f"{name}\t{','.join(named) if named else 'mixed'}")


if __name__ == "__main__":
    main()
