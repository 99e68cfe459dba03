#!/usr/bin/env python3
"""Writes src/platform/core/HanGrades.inc: how common each Han character is in text written in
Chinese and in Japanese, as Unihan (Debian's unicode-data, /usr/share/unicode) measures it:

  kFrequency            frequency class 1 (most frequent) .. 5 of traditional characters in a
                        large corpus of text; a simplified character has its traditional one's
                        class (kTraditionalVariant), as it is the same word written otherwise
  kTGH                  the General Standard Chinese Characters, level 1 (everyday), level 2
                        (common) and level 3 (names and terms), for characters of no class
  kJoyoKanji            Japanese characters for common use
  kJinmeiyoKanji        Japanese characters for personal names
  kBigFive              Big5's code: its first level (A440-C67E) holds the characters in everyday
                        use in traditional text
  kKoreanEducationHanja the 1,800 hanja Korean schools teach; kKSC0, KS X 1001's 4,888 hanja

The classes are ranges of frequency rank (class 1 the first 126 characters, class 5 up to the
5,254th, then each level's remaining characters in turn). By Zipf's law a character of rank r
has the share 1 / (r H) of written text, H = ln N + 0.577 over N = 21,886 characters (GBK's Han),
so its cost in half bits (the unit the decision counts in) is 2 log2(r H), r taken as the
geometric middle of its class's ranks (kChineseCost). In traditional text the characters of
Big5's first level of no class rank next after class 5 (the General Standard's levels list
simplified text) and cost so as a class of their own (kBig5FirstLevelCost). The decision sets
these beside the costs of the other sets' letters less one offset, fitted on a corpus of exports.

Korean and Japanese text are ranked the same way (zipf_cost below, one formula for all):
  Korean    KS X 1001's 2,350 Hangul syllables (the ones EUC-KR holds) as one class, then its
            education hanja, then its other hanja; H over those 7,238 characters
  Japanese  the 46 + 46 base kana (the syllabary's own rows in hiragana and katakana), then
            Shift_JIS's other kana (voiced, small, the long mark), ranked before JIS X 0208's
            kanji; H over the kana and those kanji
No package here ships a frequency list of Hangul or kana: their classes are the ones the scripts
and sets themselves draw (Hangul and kana are the commonest characters of their languages' text).
Each language's costs are set beside the others by an offset of its own, fitted on the corpus as
the Chinese one is.

Run: python3 tools/han-grades.py [/usr/share/unicode] > src/platform/core/HanGrades.inc
"""
import bz2
import math
import os
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"


def lines(name):
    for candidate in (name, name + ".bz2"):
        path = os.path.join(root, candidate)
        if os.path.exists(path):
            opener = bz2.open if path.endswith(".bz2") else open
            with opener(path, "rt", encoding="utf-8") as f:
                yield from f
            return
    sys.exit("no %s under %s" % (name, root))


frequency, level, japanese, traditional, big5 = {}, {}, {}, {}, {}
korean_education, korean_set, jis = set(), set(), set()
for name in ("Unihan_OtherMappings.txt", "Unihan_DictionaryLikeData.txt", "Unihan_Variants.txt"):
    for line in lines(name):
        if not line.startswith("U+"):
            continue
        cp, key, value = line.rstrip("\n").split("\t")
        cp = int(cp[2:], 16)
        if key == "kFrequency":
            frequency[cp] = int(value)
        elif key == "kTGH":
            number = int(value.split()[0].split(":")[1])
            level[cp] = 1 if number <= 3500 else 2 if number <= 6500 else 3
        elif key == "kJoyoKanji" and not value.startswith("U+"):
            japanese[cp] = 1
        elif key == "kJinmeiyoKanji" and not value.startswith("U+"):
            japanese.setdefault(cp, 2)
        elif key == "kBigFive":
            big5[cp] = int(value, 16)
        elif key == "kKoreanEducationHanja":
            korean_education.add(cp)
        elif key == "kKSC0":
            korean_set.add(cp)
        elif key == "kJis0":
            jis.add(cp)
        elif key == "kTraditionalVariant":
            traditional[cp] = [int(v[2:].split("<")[0], 16) for v in value.split()]


def chinese_class(cp):
    """1-5: frequency class; 6, 7, 8: level 1, 2, 3 of the General Standard without a class."""
    classes = [frequency[c] for c in [cp] + traditional.get(cp, []) if c in frequency]
    if classes:
        return min(classes)
    if cp in level:
        return 5 + level[cp]
    return 0


chinese = {cp: chinese_class(cp) for cp in set(frequency) | set(level)}
chinese = {cp: k for cp, k in chinese.items() if k}


chinese_sizes = [sum(1 for k in chinese.values() if k == c) for c in range(1, 9)]


