#!/usr/bin/env python3
"""Writes a corpus of contacts files shaped as phones, SIM tools and mail programs export them.

    tools/contacts-gen.py OUT [--seed N] [--scale F]

OUT is a folder (made, or emptied of what this program writes) or a name ending in .tar.xz. Each
file NAME.vcf comes with NAME.expect, one line per card, "family|given|organisation" as its owner
wrote it; baseline.tsv lists every card (file, card, expected) and sets.tsv the one set each file
is written in ("mixed" for merges and joined exports). The same seed writes the same bytes.

The people come from name lists of this program: Chinese names (simplified and traditional) with
English given names among them, Korean names in Hangul and in hanja, Japanese names with their
readings, Russian names in both genders; the shapes are Android/MTK (quoted-printable, no
CHARSET), a SIM tool (raw bytes), Outlook (N;LANGUAGE, EMAIL, LABEL in quoted-printable, REV),
docomo (Shift_JIS, SOUND;X-IRMC-N in half-width kana) and iPhone (vCard 3.0 in UTF-8, folded).
Files: one-set books of 30 to 6,000 cards, exports merged card by card, exports joined one after
another, and one- and five-card files of each set and shape.
"""
import argparse
import io
import random
import shutil
import tarfile
import unicodedata
from pathlib import Path

# --- Name lists --------------------------------------------------------------------------------

CN_FAMILY = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
CN_GIVEN = ["伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超",
            "秀兰", "霞", "平", "刚", "桂英", "建华", "文", "华", "建国", "红", "志强", "海燕", "小红", "晓明", "婷婷",
            "欣怡", "子涵", "浩然", "梓萱", "宇轩", "思远", "雨桐", "嘉怡", "俊杰", "佳琪", "一鸣", "国强", "丹", "萍",
            "鹏", "辉", "玉兰", "淑珍", "春梅", "立新", "振华", "家豪", "志明", "美玲", "慧", "颖", "琳", "博文", "天佑"]
CN_ORG = ["中国平安", "中国人寿保险", "太平洋保险", "新华保险", "泰康人寿", "友邦保险", "阳光保险", "中国人保财险",
          "平安银行", "招商银行上海分行", "华夏保险经纪", "众安在线", "大地保险", "民生人寿", "合众人寿"]
# The same people in traditional characters, for Big5 phones.
TW_FAMILY = "王李張劉陳楊黃趙吳周徐孫馬朱胡郭何高林羅鄭梁謝宋唐許韓馮鄧曹彭曾蕭田董袁潘蔣蔡余杜葉程蘇魏呂丁沈姚盧姜崔鍾譚陸汪范金石廖賈夏方白鄒孟熊秦邱江尹薛段雷侯龍史陶黎賀顧毛郝龔邵萬錢嚴武戴莫孔湯"
TW_GIVEN = ["偉", "芳", "娜", "淑芬", "敏", "靜", "麗", "強", "磊", "軍", "洋", "勇", "豔", "傑", "娟", "濤", "明", "超",
            "秀蘭", "霞", "平", "剛", "美玲", "建華", "文", "華", "建國", "紅", "志強", "海燕", "怡君", "冠宇", "雅婷",
            "欣妤", "家豪", "宗翰", "詩涵", "承恩", "思妤", "雨桐", "嘉怡", "俊傑", "佳琪", "一鳴", "國強", "丹", "萍",
            "鵬", "輝", "玉蘭", "淑貞", "春梅", "立新", "振華", "志明", "惠", "穎", "琳", "博文", "天佑", "柏翰", "宜蓁"]
TW_ORG = ["國泰人壽", "富邦產險", "南山人壽保險", "新光人壽", "台灣人壽", "中華郵政", "三商美邦人壽", "全球人壽",
          "玉山銀行", "兆豐產物保險", "安聯人壽", "遠雄人壽"]
EN_GIVEN = ["Jack", "Lily", "Kevin", "Amy", "Tony", "Grace", "David", "Linda", "Eric", "Cindy", "Peter", "Helen",
            "Michael", "Sophia", "Jason", "Vivian", "Frank", "Judy", "Leo", "Annie", "Steven", "Emma", "Ryan", "Iris"]
