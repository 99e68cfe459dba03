// The HTML reader of lesson texts on ordinary and hostile markup: only text comes out, in
// paragraphs, with bold where the markup asks for it.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/HtmlText.h"

namespace {

TEST(HtmlText, TextOnlyFromAnyMarkup) {
    std::string deep, hostile;
    // None of these tags is closed, so the text sits 200 levels down and must still be found.
    for (int i = 0; i < 200; ++i) deep += "<div>";
    deep += "深处";
    // That makes 200,000 opening tags and no text. The reader has to return from them with an
    // empty string.
    for (int i = 0; i < 100000; ++i) hostile += "<b><p>";
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    // White space follows HTML: leading and trailing runs go and inner runs shrink to one space. A
    // closing paragraph tag starts a new line for what follows, even with other tags still open.
    // In the external entity row the declaration ends at its first ">", so "]>" is left over as
    // text and "&e;" stays as written.
    const Case cases[] = {
        {"paragraphs", "<p>第一段</p><p>第二段</p>", "第一段\n第二段"},
        {"breaks and spaces", "一行<br>二行<br/>  三   行 ", "一行\n二行\n三 行"},
        {"entities", "&lt;b&gt; &amp; &#x4E2D;&#25991;", "<b> & 中文"},
        {"a whole document", "<!DOCTYPE html><html><head><title>标题</title><style>p{}</style></head><body>正文</body></html>",
         "正文"},
        {"scripts and handlers", "<script>alert(1)</script><p onclick=\"x()\">安全</p><noscript>n</noscript>", "安全"},
        {"pictures, frames and forms", "<img src=\"http://127.0.0.1:9/x.png\"><iframe src=\"http://127.0.0.1:9\">f</iframe>"
                                       "<textarea>t</textarea>留下",
         "留下"},
        {"links keep their text", "<a href=\"javascript:alert(1)\">链接</a>", "链接"},
        {"unclosed and stray tags", "<p><b>加粗<i>斜</p></div></span>尾", "加粗斜\n尾"},
        {"external entities stay unread", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p>&e;好</p>", "]>\n&e;好"},
        {"not HTML at all", "\x01\x02\xff\xfe纯文本", "\x01\x02\xff\xfe纯文本"},
        {"deeply nested", deep, "深处"},
        {"empty", "", ""},
        {"nested past any sense", hostile, ""},
    };
    ui::TextAttributes base;
    base.font = ui::Font::named("FZLanTingHeiS-R-GB", 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = ui::attributedStringFromHTML(c.html, base);
        // The row is recognised by its name, so renaming it would bring back the exact comparison.
        // Only the survival of the readable part is checked here, because the bytes before it are
        // not valid UTF-8.
        if (std::string(c.name) == "not HTML at all") {
            EXPECT_NE(text.string().find("纯文本"), std::string::npos);
            continue;
        }
        EXPECT_EQ(text.string(), c.text);
    }
}

TEST(HtmlText, BoldWhereTheMarkupSaysSo) {
    ui::TextAttributes base;
    base.font = ui::Font::named("FZLanTingHeiS-R-GB", 16);
    auto text = ui::attributedStringFromHTML("普通<b>加粗</b><strong>强调</strong>普通", base);
    // The positions below hold only for exactly this string, so a mismatch stops the test.
    ASSERT_EQ(text.string(), "普通加粗强调普通");
    EXPECT_EQ(text.attributesAt(0).font, base.font);
    // Positions count characters, not UTF-8 bytes: 0-1 plain, 2-3 from the b tag, 4-5 from the
    // strong tag, 6-7 plain. Bold text changes to the system bold font but keeps the base size of
    // 16.
    EXPECT_EQ(text.attributesAt(2).font, ui::Font::boldSystem(16));
    EXPECT_EQ(text.attributesAt(5).font, ui::Font::boldSystem(16));
    EXPECT_EQ(text.attributesAt(6).font, base.font);
}

}  // namespace