def zipf_cost(first, size, n):
    """A class of `size` characters ranked from `first` on, in a language of `n` characters: by
    Zipf's law rank r has the share 1 / (r H), H = ln n + 0.577; cost 2 log2(r H) half bits at the
    geometric middle r of the class's ranks."""
    h = math.log(n) + 0.5772
    last = first + size - 1
    return round(2 * math.log2(math.sqrt(first * last) * h))


n_chinese = 21886  # GBK's Han
chinese_costs, first = [], 1
for size in chinese_sizes:
    chinese_costs.append(zipf_cost(first, size, n_chinese))
    first += size
big5_first = sum(1 for cp, code in big5.items() if 0xA440 <= code <= 0xC67E and not chinese.get(cp))
big5_first_cost = zipf_cost(sum(chinese_sizes[:5]) + 1, big5_first, n_chinese)
japanese_sizes = [sum(1 for k in japanese.values() if k == c) for c in (1, 2)]

# Korean: KS X 1001's Hangul (lead B0-C8 of EUC-KR), then its education hanja, then its other hanja.
hangul = 25 * 94
education = len(korean_education & korean_set)
n_korean = hangul + len(korean_set)
hangul_cost = zipf_cost(1, hangul, n_korean)
hanja_costs = [zipf_cost(hangul + 1, education, n_korean),
               zipf_cost(hangul + education + 1, len(korean_set) - education, n_korean)]

# Japanese: the syllabary's 46 base kana in hiragana and in katakana, then Shift_JIS's other kana
# (its rows 82 9F-F1 and 83 40-96, and the long mark 81 5B).
gojuon = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
base_kana = {ord(k) for k in gojuon} | {ord(k) + 0x60 for k in gojuon}
sjis_kana = {ord(bytes([0x82, t]).decode("shift_jis")) for t in range(0x9F, 0xF2)}
sjis_kana |= {ord(bytes([0x83, t]).decode("shift_jis")) for t in range(0x40, 0x97) if t != 0x7F}
sjis_kana.add(ord("ー"))
assert base_kana <= sjis_kana and len(base_kana) == 92
n_japanese = len(sjis_kana) + len(jis)
kana_costs = [zipf_cost(1, len(base_kana), n_japanese),
              zipf_cost(len(base_kana) + 1, len(sjis_kana - base_kana), n_japanese)]

grades = {}
for cp, k in chinese.items():
    grades[cp] = k
for cp, k in japanese.items():
    grades[cp] = grades.get(cp, 0) | k << 4
for cp in korean_education & korean_set:
    grades[cp] = grades.get(cp, 0) | 1 << 6

out = sys.stdout
out.write("// Generated by tools/han-grades.py from Unihan (unicode-data); do not edit.\n")
out.write("// Chinese classes 1-5 (frequency), 6-8 (General Standard level 1-3 without one); 0: the rest.\n")
out.write("// Classes 1-8 hold %s characters; Japanese: common use %d, names %d.\n"
          % (chinese_sizes, japanese_sizes[0], japanese_sizes[1]))
out.write("// A character's cost in half bits by its Chinese class (1-8), by Zipf's law over its rank.\n")
out.write("constexpr int kChineseCost[9] = {0, %s};\n" % ", ".join(map(str, chinese_costs)))
out.write("// Big5's first level holds %d characters of no class: ranked after class 5 in traditional text.\n"
          % big5_first)
out.write("constexpr int kBig5FirstLevelCost = %d;\n" % big5_first_cost)
out.write("// Korean over %d characters: KS X 1001's %d Hangul; hanja: education (%d), the rest (%d).\n"
          % (n_korean, hangul, education, len(korean_set) - education))
out.write("constexpr int kHangulCost = %d;\n" % hangul_cost)
out.write("constexpr int kHanjaCost[2] = {%d, %d};\n" % tuple(hanja_costs))
out.write("// Japanese over %d characters: %d kana, the 92 base ones first, then JIS X 0208's kanji.\n"
          % (n_japanese, len(sjis_kana)))
out.write("constexpr int kKanaCost[2] = {%d, %d};\n" % tuple(kana_costs))
out.write("// The base kana (U+3041-U+30FF, by code point less 0x3041): 1 where the syllabary's 46 stand.\n")
out.write("constexpr uint8_t kBaseKana[%d] = {%s};\n"
          % (0x30FF - 0x3041 + 1, ",".join("1" if cp in base_kana else "0" for cp in range(0x3041, 0x3100))))
out.write("// Each entry: code point << 8 | Korean education hanja << 6 | Japanese class (1 common use,\n"
          "// 2 names) << 4 | Chinese class.\n")
out.write("constexpr uint32_t kHanGrades[] = {\n")
row = []
for cp in sorted(grades):
    row.append("0x%x" % (cp << 8 | grades[cp]))
    if len(row) == 12:
        out.write("    " + ",".join(row) + ",\n")
        row = []
if row:
    out.write("    " + ",".join(row) + ",\n")
out.write("};\n")