EN_FAMILY = ["Smith", "Brown", "Taylor", "Wilson", "Clark", "Walker", "Wright", "Green", "Baker", "Hill", "Moore"]

KR_FAMILY = "김이박최정강조윤장임한오서신권황안송류전홍고문양손배백허유남심노하곽성차주우구민진나지엄채원천방공현함변염여추도소석선설마길연위표명기반라왕금옥육인맹제모탁국어은편용예경봉사부가복태목형피두감음빈동온호범좌팽승간상시갈단견당화창"
KR_GIVEN = ["민준", "서연", "지훈", "서윤", "도윤", "지우", "하준", "서현", "시우", "하은", "주원", "민서", "지호", "윤서",
            "준서", "지민", "현우", "수빈", "건우", "예은", "우진", "채원", "선우", "다은", "유준", "지유", "은우", "수아",
            "정민", "영호", "미경", "성훈", "은정", "상철", "혜진", "동현", "지영", "재석", "미숙", "영수"]
KR_HANJA_FAMILY = "金李朴崔鄭姜趙尹張林韓吳徐申權黃安宋柳洪"
KR_HANJA_GIVEN = ["民俊", "瑞敏", "智勳", "秀彬", "賢珠", "世勳", "成民", "泰植", "英浩", "美京", "正熙", "在元", "承宇",
                  "東賢", "惠珍", "允兒", "俊浩", "明秀", "永植", "銀姬"]
KR_ORG = ["삼성생명", "교보생명", "한화생명", "현대해상", "KB손해보험", "신한은행", "메리츠화재", "동양생명", "NH농협생명"]

# Japanese names with their readings (hiragana).
JP_FAMILY = [("佐藤", "さとう"), ("鈴木", "すずき"), ("高橋", "たかはし"), ("田中", "たなか"), ("伊藤", "いとう"),
             ("渡辺", "わたなべ"), ("山本", "やまもと"), ("中村", "なかむら"), ("小林", "こばやし"), ("加藤", "かとう"),
             ("吉田", "よしだ"), ("山田", "やまだ"), ("佐々木", "ささき"), ("山口", "やまぐち"), ("松本", "まつもと"),
             ("井上", "いのうえ"), ("木村", "きむら"), ("林", "はやし"), ("斎藤", "さいとう"), ("清水", "しみず"),
             ("山崎", "やまざき"), ("森", "もり"), ("池田", "いけだ"), ("橋本", "はしもと"), ("阿部", "あべ"),
             ("石川", "いしかわ"), ("前田", "まえだ"), ("藤田", "ふじた"), ("小川", "おがわ"), ("岡田", "おかだ"),
             ("後藤", "ごとう"), ("長谷川", "はせがわ"), ("村上", "むらかみ"), ("近藤", "こんどう"), ("坂本", "さかもと")]
JP_GIVEN = [("太郎", "たろう"), ("花子", "はなこ"), ("一郎", "いちろう"), ("健太", "けんた"), ("翔太", "しょうた"),
            ("大輔", "だいすけ"), ("陽子", "ようこ"), ("美咲", "みさき"), ("直樹", "なおき"), ("由美", "ゆみ"),
            ("拓也", "たくや"), ("恵", "めぐみ"), ("隆", "たかし"), ("明美", "あけみ"), ("浩", "ひろし"),
            ("真由美", "まゆみ"), ("誠", "まこと"), ("愛", "あい"), ("蓮", "れん"), ("結衣", "ゆい"),
            ("さくら", "さくら"), ("ひかり", "ひかり"), ("悠真", "ゆうま"), ("陽菜", "ひな"), ("和也", "かずや")]
JP_LATIN_GIVEN = [("Ken", "けん"), ("Mary", "めあり"), ("Tom", "とむ"), ("Emi", "えみ"), ("Joe", "じょう")]
JP_ORG = ["株式会社山田製作所", "三井住友銀行", "東京海上日動", "日本生命保険", "第一生命", "損保ジャパン", "明治安田生命",
          "住友生命", "みずほ銀行", "アフラック生命保険"]

