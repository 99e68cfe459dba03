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
                        use in traditional text, its second (C940-F9D5) the less common
  kKoreanEducationHanja the 1,800 hanja Korean schools teach; kKSC0, KS X 1001's 4,888 hanja
  kJis0                 JIS X 0208's kanji
  kHangul               the Hangul syllables a hanja reads: those of KS X 1001's hanja are the
                        Sino-Korean syllables, in which Korean names and most words are written

The classes are ranges of frequency rank (class 1 the first 126 characters, class 5 up to the
5,254th, then each level's remaining characters in turn). A character's cost in half bits (the
unit the decision counts in) is -2 log2 of the share of text its rank holds, r taken as the
geometric middle of its class's ranks. The shares are measured: kHanyuPinlu counts 3,799
characters in a corpus of Mandarin; they follow Zipf's law to about rank 2,000 and then fall
faster, so ranks past the last counted one take a power law fitted on the counts' second half
(rank_cost below, one curve for every language's ranks; it is the one measured curve shipped).
The decision sets these beside the costs of the other sets' letters less an offset per language,
fitted on a corpus of exports.

Every class is ranked after the ones before it, its size counted from the data:
  Chinese, simplified  classes 1-8 (kChineseCost), then the rest of GBK's Han as one class
                       (kChineseRareCost)
  Chinese, traditional classes 1-5, Big5's first level of no class (kBig5FirstLevelCost; the
                       General Standard's levels list simplified text), then its second level of no
                       class (kBig5SecondLevelCost); a character of the General Standard's level 2
                       or 3 only, by its level's ranks in that list of 8,105 (3,501-6,500,
                       6,501-8,105: kGeneralStandardCost)
  Japanese             the 46 + 46 base kana (the syllabary's own rows, hiragana and katakana), then
                       Shift_JIS's other kana (voiced, small, the long mark), then common-use kanji,
                       name kanji and the rest of JIS X 0208's kanji (kKanaCost, kKanjiCost)
  Korean               KS X 1001's 2,350 Hangul syllables (the ones EUC-KR holds), those its hanja
                       read (kHangul) first, then its education hanja, then its other hanja
                       (kHangulCost, kHanjaCost)
No package here ships frequency lists of kana or Hangul: their ranks are the classes the scripts and
sets themselves draw (kana are the commonest characters of Japanese text, Hangul of Korean text).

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


# The measured curve: kHanyuPinlu counts how often each of 3,799 characters occurs in a corpus of
# Mandarin text. Rank r (1 the commonest) has the share counts[r] / sum; ranks past the last
# counted one follow a power law share = e^b r^a fitted (least squares, logs) on the counts' second
# half, where they fall faster than Zipf's 1 / r.
counts = []
for line in lines("Unihan_Readings.txt"):
    if line.startswith("U+") and "\tkHanyuPinlu\t" in line:
        value = line.rstrip("\n").split("\t")[2]
        counts.append(sum(int(c.split(")")[0]) for c in value.split("(")[1:]))
counts.sort(reverse=True)
counted = sum(counts)
tail = range(len(counts) // 2, len(counts) + 1)
xs = [math.log(r) for r in tail]
ys = [math.log(counts[r - 1] / counted) for r in tail]
mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
slope = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / sum((x - mean_x) ** 2 for x in xs)
intercept = mean_y - slope * mean_x


def rank_cost(first, size):
    """A class of `size` characters ranked from `first` on: the cost in half bits, -2 log2 of the
    share of the class's geometric middle rank on the measured curve."""
    r = max(1, round(math.sqrt(first * (first + size - 1))))
    if r <= len(counts):
        return round(-2 * math.log2(counts[r - 1] / counted))
    return round(-2 * (intercept + slope * math.log(r)) / math.log(2))


def in_set(cp, codec):
    try:
        chr(cp).encode(codec)
        return True
    except UnicodeEncodeError:
        return False


chinese_costs, first = [], 1
for size in chinese_sizes:
    chinese_costs.append(rank_cost(first, size))
    first += size
han_blocks = list(range(0x3400, 0x4DC0)) + list(range(0x4E00, 0xA000)) + list(range(0xF900, 0xFB00))
gbk_rest = sum(1 for cp in han_blocks if not chinese.get(cp) and in_set(cp, "gbk"))
chinese_rare_cost = rank_cost(sum(chinese_sizes) + 1, gbk_rest)
big5_first = sum(1 for cp, code in big5.items() if 0xA440 <= code <= 0xC67E and not chinese.get(cp))
big5_second = sum(1 for cp, code in big5.items() if 0xC940 <= code <= 0xF9D5 and not chinese.get(cp))
first = sum(chinese_sizes[:5]) + 1
big5_first_cost = rank_cost(first, big5_first)
big5_second_cost = rank_cost(first + big5_first, big5_second)
general_standard_costs = [rank_cost(3501, 3000), rank_cost(6501, 1605)]
japanese_sizes = [sum(1 for k in japanese.values() if k == c) for c in (1, 2)]

# Japanese: the syllabary's 46 base kana in hiragana and in katakana, then Shift_JIS's other kana
# (its rows 82 9F-F1 and 83 40-96, and the long mark 81 5B).
gojuon = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
base_kana = {ord(k) for k in gojuon} | {ord(k) + 0x60 for k in gojuon}
sjis_kana = {ord(bytes([0x82, t]).decode("shift_jis")) for t in range(0x9F, 0xF2)}
sjis_kana |= {ord(bytes([0x83, t]).decode("shift_jis")) for t in range(0x40, 0x97) if t != 0x7F}
sjis_kana.add(ord("ー"))
assert base_kana <= sjis_kana and len(base_kana) == 92
other_kana = len(sjis_kana - base_kana)
jis_other = len(jis - {cp for cp, k in japanese.items()})
japanese_common = sum(1 for cp, k in japanese.items() if k == 1 and cp in jis)
japanese_names = sum(1 for cp, k in japanese.items() if k == 2 and cp in jis)
n_japanese = len(sjis_kana) + len(jis)
kana_costs = [rank_cost(1, 92), rank_cost(93, other_kana)]
first = 93 + other_kana
kanji_costs = [rank_cost(first, japanese_common),
               rank_cost(first + japanese_common, japanese_names),
               rank_cost(first + japanese_common + japanese_names, jis_other)]

# Korean: KS X 1001's Hangul (lead B0-C8 of EUC-KR), first the syllables its hanja read (Unihan's
# kHangul: the Sino-Korean syllables, in which names and most words are written), then the others;
# then its education hanja, then its other hanja.
readings = set()
for line in lines("Unihan_Readings.txt"):
    if line.startswith("U+") and "\tkHangul\t" in line:
        cp, _, value = line.rstrip("\n").split("\t")
        if int(cp[2:], 16) in korean_set:
            readings |= {reading.split(":")[0] for reading in value.split()}
hangul_syllables = [bytes([lead, trail]).decode("euc_kr") for lead in range(0xB0, 0xC9) for trail in range(0xA1, 0xFF)]
sino = [syllable in readings for syllable in hangul_syllables]
hangul = len(hangul_syllables)
n_sino = sum(sino)
education = len(korean_education & korean_set)
n_korean = hangul + len(korean_set)
hangul_costs = [rank_cost(1, n_sino), rank_cost(n_sino + 1, hangul - n_sino)]
hanja_costs = [rank_cost(hangul + 1, education),
               rank_cost(hangul + education + 1, len(korean_set) - education)]

# Where a name's pairs fall. A Russian word in KOI8-R or Windows-1251 is a byte a letter, all of
# them C0-FF, cased as words are (a capital, then small letters): read as pairs of a double-byte set
# its bytes fall in one quarter of C0-FF x C0-FF each (lead C0-DF or E0-FF, trail likewise), and
# most quarters hold little of Chinese text. Each quarter's cost is -2 log2 of the share of text
# its Han hold in the set, each character at its class's share.
def share(cost):
    return 2.0 ** (-cost / 2.0)


def quarter_costs(pairs):
    """pairs: (lead, trail, cost) of each character a set writes in two bytes. The costs of the
    quarters lead C0-DF / E0-FF by trail C0-DF / E0-FF, in that order."""
    total = sum(share(c) for _, _, c in pairs)
    held = [0.0] * 4
    for lead, trail, c in pairs:
        if lead >= 0xC0 and trail >= 0xC0:
            held[(lead >= 0xE0) * 2 + (trail >= 0xE0)] += share(c)
    return [round(-2 * math.log2(h / total)) for h in held]


def pairs_of(codec, leads, trails, cost):
    out = []
    for lead in leads:
        for trail in trails:
            try:
                c = bytes([lead, trail]).decode(codec)
            except UnicodeDecodeError:
                continue
            k = cost(ord(c))
            if k is not None:
                out.append((lead, trail, k))
    return out


def gbk_cost(cp):
    if not (0x3400 <= cp < 0x4DC0 or 0x4E00 <= cp < 0xA000):
        return None
    k = chinese.get(cp, 0)
    return chinese_costs[k - 1] if k else chinese_rare_cost


def big5_cost(cp):
    if cp not in big5 or not (0x3400 <= cp < 0x4DC0 or 0x4E00 <= cp < 0xA000):
        return None
    k = chinese.get(cp, 0)
    if 1 <= k <= 6:
        return chinese_costs[k - 1]
    if k >= 7:
        return general_standard_costs[k - 7]
    return big5_first_cost if 0xA440 <= big5[cp] <= 0xC67E else big5_second_cost


trails = list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))
shape_costs = [quarter_costs(pairs_of("gbk", range(0x81, 0xFF), trails, gbk_cost)),
               quarter_costs(pairs_of("big5", range(0x81, 0xFF), trails, big5_cost))]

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
out.write("// Costs in half bits by rank: kHanyuPinlu's counts of %d characters, past them share = %.3g r^%.3f.\n"
          % (len(counts), math.exp(intercept), slope))
out.write("// A character's cost in half bits by its Chinese class (1-8), by its rank on the measured curve.\n")
out.write("constexpr int kChineseCost[9] = {0, %s};\n" % ", ".join(map(str, chinese_costs)))
out.write("// Big5's first level holds %d characters of no class: ranked after class 5 in traditional text.\n"
          % big5_first)
out.write("constexpr int kBig5FirstLevelCost = %d;\n" % big5_first_cost)
out.write("// Big5's second level holds %d characters of no class: ranked after its first level's.\n" % big5_second)
out.write("constexpr int kBig5SecondLevelCost = %d;\n" % big5_second_cost)
out.write("// GBK holds %d more Han of no class: ranked after class 8 in simplified text.\n" % gbk_rest)
out.write("constexpr int kChineseRareCost = %d;\n" % chinese_rare_cost)
out.write("// The General Standard's levels 2 and 3 by their ranks in its list (3,501-6,500, 6,501-8,105),\n"
          "// for a character of no other class read in Big5.\n")
out.write("constexpr int kGeneralStandardCost[2] = {%d, %d};\n" % tuple(general_standard_costs))
out.write("// Japanese, %d characters: the 92 base kana, Shift_JIS's %d other kana; kanji: common use\n"
          "// (%d), names (%d), the rest of JIS X 0208 (%d).\n"
          % (n_japanese, other_kana, japanese_common, japanese_names, jis_other))
out.write("constexpr int kKanaCost[2] = {%d, %d};\n" % tuple(kana_costs))
out.write("constexpr int kKanjiCost[3] = {%d, %d, %d};\n" % tuple(kanji_costs))
out.write("// Korean, %d characters: KS X 1001's %d Hangul; hanja: education (%d), the rest (%d).\n"
          % (n_korean, hangul, education, len(korean_set) - education))
out.write("// KS X 1001's Hangul: the %d its hanja read, then the other %d.\n" % (n_sino, hangul - n_sino))
out.write("constexpr int kHangulCost[2] = {%d, %d};\n" % tuple(hangul_costs))
out.write("// Bit k (byte k / 8, bit k % 8) of syllable k of KS X 1001 (lead B0-C8, trail A1-FE: (lead - 0xB0) * 94 +\n"
          "// trail - 0xA1): 1 where a hanja reads it.\n")
packed = [sum(1 << b for b in range(8) if k * 8 + b < hangul and sino[k * 8 + b]) for k in range((hangul + 7) // 8)]
out.write("constexpr uint8_t kSinoKoreanSyllables[%d] = {%s};\n" % (len(packed), ",".join(map(str, packed))))
out.write("constexpr int kHanjaCost[2] = {%d, %d};\n" % tuple(hanja_costs))
out.write("// The cost of a pair of GBK and Big5 whose bytes fall in a quarter of C0-FF x C0-FF\n"
          "// (lead C0-DF or E0-FF by trail C0-DF or E0-FF): its share of the set's Han.\n")
out.write("constexpr int kRussianShapeCost[2][4] = {%s};\n" % ", ".join("{%s}" % ", ".join(map(str, q)) for q in shape_costs))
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
