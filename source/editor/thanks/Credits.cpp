/*
 * Holds the credits as one constant table and hands it out by reference. The thanks page walks it
 * from top to bottom and lays out each entry by its kind, so the order here is the order on
 * screen. Names that follow one another flow into shared centred rows, and an entry of another
 * kind ends the run, which is why a section's names must stand directly below its title.
 */
#include "editor/thanks/Credits.h"

namespace orvo::thanks
{

// Free software, its tools and two typefaces: each name here is a project this
// instrument is built with or runs on, or the designer a typeface's own metadata names.
const std::vector<CreditEntry>& credits()
{
    // Built once, on the first call, and kept until the program ends. Entries hold bare pointers
    // to string literals, so copies of the vector stay valid too. Texts are raw UTF-8 bytes:
    // \xc3\x8d is one accented capital I. A hex escape swallows every hex digit after it; here the
    // O ends it, but a letter from A to F in that place would need the literal split in two.
    static const std::vector<CreditEntry> table {
        { CreditEntry::dedication, "ROC\xc3\x8dO",
          "To everyone who writes free software and gives it away: this dew forms on your threads." },

        { CreditEntry::sectionTitle, "THE FRAMEWORK AND THE PLUG-IN STANDARDS", nullptr },
        { CreditEntry::name, "JUCE", nullptr },
        { CreditEntry::name, "VST3 SDK", nullptr },
        { CreditEntry::name, "CLAP", nullptr },
        { CreditEntry::name, "DISTRHO Plugin Framework", nullptr },

        { CreditEntry::sectionTitle, "THE LIBRARIES", nullptr },
        { CreditEntry::name, "HarfBuzz", nullptr },
        { CreditEntry::name, "SheenBidi", nullptr },
        { CreditEntry::name, "FreeType", nullptr },
        { CreditEntry::name, "Fontconfig", nullptr },
        { CreditEntry::name, "Expat", nullptr },
        { CreditEntry::name, "Brotli", nullptr },
        { CreditEntry::name, "libFLAC", nullptr },
        { CreditEntry::name, "libvorbis", nullptr },
        { CreditEntry::name, "libogg", nullptr },
        { CreditEntry::name, "zlib", nullptr },
        { CreditEntry::name, "libpng", nullptr },
        { CreditEntry::name, "libjpeg-turbo", nullptr },
        { CreditEntry::name, "ALSA", nullptr },
        { CreditEntry::name, "Xlib", nullptr },
        { CreditEntry::name, "GNU C Library", nullptr },
        { CreditEntry::name, "libstdc++", nullptr },

        { CreditEntry::sectionTitle, "THE TOOLS", nullptr },
        { CreditEntry::name, "GCC", nullptr },
        { CreditEntry::name, "GNU Binutils", nullptr },
        { CreditEntry::name, "GNU Make", nullptr },
        { CreditEntry::name, "CMake", nullptr },
        { CreditEntry::name, "pkgconf", nullptr },
        { CreditEntry::name, "ccache", nullptr },
        { CreditEntry::name, "GoogleTest", nullptr },
        { CreditEntry::name, "Xvfb", nullptr },
        { CreditEntry::name, "Git", nullptr },
        { CreditEntry::name, "GNU Bash", nullptr },
        { CreditEntry::name, "Node.js", nullptr },
        { CreditEntry::name, "npm", nullptr },
        { CreditEntry::name, "WOFF2", nullptr },
        { CreditEntry::name, "Fontsource", nullptr },
        { CreditEntry::name, "Debian", nullptr },
        { CreditEntry::name, "Linux", nullptr },

        { CreditEntry::sectionTitle, "THE TYPEFACES", nullptr },
        { CreditEntry::name, "Saira Condensed", nullptr },
        { CreditEntry::name, "The Saira Project Authors", nullptr },
        { CreditEntry::name, "Syncopate", nullptr },
        { CreditEntry::name, "Brian J. Bonislawsky", nullptr },
        { CreditEntry::name, "Astigmatic", nullptr },
        { CreditEntry::name, "DejaVu", nullptr },

        { CreditEntry::closing, "And you", "for listening closely to very small sounds." },
    };
    // The page takes its entries by value, so it works on its own copy and this table is never
    // changed.
    return table;
}

} // namespace orvo::thanks