RU_MALE = ["Иван", "Пётр", "Сергей", "Алексей", "Дмитрий", "Андрей", "Михаил", "Николай", "Владимир", "Олег",
           "Павел", "Юрий", "Виктор", "Игорь", "Евгений", "Максим", "Артём", "Роман", "Григорий", "Борис"]
RU_FEMALE = ["Анна", "Мария", "Елена", "Ольга", "Татьяна", "Наталья", "Ирина", "Светлана", "Юлия", "Екатерина",
             "Яна", "Дарья", "Ксения", "Людмила", "Галина", "Алёна", "Вера", "Полина", "Софья", "Жанна"]
RU_FAMILY = ["Иванов", "Петров", "Сидоров", "Смирнов", "Кузнецов", "Попов", "Васильев", "Соколов", "Михайлов",
             "Новиков", "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев", "Семёнов", "Егоров", "Павлов",
             "Козлов", "Степанов", "Николаев", "Орлов", "Андреев", "Макаров", "Никитин", "Захаров", "Зайцев",
             "Соловьёв", "Борисов", "Яковлев", "Григорьев", "Романов", "Воробьёв", "Сергеев", "Жуков", "Щукин"]
RU_ORG = ["Согаз", "Ингосстрах", "Росгосстрах", "Сбербанк", "Ренессанс Страхование", "Альфа Страхование", "ВТБ",
          "Газпром", "Ресо-Гарантия"]
RU_LATIN = [("Ivanov", "Ivan"), ("Smith", "John"), ("Petrov", "Pavel"), ("Miller", "Anna"), ("Brown", "Olga")]

EU_FAMILY = ["Müller", "Schröder", "Lefèvre", "García", "Núñez", "Ørsted", "Dubois", "Weiß", "Coelho", "Jäger",
             "Søndergaard", "François", "Björk", "López", "Fernández"]
EU_GIVEN = ["José", "François", "Jürgen", "Øyvind", "Zoë", "Agnès", "Ángel", "Søren", "Hélène", "Jörg", "Inês"]
EU_ORG = ["Müller & Söhne", "Société Générale", "Allianz Versicherung", "Mapfre Seguros", "Crédit Agricole"]

# --- People ------------------------------------------------------------------------------------


class Person:
    def __init__(self, family, given, org="", reading=("", "")):
        self.family, self.given, self.org, self.reading = family, given, org, reading

    def expected(self):
        return f"{self.family}|{self.given}|{self.org}"


def chinese(rng, traditional=False, latin=0.15, org=0.3, org_only=0.05):
    family, given, orgs = (TW_FAMILY, TW_GIVEN, TW_ORG) if traditional else (CN_FAMILY, CN_GIVEN, CN_ORG)
    roll = rng.random()
    company = rng.choice(orgs) if rng.random() < org else ""
    if roll < org_only:
        return Person("", "", rng.choice(orgs))
    if roll < org_only + latin:
        return Person(rng.choice(family), rng.choice(EN_GIVEN), company)
    return Person(rng.choice(family), rng.choice(given), company)


def korean(rng, hanja=0.1, latin=0.1, org=0.25):
    roll = rng.random()
    company = rng.choice(KR_ORG) if rng.random() < org else ""
    if roll < hanja:
        return Person(rng.choice(KR_HANJA_FAMILY), rng.choice(KR_HANJA_GIVEN), company)
    if roll < hanja + latin:
        return Person(rng.choice(EN_FAMILY), rng.choice(EN_GIVEN), company)
    return Person(rng.choice(KR_FAMILY), rng.choice(KR_GIVEN), company)


def japanese(rng, latin=0.05, org=0.3):
    family = rng.choice(JP_FAMILY)
    given = rng.choice(JP_LATIN_GIVEN) if rng.random() < latin else rng.choice(JP_GIVEN)
    company = rng.choice(JP_ORG) if rng.random() < org else ""
    return Person(family[0], given[0], company, (family[1], given[1]))


