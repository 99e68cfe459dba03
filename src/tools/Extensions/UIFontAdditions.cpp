/*
 * Maps the app's text roles to font names and sizes, and lists the installed fonts through Pango.
 * The h and b functions go through regular and bold, so a change of face there reaches all of
 * them; nothing is cached here. The listing is separate from the roles and asks Pango's default
 * font map afresh on each call.
 */
#include "tools/Extensions/UIFontAdditions.h"

#include <pango/pangocairo.h>

#include <cstdio>

namespace UIFont {

ui::Font regular(double size) { return ui::Font::named(kAppFontName, size); }
ui::Font iconFont(double size) { return ui::Font::named("iconfont", size); }
// Uses the same name as regular, so b1 to b7 ask for the same fonts as h1 to h7.
ui::Font bold(double size) { return ui::Font::named(kAppFontName, size); }
ui::Font h1() { return regular(10); }
ui::Font h2() { return regular(12); }
ui::Font h3() { return regular(13); }
ui::Font h4() { return regular(14); }
ui::Font h5() { return regular(15); }
ui::Font h6() { return regular(16); }
ui::Font h7() { return regular(18); }
ui::Font b1() { return bold(10); }
ui::Font b2() { return bold(12); }
ui::Font b3() { return bold(13); }
ui::Font b4() { return bold(14); }
ui::Font b5() { return bold(15); }
ui::Font b6() { return bold(16); }
ui::Font b7() { return bold(18); }
ui::Font b25() { return bold(25); }
// The slant is chosen by naming another face, and both faces are the heavy weight.
ui::Font regularNumber(double size, bool italic) {
    return ui::Font::named(italic ? "Avenir-HeavyOblique" : "Avenir-Heavy", size);
}
ui::Font nh1() { return regularNumber(20); }
ui::Font nh2() { return regularNumber(17); }
ui::Font songTypefaceFontOfSize(double size) { return ui::Font::named("经典宋体简", size); }
ui::Font microsoftYaHeiFontOfSize(double size) { return ui::Font::named("MicrosoftYaHei", size); }
ui::Font boldMicrosoftYaHeiFontOfSize(double size) { return ui::Font::named("MicrosoftYaHei-Bold", size); }
ui::Font customFontNamedDroidSansFallbackWithFontOfSize(double size) {
    return ui::Font::named("DroidSansFallback", size);
}

std::string allFontsText() {
    std::string out;
    // The default map belongs to Pango and must not be freed here.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int count = 0;
    // Pango allocates the array but keeps ownership of the families in it, so g_free on the array
    // is the whole cleanup. The faces array below follows the same rule.
    pango_font_map_list_families(map, &families, &count);
    for (int i = 0; i < count; ++i) {
        out += "Family: ";
        out += pango_font_family_get_name(families[i]);
        out += " \n";
        PangoFontFace** faces = nullptr;
        int faceCount = 0;
        pango_font_family_list_faces(families[i], &faces, &faceCount);
        for (int j = 0; j < faceCount; ++j) {
            // The description and the string made from it both belong to the caller, so each is
            // released in the same round, after the name has been copied into the text.
            PangoFontDescription* desc = pango_font_face_describe(faces[j]);
            char* name = pango_font_description_to_string(desc);
            out += "\tFont: ";
            out += name;
            out += " \n";
            g_free(name);
            pango_font_description_free(desc);
        }
        g_free(faces);
    }
    g_free(families);
    return out;
}

void showAllFonts() { std::fputs(allFontsText().c_str(), stdout); }

}  // namespace UIFont
