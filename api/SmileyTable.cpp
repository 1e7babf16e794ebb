// Emoticon codes and the cells of the smiley strip that draw them.
#include <api/Icons.h>

#include <aygshell.h>

#include <cwctype>
#include <map>
#include <string>

namespace {

constexpr int32_t kCellWidth = 18;
constexpr int32_t kCellHeight = 16;
constexpr UINT kSmileyStripResource = 104;

struct SmileyCode {
    const char* code;
    int32_t cell;
};

constexpr SmileyCode kSmileyCodes[] = {
    { "O:-)", 0 }, { "(A)", 0 }, { ":@", 1 }, { ":-@", 1 }, { "<:o)", 2 }, { "(H)", 3 }, { ":'(", 4 },
    { "(6)", 5 }, { "]:->", 5 }, { "(B)", 6 }, { ":$", 7 }, { ":-$", 7 }, { "(pl)", 8 }, { "(^)", 9 },
    { "(pi)", 10 }, { "(G)", 11 }, { "8-|", 12 }, { "<3", 13 }, { "(L)", 13 }, { "(U)", 14 },
    { "({)", 15 }, { "(})", 16 }, { ":-x", 17 }, { ":x", 17 }, { "(K)", 18 }, { ":-*", 18 }, { ":*", 18 },
    { ":))", 19 }, { "(D)", 20 }, { "(ninja)", 21 }, { "+1", 22 }, { "-1", 23 }, { "(N)", 24 },
    { "(Y)", 25 }, { ":ar!", 26 }, { ":|", 27 }, { ":-|", 27 }, { ":-#", 28 }, { ":P", 29 }, { ":-P", 29 },
    { "(F)", 30 }, { "(W)", 31 }, { ":(", 32 }, { ":-(", 32 }, { "+o(", 33 }, { "|-)", 34 }, { ":-)", 35 },
    { ":)", 35 }, { ":D", 36 }, { ":-D", 36 }, { ":>", 37 }, { ":->", 37 }, { ":-,", 38 }, { "(*)", 39 },
    { ":O", 40 }, { ":-O", 40 }, { ":/", 41 }, { ":-/", 41 }, { ":S", 41 }, { ":-S", 41 }, { ":[", 41 },
    { ":-[", 41 }, { ";-)", 42 }, { ";)", 42 }, { "8o|", 43 }, { "(:|", 44 },
};
static_assert(std::size(kSmileyCodes) == 66);

std::u16string CaseForm(const char* code, wint_t (*convert)(wint_t))
{
    std::u16string form;
    for (const char* c = code; *c; ++c)
        form.push_back(static_cast<char16_t>(convert(static_cast<unsigned char>(*c))));
    return form;
}

// Only a code's all-upper-case and all-lower-case forms are known: "(NINJA)" and "(ninja)" are
// found, "(Ninja)" is not.
const std::map<std::u16string, int32_t>& CodeMap()
{
    static const std::map<std::u16string, int32_t> map = [] {
        std::map<std::u16string, int32_t> codes;
        for (const SmileyCode& entry : kSmileyCodes) {
            codes.emplace(CaseForm(entry.code, std::towupper), entry.cell);
            codes.emplace(CaseForm(entry.code, std::towlower), entry.cell);
        }
        return codes;
    }();
    return map;
}

}

QV_API int32_t QV_GetSmileyStripOffset(const WCHAR* code, int32_t* x, int32_t* y, int32_t* width,
                                              int32_t* height)
{
    if (!code)
        return 0;
    const auto& codes = CodeMap();
    auto found = codes.find(std::u16string(code));
    if (found == codes.end())
        return 0;
    *x = kCellWidth * found->second;
    *y = 0;
    *width = kCellWidth;
    *height = kCellHeight;
    return 1;
}

QV_API HBITMAP QV_GetSmileyStripBitmap(void)
{
    return SHLoadImageResource(GetModuleHandleW(u"api.dll"), kSmileyStripResource);
}