def russian(rng, latin=0.1, mixed=0.03, org=0.2):
    roll = rng.random()
    company = rng.choice(RU_ORG) if rng.random() < org else ""
    if roll < latin:
        family, given = rng.choice(RU_LATIN)
        return Person(family, given, company)
    female = rng.random() < 0.5
    family = rng.choice(RU_FAMILY)
    if female:
        family += "а"
    given = rng.choice(RU_FEMALE if female else RU_MALE)
    if roll < latin + mixed:  # a Latin part beside Cyrillic
        return Person(rng.choice(RU_LATIN)[0], given, company) if rng.random() < 0.5 else Person(family, rng.choice(RU_LATIN)[1], company)
    return Person(family, given, company)


def european(rng, org=0.3):
    return Person(rng.choice(EU_FAMILY), rng.choice(EU_GIVEN), rng.choice(EU_ORG) if rng.random() < org else "")


PEOPLE = {"zh": chinese, "tw": lambda rng: chinese(rng, traditional=True), "ko": korean, "ja": japanese,
          "ru": russian, "eu": european}

# --- Shapes ------------------------------------------------------------------------------------


def encoded(text, charset):
    return text.encode(charset)  # strict: a name list character the set lacks is this program's fault


def quoted_printable(data, head):
    """A quoted-printable value as Android writes it: every byte beyond ASCII as =XX, soft breaks
    before 76 columns."""
    out, line = [], head
    for byte in data:
        piece = f"={byte:02X}".encode() if byte >= 0x80 or byte == 0x3D else bytes([byte])
        if len(line) + len(piece) > 75:
            out.append(line + b"=")
            line = b""
        line += piece
    out.append(line)
    return b"\r\n".join(out) + b"\r\n"


HALF_KANA = {}
for code in range(0xFF66, 0xFF9E):
    for mark in ("", "\uFF9E", "\uFF9F"):
        half = chr(code) + mark
        full = unicodedata.normalize("NFKC", half)
        if len(full) == 1:
            HALF_KANA.setdefault(full, half)


def half_width(hiragana):
    out = ""
    for c in hiragana:
        katakana = chr(ord(c) + 0x60) if "ぁ" <= c <= "ゖ" else c
        out += HALF_KANA.get(katakana, katakana)
    return out


def card(person, shape, charset, number):
    family, given, org = person.family, person.given, person.org
    named = bool(family or given)
    # Han, kana and Hangul names are written family first without a blank; Latin and Cyrillic
    # ones, or a Han family name with a Latin given name, given name first.
    alphabetic = all(c.isascii() or "\u0400" <= c <= "\u04ff" for c in family + given)
    full = f"{given} {family}".strip() if alphabetic or given.isascii() else family + given
    crlf = b"\r\n"
    lines = [b"BEGIN:VCARD"]
    if shape == "android":
        lines.append(b"VERSION:2.1")
        out = crlf.join(lines) + crlf
        if named:
            out += quoted_printable(encoded(f"{family};{given};;;", charset), b"N;ENCODING=QUOTED-PRINTABLE:")
            out += quoted_printable(encoded(full, charset), b"FN;ENCODING=QUOTED-PRINTABLE:")
        if org:
            out += quoted_printable(encoded(org, charset), b"ORG;ENCODING=QUOTED-PRINTABLE:")
        return out + f"TEL;CELL:1{number:010d}\r\nEND:VCARD\r\n".encode()
    if shape == "sim":
        lines.append(b"VERSION:2.1")
        if named:
            lines.append(b"N:" + encoded(f"{family};{given};;;", charset))
        if org:
            lines.append(b"ORG:" + encoded(org, charset))
        lines += [f"TEL;CELL:1{number:010d}".encode(), b"END:VCARD"]
        return crlf.join(lines) + crlf
    if shape == "outlook":
        language = {"gbk": "zh-cn", "big5": "zh-tw", "cp1251": "ru", "cp1252": "de", "euc_kr": "ko"}.get(charset, "en-us")
        lines.append(b"VERSION:2.1")
        if named:
            lines.append(f"N;LANGUAGE={language}:".encode() + encoded(f"{family};{given};;;", charset))
            lines.append(b"FN:" + encoded(full, charset))
        if org:
            lines.append(b"ORG:" + encoded(org + ";", charset))
        lines += [f"TEL;WORK;VOICE:+86 21 {number:08d}".encode(), f"EMAIL;PREF;INTERNET:c{number}@example.com".encode()]
        out = crlf.join(lines) + crlf
        if org:
            out += quoted_printable(encoded(f";;{org} {number % 97 + 1};;;;", charset), b"LABEL;WORK;PREF;ENCODING=QUOTED-PRINTABLE:")
        return out + b"REV:20260116T101500Z\r\nEND:VCARD\r\n"
    if shape == "docomo":
        lines.append(b"VERSION:2.1")
        if named:
            lines.append(b"N:" + encoded(f"{family};{given};;;", charset))
            if person.reading[0]:
                lines.append(b"SOUND;X-IRMC-N:" + encoded(f"{half_width(person.reading[0])};{half_width(person.reading[1])};;;", charset))
        lines.append(f"TEL;CELL:090{number:08d}".encode())
        if org:
            lines.append(b"ORG:" + encoded(org, charset))
        lines += [b"X-CLASS:PUBLIC", b"END:VCARD"]
        return crlf.join(lines) + crlf
    if shape == "iphone":
        lines += [b"VERSION:3.0", b"PRODID:-//Apple Inc.//iPhone OS 17.4//EN"]
        if named:
            lines += [encoded(f"N:{family};{given};;;", "utf-8"), encoded(f"FN:{full}", "utf-8")]
        if org:
            lines.append(encoded(f"ORG:{org};", "utf-8"))
        lines.append(f"item1.TEL;type=pref:+86 {number:011d}".encode())
        note = encoded(f"NOTE:{(full or org) * 12} {number}", "utf-8")
        # Fold between characters: never inside a UTF-8 sequence.
        lines += fold_utf8(note)
        lines.append(b"END:VCARD")
        return crlf.join(lines) + crlf
    raise ValueError(shape)


def fold_utf8(line):
    out, start, limit = [], 0, 75
    while len(line) - start > limit:
        cut = start + limit
        while cut > start and (line[cut] & 0xC0) == 0x80:
            cut -= 1
        out.append((b" " if out else b"") + line[start:cut])
        start, limit = cut, 74
    out.append((b" " if out else b"") + line[start:])
    return out


# --- Files -------------------------------------------------------------------------------------

ICU = {"gbk": "GBK", "big5": "Big5", "shift_jis": "Shift_JIS", "euc_kr": "EUC-KR", "koi8_r": "KOI8-R",
       "cp1251": "windows-1251", "cp1252": "windows-1252", "utf-8": "UTF-8"}


class Export:
    def __init__(self, people, shape, charset, mark=False):
        self.people, self.shape, self.charset, self.mark = people, shape, charset, mark


def export(rng, kind, count, shape, charset, mark=False):
    return Export([PEOPLE[kind](rng) for _ in range(count)], shape, charset, mark)


def write_file(files, name, exports, merged=False):
    """One file: the exports one after another, or merged card by card (each card in turn from
    each export)."""
    data, expected = b"", []
    order = []
    if merged:
        longest = max(len(e.people) for e in exports)
        for i in range(longest):
            for e in exports:
                if i < len(e.people):
                    order.append((e, e.people[i]))
    else:
        for e in exports:
            order.append((e, None))
            order += [(e, p) for p in e.people]
    for e, person in order:
        if person is None:
            data += b"\xef\xbb\xbf" if e.mark else b""
            continue
        data += card(person, e.shape, "utf-8" if e.shape == "iphone" else e.charset, 3000 + len(expected))
        expected.append(person.expected())
    sets = {"UTF-8" if e.shape == "iphone" else ICU[e.charset] for e in exports}
    files[name] = (data, expected, sets.pop() if len(sets) == 1 else "mixed")


def corpus(seed, scale):
    rng = random.Random(seed)
    files = {}
    size = lambda n: max(1, int(n * scale))
    # One-set books, each in its exporter's shape.
    books = [("zh", "android", "gbk"), ("zh", "sim", "gbk"), ("tw", "outlook", "big5"), ("ja", "docomo", "shift_jis"),
             ("ko", "sim", "euc_kr"), ("ru", "sim", "koi8_r"), ("ru", "outlook", "cp1251"), ("zh", "iphone", "utf-8"),
             ("eu", "outlook", "cp1252")]
    for kind, shape, charset in books:
        for count in (30, 300, 2000):
            write_file(files, f"a/{kind}-{shape}-{charset}-{count}", [export(rng, kind, size(count), shape, charset)])
    for kind, shape, charset in [("zh", "android", "gbk"), ("ko", "sim", "euc_kr"), ("ru", "sim", "koi8_r"),
                                 ("ja", "docomo", "shift_jis"), ("tw", "outlook", "big5")]:
        write_file(files, f"a/{kind}-{shape}-{charset}-big", [export(rng, kind, size(6000), shape, charset)])
    # Two exports merged card by card.
    for (k1, s1, c1), (k2, s2, c2) in [(("zh", "sim", "gbk"), ("tw", "sim", "big5")),
                                       (("ru", "sim", "koi8_r"), ("ru", "sim", "cp1251")),
                                       (("zh", "android", "gbk"), ("ja", "docomo", "shift_jis")),
                                       (("ko", "sim", "euc_kr"), ("zh", "sim", "gbk")),
                                       (("zh", "iphone", "utf-8"), ("zh", "android", "gbk"))]:
        for count in (50, 500):
            write_file(files, f"b/merged-{c1}-{c2}-{count * 2}",
                       [export(rng, k1, size(count), s1, c1), export(rng, k2, size(count), s2, c2)], merged=True)
    # Exports joined one after another.
    for parts in [[("zh", "iphone", "utf-8", True), ("zh", "android", "gbk", False)],
                  [("zh", "sim", "gbk", False), ("tw", "outlook", "big5", False)],
                  [("ja", "docomo", "shift_jis", False), ("zh", "android", "gbk", False)],
                  [("ru", "sim", "koi8_r", False), ("ru", "outlook", "cp1251", False), ("zh", "iphone", "utf-8", True)],
                  [("ko", "sim", "euc_kr", False), ("zh", "iphone", "utf-8", False)]]:
        name = "c/joined-" + "-".join(p[2] for p in parts)
        write_file(files, name, [export(rng, k, size(rng.choice((20, 80, 200))), s, c, m) for k, s, c, m in parts])
    # One and five cards of each set and shape.
    for kind, shape, charset in books:
        for count in (1, 5):
            write_file(files, f"d/{kind}-{shape}-{charset}-{count}", [export(rng, kind, count, shape, charset)])
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=116)
    parser.add_argument("--scale", type=float, default=1.0, help="books' sizes times this")
    args = parser.parse_args()
    files = corpus(args.seed, args.scale)
    entries = {}
    baseline, sets = ["file\tcard\texpected"], ["file\tsets"]
    for name in sorted(files):
        data, expected, charset = files[name]
        entries[f"{name}.vcf"] = data
        entries[f"{name}.expect"] = "".join(line + "\n" for line in expected).encode()
        baseline += [f"{name}.vcf\t{i + 1}\t{line}" for i, line in enumerate(expected)]
        sets.append(f"{name}.vcf\t{charset}")
    entries["baseline.tsv"] = ("\n".join(baseline) + "\n").encode()
    entries["sets.tsv"] = ("\n".join(sets) + "\n").encode()
    entries["README.md"] = (f"Written by tools/contacts-gen.py --seed {args.seed} --scale {args.scale}: "
                            f"{len(files)} files, {len(baseline) - 1} cards.\n").encode()
    if args.out.endswith(".tar.xz"):
        buffer = io.BytesIO()
        with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as tar:
            for name in sorted(entries):
                info = tarfile.TarInfo(name)
                info.size, info.mtime, info.mode = len(entries[name]), 0, 0o644
                tar.addfile(info, io.BytesIO(entries[name]))
        import lzma
        Path(args.out).write_bytes(lzma.compress(buffer.getvalue(), preset=9 | lzma.PRESET_EXTREME))
    else:
        out = Path(args.out)
        for name, data in entries.items():
            (out / name).parent.mkdir(parents=True, exist_ok=True)
            (out / name).write_bytes(data)
    print(f"{len(files)} files, {len(baseline) - 1} cards")


if __name__ == "__main__":
    main()
